#pragma once
// UltraBlackoutsDialog: announces the round's ultra blackouts and the credits they paid.

#include "round/BlackoutsDialog.h"

namespace tb {

class UltraBlackoutsDialog : public BlackoutsDialog {
 protected:
  int32_t TallyCount() const override;
  bool PostShare(RewardShare& share, RewardShare::Done done) override;
};

}  // namespace tb

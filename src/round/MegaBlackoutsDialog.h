#pragma once
// MegaBlackoutsDialog: announces the round's mega blackouts and the credits they paid.

#include "round/BlackoutsDialog.h"

namespace tb {

class MegaBlackoutsDialog : public BlackoutsDialog {
 protected:
  int32_t TallyCount() const override;
  bool PostShare(RewardShare& share, RewardShare::Done done) override;
};

}  // namespace tb

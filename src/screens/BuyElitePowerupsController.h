#pragma once
// BuyElitePowerupsController: the elite-powerup store panel, six packs for real money.

#include "screens/RealMoneyStorePanel.h"

namespace tb {

class BuyElitePowerupsController : public RealMoneyStorePanel {
 public:
  // The elite packs follow the six credit packs in the store's catalogue.
  int ProductIndex(int which) const override { return 6 + which; }

 protected:
  const char* ConfirmType() const override { return "elite"; }
  int32_t PackAmount(int which) const override;
};

}  // namespace tb

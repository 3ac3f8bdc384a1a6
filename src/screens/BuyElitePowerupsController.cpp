/*
 * Looks up the amount in an elite pack by an unchecked index.
 */
#include "screens/BuyElitePowerupsController.h"

#include "screens/InventoryController.h"

namespace tb {

int32_t BuyElitePowerupsController::PackAmount(int which) const {
  return InventoryController::ElitePurchaseAmounts[static_cast<size_t>(which)];
}

}  // namespace tb

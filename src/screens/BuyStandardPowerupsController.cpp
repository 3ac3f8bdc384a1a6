/*
 * Sells standard powerup packs for coins in two steps. A press checks the pack number and opens
 * the confirm dialog with amount and price. Confirmed then compares the coins with the cost, pays,
 * saves and reports the pack through the callback.
 */
#include "screens/BuyStandardPowerupsController.h"

#include <string>

#include "engine/GameObject.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "screens/InventoryController.h"
#include "screens/PurchaseConfirmController.h"
#include "screens/PurchaseFailController.h"
#include "screens/ScreenActions.h"

namespace tb {

void BuyStandardPowerupsController::BuyButtonPressed(int which) {
  if (which < 0 || which >= Packs) return;
  ui::ButtonSound();
  PurchaseConfirmController* confirm = PurchaseConfirmDialog.Get();
  if (!confirm) return;
  const auto i = static_cast<size_t>(which);
  confirm->Init("standard", InventoryController::StandardPurchaseAmounts[i],
                std::to_string(InventoryController::StandardPurchaseCosts[i]));
  confirm->SetDenyCallback(nullptr);
  confirm->SetConfirmCallback([this, which] { Confirmed(which); });
  confirm->Show();
}

void BuyStandardPowerupsController::Confirmed(int which) {
  Rarevu& root = Rarevu::Instance();
  GameData::GameStats& stats = root.GameData().Stats;
  const int32_t cost = InventoryController::StandardPurchaseCosts[static_cast<size_t>(which)];
  // The coins are compared at confirmation, not at the press. On a shortfall the panel stays open
  // behind the fail dialog.
  if (stats.Coins < cost) {
    if (PurchaseFailController* fail = PurchaseFailDialog.Get())
      fail->Show(PurchaseFailController::DescribeCoinShortfall(cost, stats.Coins));
    return;
  }
  // With no callback set there is nobody to hand out the pack, so no coins are taken.
  if (_PurchasedCallback) {
    AudioManager::Instance().PlaySound(AudioManager::SFX_PURCHASE_CLICK);
    stats.Coins -= cost;
    root.SaveGame(true);
    _PurchasedCallback(which);
  }
  gameObject().SetActive(false);
}

void BuyStandardPowerupsController::CloseButtonPressed() {
  ui::ButtonSound();
  gameObject().SetActive(false);
}

}  // namespace tb

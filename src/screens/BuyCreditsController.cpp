/*
 * Runs the free-credit timer on the credit store panel and supplies the amounts of its packs.
 * Start records the bar's full rectangle before the first draw, since every draw sizes the bar
 * from that record. Update redraws after the base panel's own update, and a collect press starts
 * the next wait.
 */
#include "screens/BuyCreditsController.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "screens/FEUICommon.h"
#include "screens/InventoryController.h"

namespace tb {

// The index is not checked, so the caller must pass a valid pack number.
int32_t BuyCreditsController::PackAmount(int which) const {
  return InventoryController::CreditPurchaseAmounts[static_cast<size_t>(which)];
}

void BuyCreditsController::Start() {
  if (engine::RectTransform* bar = CreditTimerBar.Get()) _OriginalCreditTimerBarRect = bar->rect();
  DrawTimer();
  RealMoneyStorePanel::Start();
}

void BuyCreditsController::Update() {
  RealMoneyStorePanel::Update();
  DrawTimer();
}

void BuyCreditsController::DrawTimer() {
  Rarevu* root = Rarevu::TryInstance();
  if (!root) return;
  const double elapsed = FEUICommon::FreeCreditsElapsed(root->GameData(), root->Now());
  if (engine::RectTransform* bar = CreditTimerBar.Get()) {
    Utils::SetBarRect(static_cast<float>(elapsed),
                      static_cast<float>(FEUICommon::FreeCreditsSeconds),
                      _OriginalCreditTimerBarRect, *bar, true);
  }
  if (engine::Text* t = CreditTimerText.Get()) {
    t->text =
        "COLLECT FREE CREDITS IN: " +
        Utils::TimeToHMSString(static_cast<float>(FEUICommon::FreeCreditsSeconds - elapsed), true);
  }
  // Drawing can switch the button on but not off; CollectCreditsPressed hides it.
  if (elapsed >= FEUICommon::FreeCreditsSeconds) {
    if (engine::GameObject* b = CollectCreditsButton.Get()) b->SetActive(true);
  }
}

void BuyCreditsController::CollectCreditsPressed() {
  Rarevu& root = Rarevu::Instance();
  // Checked again here, so a press before the wait is over collects nothing.
  if (FEUICommon::FreeCreditsElapsed(root.GameData(), root.Now()) < FEUICommon::FreeCreditsSeconds)
    return;
  if (engine::GameObject* b = CollectCreditsButton.Get()) b->SetActive(false);
  FEUICommon::CollectFreeCredits();
  // The header above the panel shows the new credits at once.
  FEUICommon::Dirty = true;
}

}  // namespace tb

/*
 * Asks the player to confirm a purchase, then hides and runs the callback set for the answer.
 */
#include "screens/PurchaseConfirmController.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "round/AudioManager.h"
#include "screens/ScreenActions.h"

namespace tb {

void PurchaseConfirmController::Init(const std::string& type, int32_t amount,
                                     const std::string& cost) {
  const size_t shown = type == "credits" ? 0 : (type == "elite" ? 2 : 1);
  if (engine::Text* t = AmountText[shown].Get()) t->text = std::to_string(amount);
  for (size_t i = 0; i < Panels.size(); ++i) {
    if (engine::GameObject* p = Panels[i].Get()) p->SetActive(i == shown);
  }
  // A standard pack costing 50 reads "Buy for 50 coins?"; the other two show the cost string
  // exactly as passed in.
  if (engine::Text* t = CostText.Get())
    t->text = shown == 1 ? "Buy for " + cost + " coins?" : "Buy for " + cost + "?";
}

void PurchaseConfirmController::ConfirmPressed() {
  ui::ButtonSound();
  // Hidden before the action runs, so an action that shows this dialog again is not undone.
  gameObject().SetActive(false);
  // The action may set up the next confirmation; run a copy.
  if (auto action = _ConfirmCallback) action();
}

void PurchaseConfirmController::ClosePressed() {
  ui::ButtonSound();
  gameObject().SetActive(false);
  // Neither callback is cleared after use, so each new caller has to set or empty both.
  if (auto action = _DenyCallback) action();
}

}  // namespace tb

/*
 * Answers the settlement's dialogs by finding, each frame, the button that would close the open
 * one and tapping it once after a delay. ButtonToPress only reads dialog state, Update keeps the
 * timing, and TapButton turns the button into a screen position for the input driver, so a dialog
 * receives a tap and not a direct call.
 */
#include "round/SettlementAutoPlayer.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/AchievementDialog.h"
#include "round/BlackoutsDialog.h"
#include "round/ChestDialog.h"
#include "round/CollectionItemFoundDialog.h"
#include "round/CollectionItemSetCompleteDialog.h"
#include "round/LevelUpDialog.h"
#include "round/MegaBlackoutsDialog.h"
#include "round/RoundOverController.h"
#include "round/SecondChanceDialog.h"
#include "round/UltraBlackoutsDialog.h"

namespace tb {

using engine::GameObject;

GameObject* SettlementAutoPlayer::ButtonToPress() const {
  RoundOverController* c = Controller.Get();
  if (!c) return nullptr;
  if (tb::SecondChanceDialog* offer = c->SecondChanceDialog.Get(); offer && offer->Visible) {
    const bool canBuy = Rarevu::Instance().GameData().Stats.Credits >= offer->Price();
    // Without a buy button the bot falls back to no, even when the credits cover the price.
    if (canBuy && offer->YesButton) return &offer->YesButton->gameObject();
    return offer->NoButton.Get();
  }
  const RewardDialog* dialogs[] = {c->ChestDialog.Get(),
                                   c->CollectionItemFoundDialog.Get(),
                                   c->CollectionItemSetCompleteDialog.Get(),
                                   c->LevelUpDialog.Get(),
                                   c->AchievementDialog.Get(),
                                   c->BlackoutsDialog.Get(),
                                   c->MegaBlackoutsDialog.Get(),
                                   c->UltraBlackoutsDialog.Get()};
  for (const RewardDialog* d : dialogs) {
    // The first visible dialog in array order wins; one without a skip button yields nullptr,
    // which Update treats as nothing open.
    if (d && d->Visible) return d->SkipButton.Get();
  }
  return nullptr;
}

void SettlementAutoPlayer::TapButton(GameObject& button) {
  auto* rect = button.GetComponent<engine::RectTransform>();
  if (!rect || !Input) return;
  Input->TapNextFrame(rect->screenPosition());
}

void SettlementAutoPlayer::Update() {
  GameObject* button = ButtonToPress();
  if (!button) {
    // A frame with no button to press rearms the bot, so the next dialog gets its own full wait
    // and its own tap.
    open_ = 0.0f;
    tapped_ = false;
    return;
  }
  open_ += engine::Time::deltaTime();
  if (tapped_ || open_ < kAnswerAfter) return;
  tapped_ = true;
  TapButton(*button);
}

}  // namespace tb

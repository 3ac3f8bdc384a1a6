/*
 * Lets the player choose how many cards to play in the current room and charges for them when the
 * round starts. The handlers that change the count go back through FillScreen, which redraws
 * cards, locks, prices and the start button from the record and _CardsCount. Starting takes the
 * credits, saves, hands the count to RoundIntroState and loads the "Game" scene, in that order;
 * the back and store buttons spend nothing.
 */
#include "screens/BuyCardsController.h"

#include <algorithm>

#include "catalogue/CardCountManager.h"
#include "catalogue/RoomsManager.h"
#include "catalogue/Saturating.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/RoundIntroState.h"
#include "screens/InventoryController.h"
#include "screens/ScreenActions.h"
#include "screens/TutorialController.h"

namespace tb {

// Static, so the chosen count outlives the screen and is there on the next visit; Start then fits
// it to the current record.
int BuyCardsController::_CardsCount = 3;

namespace {
using ui::ButtonSound;
using ui::SetActive;
}  // namespace

void BuyCardsController::Start() {
  preview_ = Stages.InstantiatePreview(Rarevu::Instance().CurrentRoom);
  // A count chosen at a higher level (or a record replaced since) is brought into range.
  const int most = CardCountManager::GetMaxUnlockedCards(Rarevu::Instance().GameData().Stats);
  // The upper bound is raised to MinCards when fewer are unlocked, because std::clamp needs its
  // low bound not to exceed its high one.
  _CardsCount =
      std::clamp(_CardsCount, RoomsManager::MinCards, std::max(most, RoomsManager::MinCards));
  FillScreen();
  SetActive(XPBackground, false);
  SetActive(CreditMeter, false);
}

int BuyCardsController::CardCost() const {
  return RoomsManager::GetCardCostForRoom(Rarevu::Instance().CurrentRoom);
}

// Saturates because a wrapped product could turn small or negative and pass the credit check.
int BuyCardsController::TotalCost() const { return SaturatingMul(CardCost(), _CardsCount); }

bool BuyCardsController::CanAfford() const {
  return Rarevu::Instance().GameData().Stats.Credits >= TotalCost();
}

void BuyCardsController::FillScreen() {
  Rarevu& root = Rarevu::Instance();
  const int most = CardCountManager::GetMaxUnlockedCards(root.GameData().Stats);
  for (int i = 0; i < kSlots; ++i) {
    const auto k = static_cast<size_t>(i);
    // Slot i stands for card i + 4, the first three having no slot. With a count of 5, slots 0 and
    // 1 are on and slot 2 is off; with 5 unlocked, slot 2 is the first to show its lock.
    SetActive(Cards[k], i + 3 < _CardsCount);
    SetActive(CardsLocks[k], i + 3 >= most);
    if (auto* t = CardsText[k].Get())
      t->text = std::to_string(CardCountManager::GetUnlockLevel(i + 3));
  }
  const int cost = CardCost();
  if (auto* t = CardCountText.Get()) t->text = std::to_string(_CardsCount);
  if (auto* t = CardCostText.Get()) t->text = "card cost " + std::to_string(cost);
  if (auto* t = TotalCostText.Get()) t->text = std::to_string(TotalCost());
  const auto room = static_cast<size_t>(ToInt(root.CurrentRoom));
  if (auto* icon = StageIcon.Get(); icon && room < StageSprites.size()) {
    icon->SetSprite(StageSprites[room]);
  }
  if (auto* t = StageNameText.Get()) t->text = RoomsManager::GetRoom(root.CurrentRoom).Name;
  const bool affordable = CanAfford();
  if (auto* b = StartButton.Get()) b->SetInteractable(affordable);
  SetActive(NotEnoughCredits, !affordable);
}

void BuyCardsController::UpButtonPressed() {
  ButtonSound();
  // At the limit the press still sounds and redraws, but the count stays.
  if (_CardsCount < CardCountManager::GetMaxUnlockedCards(Rarevu::Instance().GameData().Stats)) {
    ++_CardsCount;
  }
  FillScreen();
}

void BuyCardsController::DownButtonPressed() {
  ButtonSound();
  if (_CardsCount > RoomsManager::MinCards) --_CardsCount;
  FillScreen();
}

void BuyCardsController::StartGamePressed() {
  ButtonSound();
  // Once a start has been paid for, further presses are ignored, so a second one before the scene
  // changes cannot charge again.
  if (leaving_) return;
  Rarevu& root = Rarevu::Instance();
  auto& stats = root.GameData().Stats;
  const int total = TotalCost();
  // The subtraction is done in 64 bits so that it cannot overflow. With 500 credits and a total of
  // 600 it gives -100, and the start is refused.
  if (stats.Credits - static_cast<int64_t>(total) < 0) {
    // The button was disabled; a press that got through anyway changes nothing.
    FillScreen();
    return;
  }
  leaving_ = true;
  stats.Credits -= total;
  stats.TotalCards = SaturatingAdd(stats.TotalCards, _CardsCount);
  // The save follows both changes, so the credits taken and the cards counted are stored together
  // before the scene changes.
  root.SaveGame(true);
  RoundIntroState::CardCount = _CardsCount;
  engine::SceneManager::LoadScene("Game");
}

void BuyCardsController::BackButtonPressed() {
  ButtonSound();
  engine::SceneManager::LoadScene("StageSelect");
}

void BuyCardsController::GetCreditsPressed() {
  ButtonSound();
  // The store is its own screen; a build without it says so in the log and stays here.
  if (!engine::SceneManager::IsRegistered("Inventory")) {
    engine::Log::Error("Cannot open the store: the game has no \"Inventory\" screen");
    return;
  }
  // Both values are static and set before the load, since the new scene's controller cannot be
  // reached from here.
  InventoryController::PreviousScreen = "buycards";
  InventoryController::EntryDialog = "credits";
  engine::SceneManager::LoadScene("Inventory");
}

void BuyCardsController::Update() {
  // While the tutorial is open, Escape must not also leave this screen.
  if (TutorialController::IsOpen()) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape)) BackButtonPressed();
}

}  // namespace tb

/*
 * Draws the powerup tiles from the saved stats and turns the store panels' purchase reports into
 * something the player sees. Start collects each tile's text and badge, draws them, opens the
 * panel named in EntryDialog and then hooks up the panels' callbacks. Credit and elite packs
 * arrive already granted and are only shown, while standard packs are added and saved here. Both
 * powerup paths meet in ShowGranted, which redraws the tiles.
 */
#include "screens/InventoryController.h"

#include <utility>
#include "screens/KeyboardNavigator.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "online/Purchasing.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "screens/BuyCreditsController.h"
#include "screens/BuyElitePowerupsController.h"
#include "screens/BuyStandardPowerupsController.h"
#include "screens/FEUICommon.h"
#include "screens/PowerupInfoController.h"
#include "screens/PurchaseCompleteController.h"
#include "screens/ScreenActions.h"

namespace tb {

namespace {
// A null object counts as not showing, so an unset panel handle does not block Back.
bool Active(const engine::GameObject* o) { return o && o->activeInHierarchy(); }
}  // namespace

void InventoryController::Start() {
  Instance = this;
  FEUICommon::CurrentScreen = "inventory";
  if (engine::GameObject* meter = CreditMeter.Get()) meter->SetActive(false);
  PowerupCounts.clear();
  ComingSoon.clear();
  // An entry is added even when the tile or its child is absent, so index i means powerup i + 1 in
  // both lists.
  for (const auto& tile : PowerupInfo) {
    engine::GameObject* t = tile.Get();
    engine::Transform* text = t ? t->transform().Find("Text") : nullptr;
    engine::Transform* soon = t ? t->transform().Find("ComingSoon") : nullptr;
    PowerupCounts.emplace_back(text ? text->gameObject().GetComponent<engine::Text>() : nullptr);
    ComingSoon.emplace_back(soon ? &soon->gameObject() : nullptr);
  }
  // Needs both lists filled, since it finds a tile's text and badge by index.
  UpdateUI();
  ShowDialog(EntryDialog);
  if (auto* p = BuyCreditsController.Get())
    p->SetPurchasedCallback([this](const std::string& id) { CreditsPurchased(id); });
  if (auto* p = BuyStandardPowerupsController.Get())
    p->SetPurchasedCallback([this](int which) { StandardPowerupsPurchased(which); });
  if (auto* p = BuyElitePowerupsController.Get())
    p->SetPurchasedCallback([this](const std::string& id) { ElitePowerupsPurchased(id); });
}

void InventoryController::OnDestroy() {
  // Cleared only while it still points here, so a newer screen that has already registered itself
  // stays registered.
  if (Instance == this) Instance = nullptr;
}

void InventoryController::ShowDialog(const std::string& which) {
  if (which == "credits") {
    if (auto* p = BuyCreditsController.Get()) p->Show();
  } else if (which == "standard") {
    if (auto* p = BuyStandardPowerupsController.Get()) p->Show();
  } else if (which == "elite") {
    if (auto* p = BuyElitePowerupsController.Get()) p->Show();
  }
}

void InventoryController::UpdateUI() {
  const GameData::GameStats& stats = Rarevu::Instance().GameData().Stats;
  // Powerups count from 1 and tiles from 0: powerup 1 is drawn on tile 0, powerup 32 on tile 31.
  // The size checks below allow fewer tiles than powerups.
  for (int p = 1; p <= Tiles; ++p) {
    const auto tile = static_cast<size_t>(p - 1);
    const auto powerup = static_cast<ePowerup>(p);
    const bool soon = PowerupsManager::IsPowerupComingSoon(powerup);
    if (tile < ComingSoon.size()) {
      if (engine::GameObject* c = ComingSoon[tile].Get()) c->SetActive(soon);
    }
    if (tile < PowerupCounts.size()) {
      if (engine::Text* t = PowerupCounts[tile].Get()) {
        t->gameObject().SetActive(!soon);
        const int32_t owned = stats.GetOwnedPowerupCount(powerup);
        // A negative count is drawn as 0; the stored value stays as it is.
        t->text = std::to_string(owned < 0 ? 0 : owned);
      }
    }
  }
}

bool InventoryController::AnyPanelShowing() const {
  return Active(PowerupInfoController ? &PowerupInfoController->gameObject() : nullptr) ||
         Active(BuyCreditsController ? &BuyCreditsController->gameObject() : nullptr) ||
         Active(BuyStandardPowerupsController ? &BuyStandardPowerupsController->gameObject()
                                              : nullptr) ||
         Active(BuyElitePowerupsController ? &BuyElitePowerupsController->gameObject() : nullptr) ||
         Active(SettingsPanel.Get());
}

// A navigator that ran earlier in the frame may already have closed its panel, so AnyPanelShowing
// is false by now and only EscapeTaken still tells that the key was used.
void InventoryController::Update() {
  // A panel closed by this Esc (its navigator's cancel button) keeps the screen.
  if (engine::Input::GetKeyDown(engine::Key::Escape) && !AnyPanelShowing() &&
      !KeyboardNavigator::EscapeTaken())
    BackButtonPressed();
}

void InventoryController::BackButtonPressed() {
  ui::ButtonSound();
  // Every screen with the header bar can open the inventory, so each one is a way back; with
  // none known the hub is.
  static constexpr std::pair<const char*, const char*> kScenes[] = {
      {"mainmenu", "MainMenu"},         {"stageselect", "StageSelect"}, {"buycards", "BuyCards"},
      {"achievements", "Achievements"}, {"collections", "Collections"},
  };
  // PreviousScreen must match a lower-case name exactly: "stageselect" loads "StageSelect". A
  // match whose scene is not registered falls through to the hub.
  for (const auto& [screen, scene] : kScenes) {
    if (PreviousScreen == screen && engine::SceneManager::IsRegistered(scene)) {
      engine::SceneManager::LoadScene(scene);
      return;
    }
  }
  if (engine::SceneManager::IsRegistered("MainMenu")) engine::SceneManager::LoadScene("MainMenu");
}

void InventoryController::ShowPowerupInfo(int which) {
  ui::ButtonSound();
  tb::PowerupInfoController* info = PowerupInfoController.Get();
  if (!info) return;
  // Same offset as in UpdateUI: tile 0 asks for powerup 1. The powerup is chosen before the panel
  // shows.
  info->SetPowerup(static_cast<ePowerup>(which + 1));
  info->Show();
}

void InventoryController::CreditsPurchased(const std::string& product_id) {
  const PurchaseGrant& grant = Rarevu::Instance().LastPurchaseGrant();
  // The root keeps just its last grant, so the product id must match before its figures are shown
  // for this purchase.
  if (grant.ProductId != product_id || grant.Credits <= 0) return;
  FEUICommon::Dirty = true;
  if (auto* done = PurchaseCompleteController.Get()) done->Init(grant.Credits);
}

void InventoryController::Grant(const std::vector<PowerupsManager::PowerupReward>& rewards) {
  if (rewards.empty()) return;
  Rarevu& root = Rarevu::Instance();
  // Stats first, then the save, then the display: the save holds the new counts and the tiles are
  // redrawn from them.
  for (const auto& r : rewards) root.GameData().Stats.IncreaseOwnedPowerup(r.Powerup, r.Count);
  root.SaveGame(true);
  ShowGranted(rewards);
}

void InventoryController::ShowGranted(const std::vector<PowerupsManager::PowerupReward>& rewards) {
  if (rewards.empty()) return;
  FEUICommon::Dirty = true;
  UpdateUI();
  if (auto* done = PurchaseCompleteController.Get()) done->Init(rewards);
}

void InventoryController::ElitePowerupsPurchased(const std::string& product_id) {
  const PurchaseGrant& grant = Rarevu::Instance().LastPurchaseGrant();
  // Goes to ShowGranted and not to Grant, which would add the same powerups a second time.
  if (grant.ProductId == product_id) ShowGranted(grant.Powerups);
}

void InventoryController::StandardPowerupsPurchased(int which) {
  // The index picks a pack size: 0 asks for 3 powerups, 5 for 30. Anything outside 0 to 5 is
  // dropped before it reaches the array.
  if (which < 0 || which >= static_cast<int>(StandardPurchaseAmounts.size())) return;
  Grant(PowerupsManager::GetPowerupRewards(ePowerupType::Basic,
                                           StandardPurchaseAmounts[static_cast<size_t>(which)],
                                           Rarevu::Instance().GameData().Stats));
}

}  // namespace tb

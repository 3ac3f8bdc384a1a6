/*
 * Shows one room's collection items per page and opens the item panel for a chosen slot. SetPage
 * redraws the page: paging, a purchase in the panel and newly awarded friend items all lead to it,
 * and it respawns the models, refills the texts and marks the page icon. Update turns the models,
 * then handles the pointer gesture, then the keys, which go to the item panel while it is showing.
 * The invite count arrives through a callback and may award items. Ownership is read from the game
 * stats, which this screen and the item panel both change.
 */
#include "screens/CollectionsController.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "catalogue/AchievementsManager.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/RoomsManager.h"
#include "engine/AssetBundle.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "online/Backend.h"
#include "online/BundleService.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "round/AudioManager.h"
#include "screens/AchievementsController.h"
#include "screens/CollectionItemInfoController.h"
#include "screens/FEUICommon.h"
#include "screens/ScreenActions.h"
#include "screens/ScreenText.h"

namespace tb {

namespace {

// The resting tilt of the models, built once. Update puts the spin on top of it, so spawned and
// turning models share one base pose.
const engine::Quat& ModelPose() {
  static const engine::Quat pose = engine::QuatFromEuler(engine::Vec3(20, -135, 10));
  return pose;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Both bar rectangles are recorded before anything is drawn, since the bars are sized from these
// originals. SetPage already needs the second one through UpdateUI.
void CollectionsController::Start() {
  if (engine::RectTransform* bar = XPBar.Get()) _OriginalXPBarRect = bar->rect();
  if (engine::RectTransform* bar = CollectionItemCountBar.Get()) _OriginalCICBarRect = bar->rect();
  DrawExperience(XPBar, _OriginalXPBarRect, XPText, LevelText);
  // A purchase changes the model's material and the set counts, so the current page is drawn
  // again.
  if (CollectionItemInfoController* panel = ItemInfoPanel.Get())
    panel->OnBought = [this] { SetPage(_CurrentPage); };
  SetPage(_CurrentPage);
  GetAcceptedInvitesCount();
}

void CollectionsController::SetPage(int page) {
  // Page numbers run from 0 to _MaxPages - 1 and double as room numbers; anything outside is
  // pulled to the nearest end.
  _CurrentPage = std::clamp(page, 0, _MaxPages - 1);
  SpawnCollectionItems();
  UpdateUI();
  for (size_t i = 0; i < PageIcons.size(); ++i) {
    if (engine::Image* icon = PageIcons[i].Get())
      icon->SetSprite(PageIconSprites[static_cast<int>(i) == _CurrentPage ? 1 : 0]);
  }
  PlaceFocus();
}

void CollectionsController::PreviousPage() {
  if (_CurrentPage > 0) SetPage(_CurrentPage - 1);
}

void CollectionsController::NextPage() {
  if (_CurrentPage < _MaxPages - 1) SetPage(_CurrentPage + 1);
}

// Removes the item model from each holder. Models already marked for destruction are skipped, so a
// second respawn finds the newer one.
void CollectionsController::RemoveCollectionItems() {
  for (const auto& holder : Holders) {
    engine::GameObject* h = holder.Get();
    if (!h) continue;
    for (engine::Transform* child : h->transform().children()) {
      // The holder's own backing card stays.
      if (child->gameObject().name() != "Backing" && !child->gameObject().IsDestroying()) {
        engine::GameObject::Destroy(&child->gameObject());
        // A holder carries one live model, so the search ends at the first match.
        break;
      }
    }
  }
}

void CollectionsController::SpawnCollectionItems() {
  const auto room = static_cast<eRoom>(_CurrentPage);
  engine::Log::Info("SpawnCollectionItems " + RoomsManager::GetRoom(room).Name);
  // Emptied first, so a slot that gets no model on this page does not hand the previous page's
  // prefab to the item panel.
  _Prefabs.fill(engine::Prefab());
  RemoveCollectionItems();
  const GameData::GameStats& stats = Rarevu::Instance().GameData().Stats;
  const auto items = CollectionItemsManager::GetCollectionItemsInSet(room);
  // Stops at the shorter of the two lists, so surplus items or holders are left alone.
  for (size_t i = 0; i < items.size() && i < Holders.size(); ++i) {
    const CollectionItemsManager::CollectionItemInfo& item = items[i];
    const auto index = static_cast<size_t>(item.Item);
    engine::Prefab prefab;
    // The bundle's asset name is the model name in lower case plus the extension, so "Vase" would
    // be looked up as "vase.fbx".
    if (!item.Model.empty()) {
      const std::string name = Lower(item.Model) + ".fbx";
      engine::Log::Info("SpawnCollectionItems Loading From Cache " + name);
      if (auto bundle = BundleService::GetCache("bundle2")) {
        prefab = bundle->LoadAsset(name);
        if (!prefab) engine::Log::Warning("SpawnCollectionItems Null Asset " + name);
      } else {
        engine::Log::Warning("SpawnCollectionItems NullCache ");
      }
    }
    // Without the bundle's model the item shows its built-in one, as the reward dialogs do.
    if (!prefab && index < CollectionItems.size()) prefab = CollectionItems[index];
    engine::GameObject* holder = Holders[i].Get();
    if (!prefab || !holder) continue;
    // Kept for ShowInfoPanel, which passes the same prefab to the item panel.
    _Prefabs[i] = prefab;
    engine::GameObject* model = prefab.Instantiate(engine::Vec3(0), engine::Quat(1, 0, 0, 0));
    if (!model) continue;
    Utils::SetLayerRecurse(*model, ItemLayer);
    model->transform().SetParent(&holder->transform(), false);
    model->transform().SetLocalPosition(engine::Vec3(0, 0, -100));
    // Room 13's models are shown at half size, the same ratio the item panel uses for that room.
    model->transform().SetLocalScale(engine::Vec3(_CurrentPage == 13 ? 500.0f : 1000.0f));
    model->transform().SetLocalRotation(ModelPose());
    // Items not yet owned appear as dark shapes.
    if (stats.GetOwnedCollectionItemCount(item.Item) < 1) ReplaceMaterials(*model);
  }
}

// Walks the whole tree below the object, because a model's renderers may sit on nested children.
// Objects without a renderer are passed over.
void CollectionsController::ReplaceMaterials(engine::GameObject& obj) {
  if (auto* r = obj.GetComponent<engine::MeshRenderer>()) r->SetSharedMaterial(DarkMaterial);
  for (engine::Transform* child : obj.transform().children()) ReplaceMaterials(child->gameObject());
}

void CollectionsController::UpdateUI() {
  const auto room = static_cast<eRoom>(_CurrentPage);
  const GameData::GameStats& stats = Rarevu::Instance().GameData().Stats;
  // Whatever its name says, the count is used here as the number of the room's collection items
  // the player owns.
  const int32_t n = stats.CountOwnedPowerupsForRoom(room);
  screens::SetText(CollectedItemsInSet, std::to_string(n));
  if (engine::RectTransform* bar = CollectionItemCountBar.Get()) {
    Utils::SetBarRect(static_cast<float>(n),
                      static_cast<float>(CollectionItemsManager::CollectionItemsPerRoom),
                      _OriginalCICBarRect, *bar, false);
  }
  const auto r = static_cast<size_t>(_CurrentPage);
  if (engine::Image* icon = StageIcon.Get(); icon && r < StageSprites.size())
    icon->SetSprite(StageSprites[r]);
  const CollectionItemsManager::CollectionItemSetInfo& set =
      CollectionItemsManager::GetCollectionItemSet(room);
  screens::SetText(RewardCredits, std::to_string(set.Credits));
  screens::SetText(RewardStandards, std::to_string(set.Standards));
  screens::SetText(RewardElites, std::to_string(set.Elites));
  screens::SetText(CollectionSetName, set.Name + " collection");
  // A set counts as complete when the count equals the number of items per room; this picks which
  // of the two groups is visible.
  const bool complete = n == CollectionItemsManager::CollectionItemsPerRoom;
  screens::ShowObject(CompletedBits, complete);
  screens::ShowObject(NotCompletedBits, !complete);
  screens::SetText(SetsComplete, std::to_string(stats.CountCompletedCollectionItemSets()));
  screens::SetText(TotalSets, "16");
  screens::SetText(ItemsCollected, std::to_string(stats.CountTotalCollectedCollectionItems()));
  screens::SetText(TotalItems, "160");
  screens::ShowObject(Lock, !RoomsManager::IsRoomUnlocked(room, stats));
  screens::SetText(LockText,
                   "level " + std::to_string(RoomsManager::GetRoomUnlockLevel(room)) + " unlocks");
}

bool CollectionsController::InfoShowing() const {
  const CollectionItemInfoController* p = ItemInfoPanel.Get();
  return p && p->Showing();
}

void CollectionsController::Update() {
  turn_ += TurnSpeed * engine::Time::deltaTime();
  // The rotation is rebuilt from the summed angle instead of added to each model, so a freshly
  // spawned model is at once in step with the others.
  const engine::Quat spin = engine::QuatFromEuler(engine::Vec3(0, turn_, 0)) * ModelPose();
  for (const auto& holder : Holders) {
    engine::GameObject* h = holder.Get();
    if (!h) continue;
    for (engine::Transform* child : h->transform().children()) {
      if (child->gameObject().name() != "Backing") child->SetLocalRotation(spin);
    }
  }
  switch (swipe_.Poll(InfoShowing())) {
    case PageSwipe::eGesture::Tap:
      Tapped();
      break;
    case PageSwipe::eGesture::PageBack:
      PreviousPage();
      break;
    case PageSwipe::eGesture::PageOn:
      NextPage();
      break;
    case PageSwipe::eGesture::None:
      break;
  }
  const PageSwipe::eKey key = PageSwipe::PollKey();
  if (key == PageSwipe::eKey::None) return;
  // An open item panel takes the keys, and the return below keeps them from also moving the focus
  // or leaving the screen.
  if (InfoShowing()) {
    if (key == PageSwipe::eKey::Escape) CloseInfoPanel();
    if (key == PageSwipe::eKey::Enter) {
      // Enter buys what is for sale; otherwise it closes the panel.
      CollectionItemInfoController* panel = ItemInfoPanel.Get();
      engine::GameObject* buy = panel->BuyButton.Get();
      // The button counts only while its object is active. For an item not on sale it is hidden,
      // and its interactable flag may be left from an earlier item.
      auto* button = buy && buy->activeSelf() ? buy->GetComponent<engine::Button>() : nullptr;
      if (button && button->interactable()) {
        panel->BuyItem();
      } else {
        CloseInfoPanel();
      }
    }
    return;
  }
  if (key == PageSwipe::eKey::Escape) {
    OnBackToMainMenu();
  } else if (key == PageSwipe::eKey::Enter) {
    const int slot = swipe_.Focus();
    // Items are numbered ten to a set, so slot 3 of set 2 is item 23. PageToSet translates because
    // page order and set order need not agree.
    _SelectedItem = PageToSet[static_cast<size_t>(_CurrentPage)] * 10 + slot;
    ShowInfoPanel(slot);
  } else {
    // Moving the focus may cross into another page. SetPage then places the marker itself;
    // otherwise just the marker has to move.
    const int page = swipe_.MoveFocus(key, _CurrentPage, _MaxPages);
    if (page != _CurrentPage) {
      SetPage(page);
    } else {
      PlaceFocus();
    }
  }
}

void CollectionsController::PlaceFocus() { swipe_.PlaceMarker(FocusMarker.Get(), FocusSlots); }

void CollectionsController::OnBackToMainMenu() {
  ui::ButtonSound();
  engine::SceneManager::LoadScene("MainMenu");
}

void CollectionsController::CloseInfoPanel() {
  ui::ButtonSound();
  swipe_.IgnoreThisFrame();
  if (CollectionItemInfoController* p = ItemInfoPanel.Get()) p->gameObject().SetActive(false);
}

void CollectionsController::Tapped() {
  if (InfoShowing()) return;
  const auto hit = AchievementsController::FindHitObject(swipe_.TapPosition(), "Touchable");
  if (!hit) return;
  // Slot numbers in object names count from 1, while slots here count from 0. A hit on slot 3
  // gives focus 2 and the set's item 2; a result of zero or less is dropped.
  const int d = AchievementsController::SlotNumber(hit->first->name());
  if (d <= 0 || d > static_cast<int>(Holders.size())) return;
  _SelectedItem = PageToSet[static_cast<size_t>(_CurrentPage)] * 10 + d - 1;
  swipe_.SetFocus(d - 1);
  PlaceFocus();
  ShowInfoPanel(d - 1);
}

void CollectionsController::ShowInfoPanel(int which) {
  ui::ButtonSound();
  CollectionItemInfoController* panel = ItemInfoPanel.Get();
  if (!panel || which < 0 || which >= static_cast<int>(_Prefabs.size())) return;
  panel->Show();
  // The prefab goes in first, because each of the next two calls rebuilds the model from it.
  panel->SetPrefab(_Prefabs[static_cast<size_t>(which)]);
  panel->SetCollectionItem(_SelectedItem);
  // Refreshes the panel again, now with the right room for the lock status and the model's scale.
  panel->SetRoom(_CurrentPage);
}

void CollectionsController::GetAcceptedInvitesCount() {
  Rarevu& root = Rarevu::Instance();
  Backend::GetFriendsInvitedCount(*this, root.FacebookManager(), [this](int count) {
    engine::Log::Info(">>>> Total invites " + std::to_string(count));
    // An error answer keeps the count the record had; nothing is awarded.
    if (count < 0) return;
    // The check marks on the item panel are worked out from this total.
    Rarevu::Instance().GameData().Stats.TotalInvites = count;
    AwardFriendItems(count);
  });
}

void CollectionsController::AwardFriendItems(int invites) {
  bool awarded = false;
  for (int k = 0; k < CollectionItemsManager::GetFriendCollectionItemCount(); ++k) {
    // Friend item k needs k + 1 times InvitesPerFriendItem. The need grows with k, so the first
    // item out of reach ends the loop.
    if (invites < InvitesPerFriendItem * (k + 1)) break;
    const eCollectionItem item = CollectionItemsManager::GetFriendCollectionItem(k);
    // Skipping owned items means a repeated answer with the same count awards nothing twice.
    if (Rarevu::Instance().GameData().Stats.GetOwnedCollectionItemCount(item) > 0) continue;
    AwardCollectionItem(item);
    awarded = true;
  }
  // One redraw after the loop covers all the items awarded.
  if (awarded) SetPage(_CurrentPage);
}

// Gives the item for free, once. Returns true when it completed its set, and false both when it
// did not and when the item was already owned.
bool CollectionsController::AwardCollectionItem(eCollectionItem item) {
  Rarevu& root = Rarevu::Instance();
  GameData::GameStats& stats = root.GameData().Stats;
  if (stats.GetOwnedCollectionItemCount(item) > 0) return false;
  // Asked before the count is raised, while the item is still missing from the set.
  const bool completes = stats.WillCompleteCollectionItemSet(item);
  if (completes)
    CollectionItemsManager::AwardCollectionItemSetReward(
        CollectionItemsManager::GetCollectionItemRoom(item), stats);
  stats.IncreaseOwnedCollectionItem(item, 1);
  // Runs after the count is raised, so a set finished by this item is included.
  AchievementsManager::AwardCompletedCollectionSets(stats);
  root.SaveGame(true);
  FEUICommon::Dirty = true;
  return completes;
}

}  // namespace tb

/*
 * Fills the panel for one collection item and sells it for coins. SetCollectionItem and SetRoom
 * each store a value and run Init, which picks the status panel and rebuilds the model from the
 * stored prefab. The prefab must be set before them, because SetPrefab alone redraws nothing.
 * BuyItem checks the sale again, pays, saves and runs Init, so the panel changes to owned.
 */
#include "screens/CollectionItemInfoController.h"

#include <algorithm>
#include <string>

#include "catalogue/AchievementsManager.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/RoomsManager.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "round/AudioManager.h"
#include "screens/FEUICommon.h"
#include "screens/ScreenActions.h"
#include "screens/ScreenText.h"

namespace tb {

namespace {

constexpr int kShadowCardLayer = 8;

// The item's place in the friend list, which decides how many invites it takes, or -1 if it is not
// listed.
int FriendItemPosition(eCollectionItem item) {
  for (int k = 0; k < CollectionItemsManager::GetFriendCollectionItemCount(); ++k) {
    if (CollectionItemsManager::GetFriendCollectionItem(k) == item) return k;
  }
  return -1;
}

}  // namespace

// Each friend item uses up three invites. With 4 invites, item 0 gets min(3, 4) = 3 checks, item 1
// gets 4 - 3 = 1, and item 2 gets max(0, -2) = 0.
int CollectionItemInfoController::InviteChecksShown(int k, int invites) {
  return std::min(3, std::max(0, invites - 3 * k));
}

void CollectionItemInfoController::SetCollectionItem(int item) {
  _CollectionItem = item;
  Init();
}

void CollectionItemInfoController::SetRoom(int room) {
  _Room = room;
  Init();
}

void CollectionItemInfoController::Init() {
  const auto item = static_cast<eCollectionItem>(_CollectionItem);
  const CollectionItemsManager::CollectionItemInfo* info =
      CollectionItemsManager::GetCollectionItem(item);
  screens::SetText(TitleText, info ? info->Name : "");
  screens::SetText(DescriptionText, info ? info->Description : "");
  // All panels go off first, so the status of the item shown before does not stay up beside the
  // new one.
  for (const auto* panel :
       {&BuyButton, &Owned, &Locked, &InviteFriends, &ShadowCards, &BonusRound, &ChestOnly}) {
    screens::ShowObject(*panel, false);
  }
  const GameData::GameStats& stats = Rarevu::Instance().GameData().Stats;
  if (info) {
    // The order of the tests matters: an owned item shows as owned even in a locked room, and a
    // locked room hides the price.
    if (stats.GetOwnedCollectionItemCount(item) > 0) {
      screens::ShowObject(Owned, true);
    } else if (!RoomsManager::IsRoomUnlocked(static_cast<eRoom>(_Room), stats)) {
      screens::ShowObject(Locked, true);
    } else if (info->Cost <= 0) {
      // A cost of zero or less means the item is not for sale, so the way to obtain it is shown
      // instead.
      switch (info->Method) {
        case eItemAcquisitionMethod::BonusRound:
          screens::ShowObject(BonusRound, true);
          break;
        case eItemAcquisitionMethod::ShadowCard:
          screens::ShowObject(ShadowCards, true);
          break;
        case eItemAcquisitionMethod::Chest:
          screens::ShowObject(ChestOnly, true);
          break;
        case eItemAcquisitionMethod::FriendInvite: {
          screens::ShowObject(InviteFriends, true);
          const int checks = InviteChecksShown(FriendItemPosition(item), stats.TotalInvites);
          for (int c = 0; c < static_cast<int>(InviteChecks.size()); ++c)
            screens::ShowObject(InviteChecks[c], c < checks);
          break;
        }
        default:
          break;
      }
    } else {
      screens::ShowObject(BuyButton, true);
      if (engine::GameObject* b = BuyButton.Get()) {
        // Without enough coins the price stays visible but the button cannot be pressed.
        if (auto* button = b->GetComponent<engine::Button>())
          button->SetInteractable(stats.Coins >= info->Cost);
      }
      screens::SetText(CreditsText, std::to_string(info->Cost));
    }
  }
  // The model.
  if (engine::GameObject* old = _CollectionItemObject.Get()) engine::GameObject::Destroy(old);
  // Cleared even when no new model follows, so Update has nothing left to turn.
  _CollectionItemObject.Reset();
  engine::GameObject* cam = ShadowCardCam.Get();
  if (_Prefab && cam) {
    engine::GameObject* model = _Prefab.Instantiate(engine::Vec3(0), engine::Quat(1, 0, 0, 0));
    if (model) {
      Utils::SetLayerRecurse(*model, kShadowCardLayer);
      model->transform().SetParent(&cam->transform(), false);
      const float scale = _Room == 15 ? 0.7f : (_Room == 13 ? 0.5f : 1.0f);
      model->transform().SetLocalScale(engine::Vec3(scale));
      model->transform().SetLocalPosition(engine::Vec3(0, 0, 0.4f));
      model->transform().SetLocalRotation(engine::QuatFromEuler(engine::Vec3(20, -135, 10)));
      _CollectionItemObject = model;
    }
  }
}

void CollectionItemInfoController::Update() {
  // The model turns while the panel is up.
  if (engine::GameObject* model = _CollectionItemObject.Get()) {
    engine::Transform& t = model->transform();
    // The step is multiplied on the left, so the model turns about its parent's vertical axis and
    // keeps its tilt.
    t.SetLocalRotation(
        engine::QuatFromEuler(engine::Vec3(0, 40.0f * engine::Time::deltaTime(), 0)) *
        t.localRotation());
  }
}

void CollectionItemInfoController::BuyItem() {
  ui::ButtonSound();
  const auto item = static_cast<eCollectionItem>(_CollectionItem);
  const CollectionItemsManager::CollectionItemInfo* info =
      CollectionItemsManager::GetCollectionItem(item);
  Rarevu& root = Rarevu::Instance();
  GameData::GameStats& stats = root.GameData().Stats;
  // Only what the panel offers for sale: priced, not owned, in an unlocked room, affordable.
  if (!info || info->Cost <= 0 || stats.GetOwnedCollectionItemCount(item) > 0 ||
      !RoomsManager::IsRoomUnlocked(info->Room, stats) || stats.Coins < info->Cost)
    return;
  // Must be asked before the owned count goes up, because it tests whether this item would be the
  // one to finish the set.
  if (stats.WillCompleteCollectionItemSet(item))
    CollectionItemsManager::AwardCollectionItemSetReward(info->Room, stats);
  stats.Coins -= info->Cost;
  stats.IncreaseOwnedCollectionItem(item, 1);
  AchievementsManager::AwardCompletedCollectionSets(stats);
  root.SaveGame(true);
  FEUICommon::Dirty = true;
  Init();
  // Runs last, so the listener redraws from the updated stats.
  if (OnBought) OnBought();
}

void CollectionItemInfoController::InviteFriendsPressed() {
  ui::ButtonSound();
  FacebookManager& fb = Rarevu::Instance().FacebookManager();
  if (fb.IsLoggedIn()) fb.InviteFriends(nullptr);
}

}  // namespace tb

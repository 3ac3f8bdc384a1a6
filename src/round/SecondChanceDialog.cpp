/*
 * Runs one purchase offer from opening to answer. CollectionItem must be set before Init, which
 * prices the item, spawns its model and raises Visible; both answer handlers check Visible, so a
 * press on a closed dialog does nothing. A yes goes through RoundSettlement::Purchase on the live
 * record, and either answer ends in Close, with the outcome left in Purchased.
 */
#include "round/SecondChanceDialog.h"

#include <string>

#include "catalogue/CollectionItemsManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/CollectionItemFoundDialog.h"
#include "round/RewardDialog.h"
#include "round/RoundSettlement.h"

namespace tb {

void SecondChanceDialog::Init() {
  // Both checks come before any change, so with no item or an unknown one the dialog stays as it
  // was.
  if (CollectionItem == eCollectionItem::MaxCollectionItems) return;
  const auto* info = CollectionItemsManager::GetCollectionItem(CollectionItem);
  if (!info) return;
  Purchased = false;
  if (auto* t = ItemName.Get()) t->text = "you just missed the " + info->Name + " collection item!";
  _Price = RoundSettlement::SecondChancePrice(CollectionItem);
  if (auto* t = AmountText.Get()) t->text = std::to_string(_Price);
  if (auto* cam = ShadowCardCam.Get()) cam->SetActive(true);
  // A model left by an earlier Init goes first, or it would stay in the scene beside the new one.
  if (auto* old = _CollectionItemObject.Get()) engine::GameObject::Destroy(old);
  _CollectionItemObject = CreateItemModel(ShadowCards, ToInt(CollectionItem), ShadowCardCam.Get(),
                                          engine::Vec3(0.0f, 0.0f, 0.4f));
  _Turn = 0.0f;
  if (auto* yes = YesButton.Get()) {
    yes->SetInteractable(Rarevu::Instance().GameData().Stats.Credits >= _Price);
  }
  if (auto* w = Window.Get()) w->SetActive(true);
  Visible = true;
}

void SecondChanceDialog::Update() {
  if (auto* model = _CollectionItemObject.Get()) {
    _Turn += TurnSpeed * engine::Time::deltaTime();
    TurnItemModel(*model, _Turn);
  }
}

void SecondChanceDialog::YesPressed() {
  if (!Visible) return;
  AudioManager::Instance().PlaySound(AudioManager::SFX_BUTTON_PRESS);
  Rarevu& root = Rarevu::Instance();
  if (RoundSettlement::Purchase(root.GameData().Stats, CollectionItem)) {
    root.SaveGame(true);
    root.FlushSavesBeforeShowing();  // a purchase is on disk before the dialog says it is done
    Purchased = true;
  } else {
    // A refused purchase leaves the record unchanged; the offer still closes, with Purchased
    // false.
    engine::Log::Info("Second chance: not enough credits for " +
                      std::string(ToString(CollectionItem)));
  }
  Close();
}

void SecondChanceDialog::NoPressed() {
  if (!Visible) return;
  AudioManager::Instance().PlaySound(AudioManager::SFX_BUTTON_PRESS);
  Close();
}

void SecondChanceDialog::Close() {
  if (auto* model = _CollectionItemObject.Get()) engine::GameObject::Destroy(model);
  // With the handle cleared, Update has no model to turn until the next Init.
  _CollectionItemObject.Reset();
  if (auto* w = Window.Get()) w->SetActive(false);
  Visible = false;
}

}  // namespace tb

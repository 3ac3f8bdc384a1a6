/*
 * Shows a single won collection item as a slowly turning model with its name. SetCollectionItem
 * stores the item and runs Init, which builds the model that Update turns and CleanUp destroys.
 * PostShare shares the stored item.
 */
#include "round/CollectionItemFoundDialog.h"

#include "catalogue/CollectionItemsManager.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"

namespace tb {

void TurnItemModel(engine::GameObject& model, float degrees) {
  // Sets the full rotation from the running angle, so the tilt stays fixed and only the middle
  // angle changes: 90 degrees gives -45.
  model.transform().SetLocalRotation(
      engine::QuatFromEuler(engine::Vec3(20.0f, -135.0f + degrees, 10.0f)));
}

void CollectionItemFoundDialog::SetCollectionItem(eCollectionItem item) {
  _CollectionItem = item;
  Init();
}

void CollectionItemFoundDialog::Init() {
  // Removes the model of an earlier item first, so setting a new item does not leave two.
  CleanUp();
  const auto* info = CollectionItemsManager::GetCollectionItem(_CollectionItem);
  if (auto* t = ItemNameText.Get()) t->text = info ? info->Name : std::string();
  if (auto* cam = ShadowCardCam.Get()) cam->SetActive(true);
  _CollectionItemObject = CreateItemModel(ShadowCards, ToInt(_CollectionItem), ShadowCardCam.Get(),
                                          engine::Vec3(0.0f, 0.0f, 0.4f));
  _Turn = 0.0f;
}

void CollectionItemFoundDialog::Update() {
  if (auto* model = _CollectionItemObject.Get()) {
    _Turn += TurnSpeed * engine::Time::deltaTime();
    TurnItemModel(*model, _Turn);
  }
}

void CollectionItemFoundDialog::CleanUp() {
  if (auto* model = _CollectionItemObject.Get()) engine::GameObject::Destroy(model);
  _CollectionItemObject.Reset();
}

bool CollectionItemFoundDialog::PostShare(RewardShare& share, RewardShare::Done done) {
  share.ShareCollectionItemFound(_CollectionItem, std::move(done));
  return true;
}

}  // namespace tb

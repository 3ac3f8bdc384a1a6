#pragma once
// CollectionItemFoundDialog: a collection item just won, its 3D model turning in the window.
// The model is drawn by the shadow-card camera (layer 8) into the picture the window shows.

#include <vector>

#include "catalogue/Enums.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "round/RewardDialog.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace tb {

class CollectionItemFoundDialog : public RewardDialog {
 public:
  // The built-in item models, index = eCollectionItem value.
  std::vector<engine::Prefab> ShadowCards;
  engine::Handle<engine::GameObject> ShadowCardCam;
  engine::Handle<engine::Text> ItemNameText;
  // Degrees per second the model turns about the vertical.
  float TurnSpeed = 60.0f;

  void SetCollectionItem(eCollectionItem item);
  eCollectionItem CollectionItem() const { return _CollectionItem; }
  engine::GameObject* CollectionItemObject() const { return _CollectionItemObject.Get(); }

 protected:
  void Init();
  void Update() override;
  void CleanUp() override;
  bool PostShare(RewardShare& share, RewardShare::Done done) override;

 private:
  eCollectionItem _CollectionItem = eCollectionItem::MaxCollectionItems;
  engine::Handle<engine::GameObject> _CollectionItemObject;
  float _Turn = 0.0f;
};

// Turns an item model about the vertical from the dialogs' pose.
void TurnItemModel(engine::GameObject& model, float degrees);

}  // namespace tb

#pragma once
// SecondChanceDialog: the offer to buy the shadow card's item the player just missed, for five
// cards of its room. It has no close timer: it waits for the player's answer. Buying takes the
// price and keeps the item for the next round's shadow card, and saves at once.

#include <cstdint>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Prefab.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace tb {

class SecondChanceDialog : public engine::Behaviour {
 public:
  std::vector<engine::Prefab> ShadowCards;
  engine::Handle<engine::GameObject> ShadowCardCam;
  engine::Handle<engine::GameObject> Window;
  engine::Handle<engine::Text> ItemName;
  engine::Handle<engine::Text> AmountText;
  engine::Handle<engine::Button> YesButton;
  engine::Handle<engine::GameObject> NoButton;
  float TurnSpeed = 60.0f;

  eCollectionItem CollectionItem = eCollectionItem::MaxCollectionItems;
  bool Purchased = false;
  bool Visible = false;

  // Opens the offer for CollectionItem (nothing for no item).
  void Init();
  void YesPressed();
  void NoPressed();
  int32_t Price() const { return _Price; }
  engine::GameObject* CollectionItemObject() const { return _CollectionItemObject.Get(); }

 protected:
  void Update() override;

 private:
  void Close();
  int32_t _Price = 0;
  engine::Handle<engine::GameObject> _CollectionItemObject;
  float _Turn = 0.0f;
};

}  // namespace tb

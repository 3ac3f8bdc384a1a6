#pragma once
// CollectionItemInfoController: the collection item panel. It shows the item turning, its name
// and description, and one status: owned, room locked, found in the bonus round, on shadow
// cards, in chests only, earned by inviting friends (with three check marks), or for sale with
// its coin price. Setting the item or the room refreshes it.

#include <array>
#include <functional>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Prefab.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace tb {

class CollectionItemInfoController : public engine::Behaviour {
 public:
  // Status panels, one shown at a time.
  engine::Handle<engine::GameObject> BuyButton, Owned, Locked, InviteFriends, ShadowCards,
      BonusRound, ChestOnly;
  std::vector<engine::Prefab> CollectionItemPrefabs;
  // The camera object the model is attached to.
  engine::Handle<engine::GameObject> ShadowCardCam;
  engine::Handle<engine::Text> TitleText, DescriptionText, CreditsText;
  std::array<engine::Handle<engine::GameObject>, 3> InviteChecks;
  // Runs after a purchase (the screen redraws its page).
  std::function<void()> OnBought;

  void Init();
  void SetPrefab(engine::Prefab prefab) { _Prefab = std::move(prefab); }
  void SetCollectionItem(int item);
  void SetRoom(int room);
  int CollectionItem() const { return _CollectionItem; }
  // Buy button: pays the coin price (and the set reward when the item completes its set).
  void BuyItem();
  void InviteFriendsPressed();
  void Show() { gameObject().SetActive(true); }
  bool Showing() const { return gameObject().activeSelf(); }
  engine::GameObject* ShownModel() const { return _CollectionItemObject.Get(); }

  // Check marks shown for friend item `k` with `invites` friends joined.
  static int InviteChecksShown(int k, int invites);

 protected:
  void Update() override;

 private:
  // Lives until replaced or the scene ends (it is the scene's, under the camera).
  engine::Handle<engine::GameObject> _CollectionItemObject;
  engine::Prefab _Prefab;
  int _CollectionItem = static_cast<int>(eCollectionItem::MaxCollectionItems);
  int _Room = 0;
};

}  // namespace tb

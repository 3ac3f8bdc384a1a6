#pragma once
// ChestDialog: what came out of the round's treasure chests, one reward at a time. Each reward
// slides a chest in, bursts it open and shows the reward's panel; the dialog then closes like
// the other reward dialogs. Only a collection item can be shared.

#include <cstdint>
#include <memory>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/GameObject.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "round/RewardDialog.h"

namespace engine {
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace tb {

class ChestDialog : public RewardDialog {
 public:
  std::vector<engine::Prefab> ShadowCards;
  engine::Handle<engine::GameObject> ShadowCardCam;
  engine::Handle<engine::GameObject> Chest;
  // The chest's two looks: shut as it slides in, open from the burst on.
  engine::Handle<engine::GameObject> ChestClosed;
  engine::Handle<engine::GameObject> ChestOpened;
  engine::Handle<engine::Image> ChestAwardImage;
  std::shared_ptr<engine::Sprite> CoinsSprite;
  std::shared_ptr<engine::Sprite> CreditsSprite;
  // Index = ePowerup value - 1.
  std::vector<std::shared_ptr<engine::Sprite>> PowerupSprites;
  engine::Handle<engine::GameObject> PowerupBurst;
  engine::Handle<engine::GameObject> CollectionItemFoundPanel;
  engine::Handle<engine::GameObject> CreditsFoundPanel;
  engine::Handle<engine::GameObject> CoinsFoundPanel;
  engine::Handle<engine::GameObject> PowerupsFoundPanel;
  engine::Handle<engine::Text> CoinsChestsCount;
  engine::Handle<engine::Text> CoinsCount;
  engine::Handle<engine::Text> CreditsChestsCount;
  engine::Handle<engine::Text> CreditsCount;
  engine::Handle<engine::Text> PowerupsCount;
  engine::Handle<engine::Text> PowerupChestText;
  engine::Handle<engine::Text> ItemNameText;
  // Where the item model appears in front of the shadow-card camera, and the scale it grows to.
  engine::Vec3 ItemModelPosition{0.0f, 0.0f, 0.4f};
  float ItemModelScale = 1.0f;
  float TurnSpeed = 60.0f;

  void ShowWonCollectionItem(eCollectionItem item);
  void ShowWonCredits(int32_t credits, int32_t chests);
  void ShowWonCoins(int32_t coins, int32_t chests);
  void ShowWonPowerups(ePowerup powerup, int32_t count);

  eCollectionItem CollectionItem() const { return _CollectionItem; }
  engine::GameObject* CollectionItemObject() const { return _CollectionItemObject.Get(); }

  // "from N chests!" with the smaller of the two numbers.
  static std::string ChestsText(int32_t amount, int32_t chests);
  // The powerup's name + " powerup!" (one) or " powerups!".
  static std::string PowerupText(ePowerup powerup, int32_t count);

 protected:
  void Update() override;
  void CleanUp() override;
  bool PostShare(RewardShare& share, RewardShare::Done done) override;

 private:
  void Open(engine::GameObject* panel);
  void ShowAwardImageSoon(std::shared_ptr<engine::Sprite> sprite);
  engine::Coroutine ShowChest_CO();
  engine::Coroutine ScaleObject_CO(engine::Handle<engine::GameObject> obj, float target,
                                   float duration);

  eCollectionItem _CollectionItem = eCollectionItem::MaxCollectionItems;
  engine::Handle<engine::GameObject> _CollectionItemObject;
  std::vector<engine::CoroutineId> _Running;
  float _Turn = 0.0f;
};

}  // namespace tb

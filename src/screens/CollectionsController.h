#pragma once
// CollectionsController: the collections screen (scene "Collections"). One page per room with
// the room's ten items as turning models (owned ones in colour, missing ones dark), the set's
// completion reward, the totals, and a lock on rooms not yet unlocked. Tapping an item opens its
// panel. On entry it asks the invite server how many invited friends joined and awards the
// friend items they earned.
//
// Item slots are found under the pointer by tag "Touchable"; their names carry the 1-based slot
// number after six characters ("Holder1" .. "Holder10").

#include <array>
#include <memory>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "engine/Prefab.h"
#include "screens/PageSwipe.h"

namespace engine {
class GameObject;
class Image;
class Material;
class RectTransform;
class Text;
struct Sprite;
}  // namespace engine

namespace tb {

class CollectionItemInfoController;

class CollectionsController : public engine::Behaviour {
 public:
  static constexpr int _MaxPages = 16;
  static constexpr int ItemLayer = 9;
  // Friend item k is earned once 3 (k + 1) invited friends have joined.
  static constexpr int InvitesPerFriendItem = 3;
  // Kept across visits during the run.
  static inline int _CurrentPage = 0;

  engine::Handle<engine::Text> CollectionSetName, CollectedItemsInSet, RewardCredits,
      RewardStandards, RewardElites, SetsComplete, TotalSets, ItemsCollected, TotalItems;
  engine::Handle<engine::GameObject> NotCompletedBits, CompletedBits;
  engine::Handle<engine::Image> StageIcon;
  std::vector<std::shared_ptr<engine::Sprite>> StageSprites;
  std::vector<engine::Handle<engine::Image>> PageIcons;
  std::array<std::shared_ptr<engine::Sprite>, 2> PageIconSprites;
  engine::Handle<engine::RectTransform> CollectionItemCountBar;
  std::shared_ptr<engine::Material> DarkMaterial;
  engine::Handle<engine::RectTransform> XPBar;
  engine::Handle<engine::Text> XPText, LevelText;
  engine::Handle<engine::GameObject> Lock;
  engine::Handle<engine::Text> LockText;
  std::array<engine::Handle<engine::GameObject>, 10> Holders;
  // The built-in item models, index = eCollectionItem value.
  std::vector<engine::Prefab> CollectionItems;
  engine::Handle<CollectionItemInfoController> ItemInfoPanel;
  engine::Handle<engine::GameObject> FocusMarker;
  // Where the marker goes for each slot (the slots' canvas rects).
  std::array<engine::Handle<engine::GameObject>, 10> FocusSlots;
  // Degrees per second the models turn.
  float TurnSpeed = 40.0f;

  static constexpr std::array<int, 16> PageToSet = {0, 1, 2,  3,  4,  5,  6,  7,
                                                    8, 9, 10, 11, 12, 13, 14, 15};
  static constexpr std::array<int, 14> SetToRoom = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 3, 7};

  void OnBackToMainMenu();
  void CloseInfoPanel();
  void SetPage(int page);
  void PreviousPage();
  void NextPage();
  void UpdateUI();
  void SpawnCollectionItems();
  void RemoveCollectionItems();
  void ReplaceMaterials(engine::GameObject& obj);
  void Tapped();
  void ShowInfoPanel(int which);
  void GetAcceptedInvitesCount();
  // Grants the friend items `invites` joined friends have earned (each once).
  void AwardFriendItems(int invites);
  // True when the award completed the item's set.
  bool AwardCollectionItem(eCollectionItem item);
  int SelectedItem() const { return _SelectedItem; }
  int CurrentPage() const { return _CurrentPage; }
  bool InfoShowing() const;

 protected:
  void Start() override;
  void Update() override;

 private:
  void PlaceFocus();

  engine::Rect _OriginalXPBarRect, _OriginalCICBarRect;
  int _SelectedItem = -1;
  // The template shown in each slot (empty where none could be loaded).
  std::array<engine::Prefab, 10> _Prefabs;
  PageSwipe swipe_;
  float turn_ = 0.0f;
};

}  // namespace tb

#pragma once
// AchievementsController: the trophy cabinet (scene "Achievements"). Pages of ten trophies, lit
// when earned, the player's bingo and blackout totals, and a trophy's description with the date
// it was earned when tapped.
//
// Trophies are found under the pointer by tag "Card"; their names carry the 1-based slot number
// after six characters ("Trophy1" .. "Trophy10").

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/DateTime.h"
#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "engine/Physics.h"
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

class AchievementsController : public engine::Behaviour {
 public:
  static constexpr int _MaxPages = 10;
  static constexpr int _TrophiesPerPage = 10;

  engine::Handle<engine::Text> BingosAmountText, BlackoutsAmountText, MegaBlackoutsAmountText,
      UltraBlackoutsAmountText, CurrentAchievementsText, MaxAchievementsText;
  std::vector<engine::Handle<engine::Image>> PageIcons;
  // [0] another page, [1] the current page.
  std::array<std::shared_ptr<engine::Sprite>, 2> PageIconSprites;
  std::array<engine::Handle<engine::Text>, _TrophiesPerPage> TrophyText;
  std::array<engine::Handle<engine::GameObject>, _TrophiesPerPage> Trophies;
  // [0] earned, [1] not earned.
  std::array<std::shared_ptr<engine::Material>, 2> TrophyMaterials;
  engine::Handle<engine::RectTransform> XPBar;
  engine::Handle<engine::Text> XPText, LevelText;
  engine::Handle<engine::GameObject> AchievementInfoPanel;
  engine::Handle<engine::Text> AchievementInfoName, AchievementInfoName2,
      AchievementInfoDescription, AchievementInfoDate;
  // Shows which trophy the keyboard is on; placed over the focused trophy.
  engine::Handle<engine::GameObject> FocusMarker;
  // Where the marker goes for each slot (the slots' canvas rects).
  std::array<engine::Handle<engine::GameObject>, 10> FocusSlots;

  void OnBackToMainMenu();
  void CloseInfoPanel();
  void SetPage(int page);
  void PreviousPage();
  void NextPage();
  void Tapped();
  // Opens the info panel of slot `slot` (0-based) of the current page; false when it has no
  // achievement.
  bool ShowInfo(int slot);
  int CurrentPage() const { return _CurrentPage; }
  bool InfoShowing() const;

  // The first object hit by a ray from the main camera through `pos`; nothing when nothing is
  // hit or (with a tag given) the object's tag differs.
  static std::optional<std::pair<engine::GameObject*, engine::RaycastHit>> FindHitObject(
      engine::Vec2 pos, const std::string& tag);
  // The slot number an object's name carries after its six leading characters; -1 if none.
  static int SlotNumber(const std::string& name);
  // The award date as the info panel shows it.
  static std::string AwardDateText(const DateTime& date);

 protected:
  void Start() override;
  void Update() override;

 private:
  void PlaceFocus();

  engine::Rect _OriginalXPBarRect;
  int _CurrentPage = 0;
  PageSwipe swipe_;
};

// Draws the experience bar, its text and the level as the hub screens show them.
void DrawExperience(const engine::Handle<engine::RectTransform>& bar, const engine::Rect& full,
                    const engine::Handle<engine::Text>& xpText,
                    const engine::Handle<engine::Text>& levelText);

}  // namespace tb

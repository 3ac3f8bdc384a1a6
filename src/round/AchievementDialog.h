#pragma once
// AchievementDialog: an achievement just earned, with its trophy and reward.

#include <array>
#include <memory>

#include "catalogue/Enums.h"
#include "engine/Object.h"
#include "round/RewardDialog.h"

namespace engine {
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace tb {

class AchievementDialog : public RewardDialog {
 public:
  engine::Handle<engine::Text> NameText;
  engine::Handle<engine::Text> NameText2;
  engine::Handle<engine::Text> DescriptionText;
  engine::Handle<engine::Text> AmountText;
  engine::Handle<engine::Image> RewardIcon;
  // Index = eRewardType value.
  std::array<std::shared_ptr<engine::Sprite>, 5> RewardSprites;
  engine::Handle<engine::GameObject> Trophy;

  void SetAchievement(eAchievement achievement);
  eAchievement Achievement() const { return _Achievement; }
  // Show() also shows the trophy.
  void ShowWithTrophy();

 protected:
  void Init();
  void CleanUp() override;
  bool PostShare(RewardShare& share, RewardShare::Done done) override;
  void ShareEnded(bool loggedIn, bool posted) override;

 private:
  eAchievement _Achievement = eAchievement::MaxAchievements;
};

}  // namespace tb

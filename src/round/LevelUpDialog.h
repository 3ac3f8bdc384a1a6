#pragma once
// LevelUpDialog: the new level, the credits the level-up paid and what the level unlocks.

#include <cstdint>

#include "engine/Object.h"
#include "round/RewardDialog.h"

namespace engine {
class Text;
}

namespace tb {

class LevelUpDialog : public RewardDialog {
 public:
  engine::Handle<engine::Text> LevelText;
  engine::Handle<engine::Text> CreditsRewardText;
  engine::Handle<engine::Text> UnlockedText;

  void SetLevel(int32_t level);
  int32_t Level() const { return _Level; }

 protected:
  bool PostShare(RewardShare& share, RewardShare::Done done) override;

 private:
  int32_t _Level = 1;
};

}  // namespace tb

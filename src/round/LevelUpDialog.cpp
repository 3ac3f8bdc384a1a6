/*
 * Fills the level-up dialog's texts from the level catalogue and posts the stored level when the
 * base dialog shares it. Text handles that are unset are skipped.
 */
#include "round/LevelUpDialog.h"

#include <string>

#include "catalogue/LevelManager.h"
#include "engine/UI.h"

namespace tb {

void LevelUpDialog::SetLevel(int32_t level) {
  _Level = level;
  if (auto* t = LevelText.Get()) t->text = std::to_string(level);
  if (auto* t = CreditsRewardText.Get()) {
    // The reward is looked up one level down: reaching level 5 shows the entry for 4.
    t->text = std::to_string(LevelManager::GetCreditRewards(level - 1));
  }
  if (auto* t = UnlockedText.Get()) {
    const std::string& unlock = LevelManager::GetUnlock(level);
    t->text = unlock.empty() ? std::string() : unlock + " unlocked!";
  }
}

bool LevelUpDialog::PostShare(RewardShare& share, RewardShare::Done done) {
  share.ShareLevelUp(_Level, std::move(done));
  return true;
}

}  // namespace tb

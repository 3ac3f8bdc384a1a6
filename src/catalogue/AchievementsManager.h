#pragma once
// AchievementsManager: the fifty one-time achievements - names and descriptions as shown to the
// player, and what each pays. Whether one is earned is AchievementChecks' business.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/Enums.h"
#include "catalogue/GameData.h"
#include "catalogue/RoundData.h"

namespace tb {

class AchievementsManager {
 public:
  struct Achievement {
    std::string Name;
    std::string Description;
    int32_t AchieveCount = 0;  // the goal the description names; nothing reads it
    int32_t RewardCount = 0;
    eRewardType Reward = eRewardType::Coins;
  };

  // Index = eAchievement value.
  static const std::array<Achievement, 50>& Achievements();

  // The catalogue row; nullptr for a value outside 0..49.
  static const Achievement* GetAchievement(eAchievement achievement);

  // Pays the achievement's reward into `stats`: credits to Credits and TotalCredits, coins to
  // Coins, basic or elite powerups through PowerupsManager::AwardPowerups. Does not record the
  // award.
  static void PayReward(eAchievement achievement, GameData::GameStats& stats);
  // The settlement's step for one achievement: when it is not awarded yet and its check holds,
  // records it (with the current date) and pays its reward, and returns true.
  static bool TryAward(eAchievement achievement, GameData::GameStats& stats,
                       const RoundData& round);
  // The collection-set achievements whose set is complete and that are not awarded yet: records
  // and pays each, and returns them in catalogue order. For items gained outside a round (the
  // collection screen's shop, friend items), so a set is rewarded when it completes.
  static std::vector<eAchievement> AwardCompletedCollectionSets(GameData::GameStats& stats);
};

}  // namespace tb

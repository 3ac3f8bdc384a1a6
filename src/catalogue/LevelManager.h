#pragma once
// LevelManager: the experience curve - experience needed to leave each level, the credits paid
// on leaving it and the unlock announced on reaching it. Experience is counted within the
// current level. A level outside 1..30 is a caller's error: it is logged and the nearest level
// answers.

#include <array>
#include <cstdint>
#include <string>

#include "catalogue/GameData.h"

namespace tb {

class LevelManager {
 public:
  struct LevelInfo {
    int32_t Level = 1;
    int32_t XP = 0;      // experience needed to advance from this level to the next
    int32_t Credit = 0;  // credits paid on advancing from this level
    std::string Unlock;  // announced on reaching this level; empty when nothing is
  };

  static constexpr int32_t MaxLevel = 30;

  // The curve, index = level - 1.
  static const std::array<LevelInfo, MaxLevel>& Levels();

  static int32_t GetXPToNextLevel(int32_t level);
  static int32_t GetCreditRewards(int32_t level);
  static const std::string& GetUnlock(int32_t level);
  // True when the player's current XP reaches the requirement of `level`.
  static bool CanLevelUnlock(int32_t level, const GameData::GameStats& stats);
};

}  // namespace tb

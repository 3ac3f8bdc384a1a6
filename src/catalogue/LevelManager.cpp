/*
 * Answers level questions from one constant table, built on first use and indexed by level minus
 * one. The getters and the unlock test all go through the same row lookup, which logs a level
 * outside the table and answers with the nearest row, so a reference into the table comes back for
 * any argument.
 */
#include "catalogue/LevelManager.h"

#include <string>

#include "engine/Log.h"

namespace tb {
namespace {

// Clamping comes before the subtraction, so the index stays in 0..29: level 0 is logged and reads
// index 0, level 31 is logged and reads index 29.
const LevelManager::LevelInfo& Row(int32_t level) {
  if (level < 1 || level > LevelManager::MaxLevel) {
    engine::Log::Error("Unknown level " + std::to_string(level));
    level = level < 1 ? 1 : LevelManager::MaxLevel;
  }
  return LevelManager::Levels()[static_cast<std::size_t>(level - 1)];
}

}  // namespace

const std::array<LevelManager::LevelInfo, LevelManager::MaxLevel>& LevelManager::Levels() {
  // The unlock texts are announcements only; rooms and card counts unlock by their own tables,
  // which do not always agree with them.
  static const std::array<LevelInfo, MaxLevel> levels = {{
      {1, 10, 3, ""},
      {2, 200, 3, "Avalanche Club"},
      {3, 700, 3, "Pharaohs Tomb"},
      {4, 2200, 3, "4 Card Play"},
      {5, 3700, 3, "Knights of the Round"},
      {6, 4600, 4, ""},
      {7, 5800, 4, "5 Card Play"},
      {8, 7100, 4, ""},
      {9, 8500, 4, "Carnival Capers"},
      {10, 10000, 4, "Lost Temple"},
      {11, 11600, 5, "6 Card Play"},
      {12, 13300, 5, "The Amazon"},
      {13, 15100, 5, "7 Card Play"},
      {14, 17000, 5, "Space Casino B1"},
      {15, 19000, 5, "Kitteh Katz"},
      {16, 21100, 6, "8 Card Play"},
      {17, 23300, 6, "Flybar Casino"},
      {18, 25600, 6, ""},
      {19, 28000, 6, "Pacifica Deep"},
      {20, 30500, 6, "Jewel Mine"},
      {21, 33100, 8, "9 Card Play"},
      {22, 35800, 8, ""},
      {23, 38600, 8, "10 Card Play"},
      {24, 41500, 8, ""},
      {25, 44500, 8, ""},
      {26, 47600, 10, ""},
      {27, 50800, 10, ""},
      {28, 54100, 10, ""},
      {29, 57500, 10, ""},
      {30, 61000, 10, ""},
  }};
  return levels;
}

int32_t LevelManager::GetXPToNextLevel(int32_t level) { return Row(level).XP; }

int32_t LevelManager::GetCreditRewards(int32_t level) { return Row(level).Credit; }

// The reference points into the static table, so it stays valid until the program ends.
const std::string& LevelManager::GetUnlock(int32_t level) { return Row(level).Unlock; }

// Looks at stats.XP alone, not at stats.Level: for level 2 an XP of 200 passes and 199 does not.
bool LevelManager::CanLevelUnlock(int32_t level, const GameData::GameStats& stats) {
  return stats.XP >= Row(level).XP;
}

}  // namespace tb

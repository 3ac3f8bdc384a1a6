/*
 * Checks the level curve and the card limits against the golden fixtures and against values
 * written out here. The curve is a table with one row per level, read both by index and through
 * lookups that take the level. The card limits use a list of unlock levels in two directions: from
 * a player's level to the cards allowed, and from a card count to the level that grants the next.
 * Each test that needs a player fills in just the Level or XP of a fresh GameStats.
 */
#include <gtest/gtest.h>

#include "catalogue/CardCountManager.h"
#include "catalogue/LevelManager.h"
#include "engine/Log.h"
#include "test_golden.h"

namespace tb {
namespace {

TEST(LevelManager, CurveRowsAreInLevelOrderAndGrow) {
  const auto& levels = LevelManager::Levels();
  ASSERT_EQ(levels.size(), 30u);
  for (size_t i = 0; i < levels.size(); ++i) {
    // Levels count from 1 and the table from 0, so level 30 is at index 29.
    EXPECT_EQ(levels[i].Level, static_cast<int32_t>(i + 1));
    if (i > 0) {
      // XP must rise strictly, while credits on the next line may repeat: levels 1 and 2 both give
      // 3.
      EXPECT_GT(levels[i].XP, levels[i - 1].XP) << i;
      EXPECT_GE(levels[i].Credit, levels[i - 1].Credit) << i;
    }
  }
}

TEST(LevelManager, CurveMatchesTheGoldenCopy) {
  const auto& golden = test::Golden("levels.json");
  EXPECT_EQ(LevelManager::MaxLevel, golden["MaxLevel"].get<int32_t>());
  const auto& rows = golden["Levels"];
  ASSERT_EQ(LevelManager::Levels().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& g = rows[i];
    const int32_t level = g["Level"].get<int32_t>();
    SCOPED_TRACE(level);
    const LevelManager::LevelInfo& row = LevelManager::Levels()[i];
    EXPECT_EQ(row.Level, level);
    EXPECT_EQ(row.XP, g["XP"].get<int32_t>());
    EXPECT_EQ(row.Credit, g["Credit"].get<int32_t>());
    EXPECT_EQ(row.Unlock, g["Unlock"].get<std::string>());
    // Repeats the row checks through the lookups by level, so a shifted index in them is caught
    // even when the table is right.
    EXPECT_EQ(LevelManager::GetXPToNextLevel(level), g["XP"].get<int32_t>());
    EXPECT_EQ(LevelManager::GetCreditRewards(level), g["Credit"].get<int32_t>());
    EXPECT_EQ(LevelManager::GetUnlock(level), g["Unlock"].get<std::string>());
  }
}

TEST(CardCountManager, UnlockLevelsMatchTheGoldenCopy) {
  const auto golden = test::Golden("card_counts.json")["UnlockLevels"].get<std::vector<int32_t>>();
  EXPECT_EQ(CardCountManager::UnlockLevels(), golden);
  for (size_t k = 0; k < golden.size(); ++k) {
    // The list starts at three cards, so index k answers for k + 3: index 0 is the level at which
    // a player with 3 cards gets the fourth.
    EXPECT_EQ(CardCountManager::GetUnlockLevel(static_cast<int32_t>(k) + 3), golden[k]) << k;
  }
}

TEST(LevelManager, SpotChecks) {
  struct Case {
    int32_t level, xp, credit;
    const char* unlock;
  };
  const Case cases[] = {
      {1, 10, 3, ""},
      {2, 200, 3, "Avalanche Club"},
      {5, 3700, 3, "Knights of the Round"},
      {6, 4600, 4, ""},
      {16, 21100, 6, "8 Card Play"},
      {21, 33100, 8, "9 Card Play"},
      {23, 38600, 8, "10 Card Play"},
      {26, 47600, 10, ""},
      {30, 61000, 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(LevelManager::GetXPToNextLevel(c.level), c.xp);
    EXPECT_EQ(LevelManager::GetCreditRewards(c.level), c.credit);
    EXPECT_EQ(LevelManager::GetUnlock(c.level), c.unlock);
  }
}

TEST(LevelManager, CanLevelUnlockAtTheRequirementExactly) {
  GameData::GameStats stats;
  // One below the 10 XP of level 1; reaching the number exactly is enough, so the comparison must
  // include equality.
  stats.XP = 9;
  EXPECT_FALSE(LevelManager::CanLevelUnlock(1, stats));
  stats.XP = 10;
  EXPECT_TRUE(LevelManager::CanLevelUnlock(1, stats));
  stats.XP = 60999;
  EXPECT_FALSE(LevelManager::CanLevelUnlock(30, stats));
  stats.XP = 61000;
  EXPECT_TRUE(LevelManager::CanLevelUnlock(30, stats));
}

TEST(LevelManager, LevelsOutsideTheCurveAreLoggedAndClamped) {
  engine::ScopedLogCapture log;
  // Below the curve the first row answers and above it the last, so a caller gets a usable number
  // for a bad level.
  EXPECT_EQ(LevelManager::GetXPToNextLevel(0), 10);
  EXPECT_EQ(LevelManager::GetXPToNextLevel(31), 61000);
  EXPECT_TRUE(log.Contains("Unknown level 31"));
}

TEST(CardCountManager, MaxCardsByLevel) {
  // Levels 1-3: 3 cards, 4-6: 4, 7-10: 5, 11-12: 6, 13-16: 7, 17-22: 8, 23-28: 9, 29-30: 10.
  const int32_t expected[31] = {3, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 7,  7, 7,
                                7, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 9, 10, 10};
  // Starts at 0, which is not a level of the curve but must still allow the base of 3 cards. The
  // expected array is indexed by level, hence its 31 entries.
  for (int32_t level = 0; level <= 30; ++level) {
    GameData::GameStats stats;
    stats.Level = level;
    EXPECT_EQ(CardCountManager::GetMaxUnlockedCards(stats), expected[level]) << level;
  }
}

TEST(CardCountManager, UnlockLevelOfTheNextCard) {
  EXPECT_EQ(CardCountManager::GetUnlockLevel(3), 4);
  EXPECT_EQ(CardCountManager::GetUnlockLevel(7), 17);
  EXPECT_EQ(CardCountManager::GetUnlockLevel(9), 29);
  // Counts below the base of three have no unlock level, and -1 says so; callers must test for it
  // before using the result as a level.
  EXPECT_EQ(CardCountManager::GetUnlockLevel(2), -1);
  EXPECT_EQ(CardCountManager::GetUnlockLevel(-5), -1);
  // There is no eleventh card.
  EXPECT_EQ(CardCountManager::GetUnlockLevel(10), -1);
  // A player allowed n cards at level GetUnlockLevel(n) is allowed n + 1.
  for (int32_t cards = 3; cards <= 9; ++cards) {
    GameData::GameStats stats;
    // Ties the two lookups together at the exact boundary. For 7 cards the unlock level is 17:
    // level 17 allows 8, and level 16, tried next, still allows 7.
    stats.Level = CardCountManager::GetUnlockLevel(cards);
    EXPECT_EQ(CardCountManager::GetMaxUnlockedCards(stats), cards + 1);
    stats.Level -= 1;
    EXPECT_EQ(CardCountManager::GetMaxUnlockedCards(stats), cards);
  }
}

}  // namespace
}  // namespace tb

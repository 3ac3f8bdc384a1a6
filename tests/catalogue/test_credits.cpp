/*
 * Checks two sources of credits: the bonus that depends on the player's level and the blackout
 * rewards that depend on the room. The tables are first compared with golden copies, then the
 * lookups are run against cases written by hand. A level takes the bonus of the highest step it
 * has reached, or -1 below the first step. A blackout reward is the room's amount times the count,
 * or 0 for a room without a row.
 */
#include <gtest/gtest.h>

#include <set>

#include "catalogue/BingoRewardManager.h"
#include "catalogue/CurrencyManager.h"
#include "test_golden.h"

namespace tb {
namespace {

TEST(CurrencyManager, TableMatchesTheGoldenCopy) {
  const auto& golden = test::Golden("credit_bonuses.json")["CreditBonuses"];
  const auto& rows = CurrencyManager::CreditBonuses();
  ASSERT_EQ(rows.size(), golden.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].StartLevel, golden[i]["StartLevel"].get<int32_t>());
    EXPECT_EQ(rows[i].Credits, golden[i]["Credits"].get<int32_t>());
    // A row's own start level answers with its bonus.
    EXPECT_EQ(CurrencyManager::GetCreditBonus(golden[i]["StartLevel"].get<int32_t>()),
              golden[i]["Credits"].get<int32_t>());
  }
}

TEST(BingoRewardManager, TablesMatchTheGoldenCopy) {
  const auto& golden = test::Golden("blackout_rewards.json");
  // Binds a golden list's name to its rows and its lookup function, so that one loop covers the
  // three kinds.
  struct Table {
    const char* name;
    const std::vector<BingoRewardManager::BingoReward>& rows;
    int32_t (*reward)(eRoom, int32_t);
  };
  const Table tables[] = {
      {"BlackoutRewards", BingoRewardManager::BlackoutRewards(),
       BingoRewardManager::GetBlackoutReward},
      {"MegaBlackoutRewards", BingoRewardManager::MegaBlackoutRewards(),
       BingoRewardManager::GetMegaBlackoutReward},
      {"UltraBlackoutRewards", BingoRewardManager::UltraBlackoutRewards(),
       BingoRewardManager::GetUltraBlackoutReward},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    const auto& rows = golden[t.name];
    ASSERT_EQ(t.rows.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto room = static_cast<eRoom>(rows[i]["Room"].get<int>());
      const int32_t credits = rows[i]["Credits"].get<int32_t>();
      EXPECT_EQ(t.rows[i].Room, room) << i;
      EXPECT_EQ(t.rows[i].Credits, credits) << i;
      // A count above 1 shows that the amount is multiplied; with 1, a lookup that ignored the
      // count would pass.
      EXPECT_EQ(t.reward(room, 7), 7 * credits) << i;
    }
  }
}

TEST(CurrencyManager, CreditBonusByLevel) {
  struct Case {
    int32_t level, credits;
  };
  // Takes levels on both sides of a step: 4 still gives 6 credits and 5 gives 8. Levels between
  // steps keep the lower step's bonus, so 19 gives the same 10 as level 10.
  const Case cases[] = {{-3, -1}, {0, -1},  {1, 6},   {4, 6},   {5, 8},   {9, 8},   {10, 10},
                        {19, 10}, {20, 12}, {29, 12}, {30, 14}, {39, 14}, {40, 16}, {95, 26}};
  for (const Case& c : cases) {
    EXPECT_EQ(CurrencyManager::GetCreditBonus(c.level), c.credits) << c.level;
  }
  GameData::GameStats stats;
  stats.Level = 12;
  EXPECT_EQ(CurrencyManager::GetCreditBonus(stats), 10);
}

TEST(CurrencyManager, BonusIncreasesOnlyAtTheSteps) {
  std::set<int32_t> steps;
  // Compares each level with the next and notes the one before a change, so a step at 5 appears as
  // 4. The last pair is 29 and 30, which brings in the step at 30.
  for (int32_t from = 1; from < 30; ++from) {
    if (CurrencyManager::GetCreditBonus(from) != CurrencyManager::GetCreditBonus(from + 1)) {
      steps.insert(from);
    }
  }
  EXPECT_EQ(steps, (std::set<int32_t>{4, 9, 19, 29}));
}

// In these rows mega pays 10 times and ultra 20 times the plain blackout amount. WaterGarden,
// BuccaneersBay and MaxRooms pay nothing. Three mega blackouts in HighNoonShowdown give 3 * 30 =
// 90.
TEST(BingoRewardManager, RewardsByRoomAndKind) {
  struct Case {
    eRoom room;
    int32_t blackout, mega, ultra;  // per unit
  };
  const Case cases[] = {
      {eRoom::SunnyDay, 1, 10, 20},
      {eRoom::AvalanceClub, 1, 10, 20},
      {eRoom::PharaohsTomb, 2, 20, 40},
      {eRoom::Olympus, 2, 20, 40},
      {eRoom::KnightsOfTheRound, 2, 20, 40},
      {eRoom::WaterGarden, 0, 0, 0},
      {eRoom::BuccaneersBay, 0, 0, 0},
      {eRoom::CarnivalCapers, 3, 30, 60},
      {eRoom::LostTemple, 3, 30, 60},
      {eRoom::HighNoonShowdown, 3, 30, 60},
      {eRoom::TheAmazon, 4, 40, 80},
      {eRoom::SpaceCasinoB1, 4, 40, 80},
      {eRoom::KittehKatz, 4, 40, 80},
      {eRoom::FlybarCasino, 5, 50, 100},
      {eRoom::PacificaDeep, 5, 50, 100},
      {eRoom::JewelMine, 5, 50, 100},
      {eRoom::MaxRooms, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToInt(c.room));
    for (int32_t count : {0, 1, 3}) {
      EXPECT_EQ(BingoRewardManager::GetBlackoutReward(c.room, count), c.blackout * count);
      EXPECT_EQ(BingoRewardManager::GetMegaBlackoutReward(c.room, count), c.mega * count);
      EXPECT_EQ(BingoRewardManager::GetUltraBlackoutReward(c.room, count), c.ultra * count);
    }
  }
  EXPECT_EQ(BingoRewardManager::GetBlackoutReward(eRoom::SunnyDay, 2), 2);
  EXPECT_EQ(BingoRewardManager::GetUltraBlackoutReward(eRoom::JewelMine, 1), 100);
  EXPECT_EQ(BingoRewardManager::GetMegaBlackoutReward(eRoom::HighNoonShowdown, 3), 90);
}

TEST(BingoRewardManager, TablesListTheSameFourteenRooms) {
  const auto& blackout = BingoRewardManager::BlackoutRewards();
  const auto& mega = BingoRewardManager::MegaBlackoutRewards();
  const auto& ultra = BingoRewardManager::UltraBlackoutRewards();
  ASSERT_EQ(blackout.size(), 14u);
  ASSERT_EQ(mega.size(), 14u);
  ASSERT_EQ(ultra.size(), 14u);
  // Same rooms at the same positions, so a row index means the same room in each of the three
  // tables.
  for (size_t i = 0; i < blackout.size(); ++i) {
    EXPECT_EQ(mega[i].Room, blackout[i].Room);
    EXPECT_EQ(ultra[i].Room, blackout[i].Room);
  }
}

}  // namespace
}  // namespace tb

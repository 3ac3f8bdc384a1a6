/*
 * Checks the room table and the functions that read it: costs, payouts, round lengths, stage
 * names, unlocking by level and random drops. The table is compared field by field with a golden
 * JSON copy, and a few rows are also written out by hand, so a mistake in the golden file would
 * not pass unnoticed for them. Unlocking is tested through records that differ only in level.
 * Random results are gathered as sets of distinct values under a fixed seed. Arguments outside the
 * table are expected to give an answer from within it and a log line.
 */
#include <gtest/gtest.h>

#include <set>

#include "catalogue/PowerupsManager.h"
#include "catalogue/RoomsManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "test_golden.h"

namespace tb {
namespace {

// Fields other than the level keep their defaults, so the unlock tests depend on the level alone.
GameData::GameStats StatsAtLevel(int32_t level) {
  GameData::GameStats stats;
  stats.Level = level;
  return stats;
}

// The cast does no range check, which lets the tests pass numbers such as -1 that name no room.
eRoom RoomNumbered(int value) { return static_cast<eRoom>(value); }

TEST(RoomsManager, TableRowsAreInRoomOrderWithEqualXPAndMultiplier) {
  ASSERT_EQ(RoomsManager::GetMaxRooms(), 16);
  // Starting from 0 requires the first room to unlock at level 1 or later. Levels must rise
  // strictly, so the unlocked rooms are always an unbroken run from room 0.
  int32_t previousUnlock = 0;
  for (int r = 0; r < 16; ++r) {
    SCOPED_TRACE(r);
    const RoomsManager::RoomInfo& info = RoomsManager::GetRoom(RoomNumbered(r));
    EXPECT_EQ(info.XP, info.CoinMultiplier);
    EXPECT_GT(info.UnlockLevel, previousUnlock);
    previousUnlock = info.UnlockLevel;
  }
}

// Every field of every row, and the lookups that read them, against the table as written.
TEST(RoomsManager, TablesMatchTheGoldenCopy) {
  const auto& golden = test::Golden("rooms.json")["Rooms"];
  // Both sizes are asserted first because the loop indexes the two tables with positions taken
  // from the golden list.
  ASSERT_EQ(RoomsManager::Rooms().size(), golden.size());
  ASSERT_EQ(RoomsManager::RoomPrefabsNames().size(), golden.size());
  for (size_t i = 0; i < golden.size(); ++i) {
    const auto& g = golden[i];
    SCOPED_TRACE(g["Name"].get<std::string>());
    const RoomsManager::RoomInfo& row = RoomsManager::Rooms()[i];
    // The room comes from the golden RoomID, not from `i`, so a row in the wrong place fails the
    // RoomID comparison.
    const eRoom room = RoomNumbered(g["RoomID"].get<int>());
    EXPECT_EQ(row.RoomID, room);
    EXPECT_EQ(row.Name, g["Name"].get<std::string>());
    EXPECT_EQ(row.UnlockLevel, g["UnlockLevel"].get<int32_t>());
    EXPECT_EQ(row.CardCost, g["CardCost"].get<int32_t>());
    EXPECT_EQ(row.XP, g["XP"].get<int32_t>());
    EXPECT_EQ(row.CoinMultiplier, g["CoinMultiplier"].get<int32_t>());
    EXPECT_EQ(row.CoinsForBingo, g["CoinsForBingo"].get<int32_t>());
    EXPECT_FLOAT_EQ(row.Payout, g["Payout"].get<float>());
    EXPECT_EQ(std::vector<int32_t>(row.CoinSquareValues.begin(), row.CoinSquareValues.end()),
              g["CoinSquareValues"].get<std::vector<int32_t>>());
    EXPECT_EQ(std::vector<int32_t>(row.RoundLengths.begin(), row.RoundLengths.end()),
              g["RoundLengths"].get<std::vector<int32_t>>());
    const auto coins = g["CoinSquareDropFrequency"].get<std::vector<float>>();
    const auto chests = g["ChestSquareDropFrequency"].get<std::vector<float>>();
    EXPECT_EQ(row.CoinSquareDropFrequency, std::make_pair(coins[0], coins[1]));
    EXPECT_EQ(row.ChestSquareDropFrequency, std::make_pair(chests[0], chests[1]));
    // A JSON null means that the room has no stage name, which is different from an empty string.
    const std::optional<std::string> stage =
        g["StageAssetName"].is_null() ? std::nullopt
                                      : std::optional(g["StageAssetName"].get<std::string>());
    EXPECT_EQ(RoomsManager::RoomPrefabsNames()[i], stage);

    // The lookups answer from the same row.
    EXPECT_EQ(RoomsManager::GetRoomPrefabName(room), stage);
    EXPECT_EQ(RoomsManager::GetCardCostForRoom(room), g["CardCost"].get<int32_t>());
    EXPECT_FLOAT_EQ(RoomsManager::GetPayoutForRoom(room), g["Payout"].get<float>());
    EXPECT_EQ(RoomsManager::GetRoomUnlockLevel(room), g["UnlockLevel"].get<int32_t>());
    EXPECT_EQ(RoomsManager::GetCoinRoomMultipliers(room), g["CoinMultiplier"].get<int32_t>());
    EXPECT_EQ(RoomsManager::GetCoinForBingoInRoom(room), g["CoinsForBingo"].get<int32_t>());
    EXPECT_EQ(RoomsManager::GetXPForRoom(room), g["XP"].get<int32_t>());
    // Round lengths are stored for 3 to 10 cards, so the column is the card count minus 3: 3 cards
    // read column 0 and 10 cards column 7.
    for (int32_t cards = 3; cards <= 10; ++cards) {
      EXPECT_EQ(RoomsManager::GetRoundLength(room, cards),
                g["RoundLengths"][static_cast<size_t>(cards - 3)].get<int32_t>())
          << cards;
    }
  }
  EXPECT_EQ(RoomsManager::GetMaxRooms(), static_cast<int32_t>(golden.size()));
}

TEST(RoomsManager, RowSpotChecks) {
  struct Case {
    eRoom room;
    const char* name;
    int32_t unlock, cost, xp, coinsForBingo;
    float payout;
  };
  const Case cases[] = {
      {eRoom::SunnyDay, "Sunny Day", 1, 1, 1, 5, 1.0f},
      {eRoom::AvalanceClub, "Avalance Club", 2, 1, 1, 5, 1.5f},
      {eRoom::BuccaneersBay, "Buccaneer's Bay", 7, 2, 2, 10, 2.5f},
      {eRoom::CarnivalCapers, "Carnival Capers", 9, 2, 2, 15, 2.5f},
      {eRoom::SpaceCasinoB1, "Space Casino B1", 14, 5, 3, 30, 3.5f},
      {eRoom::JewelMine, "Jewel Mine", 20, 9, 5, 45, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RoomsManager::GetRoom(c.room).Name, c.name);
    EXPECT_EQ(RoomsManager::GetRoomUnlockLevel(c.room), c.unlock);
    EXPECT_EQ(RoomsManager::GetCardCostForRoom(c.room), c.cost);
    EXPECT_EQ(RoomsManager::GetXPForRoom(c.room), c.xp);
    // There is no separate multiplier in Case, since each row has an XP equal to its
    // CoinMultiplier.
    EXPECT_EQ(RoomsManager::GetCoinRoomMultipliers(c.room), c.xp);
    EXPECT_EQ(RoomsManager::GetCoinForBingoInRoom(c.room), c.coinsForBingo);
    EXPECT_FLOAT_EQ(RoomsManager::GetPayoutForRoom(c.room), c.payout);
  }
}

TEST(RoomsManager, RoundLengths) {
  struct Case {
    eRoom room;
    int32_t cards, seconds;
  };
  // The cases include both end columns, 3 and 10 cards, where an offset that is off by one would
  // show first.
  const Case cases[] = {
      {eRoom::SunnyDay, 3, 260},         {eRoom::SunnyDay, 10, 435},
      {eRoom::AvalanceClub, 6, 300},     {eRoom::PharaohsTomb, 4, 235},
      {eRoom::Olympus, 5, 235},          {eRoom::KnightsOfTheRound, 5, 250},
      {eRoom::CarnivalCapers, 3, 205},   {eRoom::LostTemple, 10, 310},
      {eRoom::HighNoonShowdown, 7, 240}, {eRoom::KittehKatz, 3, 160},
      {eRoom::FlybarCasino, 10, 265},    {eRoom::JewelMine, 10, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.room)) + " " + std::to_string(c.cards));
    EXPECT_EQ(RoomsManager::GetRoundLength(c.room, c.cards), c.seconds);
  }
}

TEST(RoomsManager, StageAssetNamesOnlyForBundledStages) {
  EXPECT_FALSE(RoomsManager::GetRoomPrefabName(eRoom::SunnyDay).has_value());
  EXPECT_FALSE(RoomsManager::GetRoomPrefabName(eRoom::KnightsOfTheRound).has_value());
  // The lookup returns an optional, and an empty one never equals a string, so this also checks
  // that a name is present.
  EXPECT_EQ(RoomsManager::GetRoomPrefabName(eRoom::Olympus), "03b_bgstage_full");
  EXPECT_EQ(RoomsManager::GetRoomPrefabName(eRoom::WaterGarden), "04B_WaterGarder_BGStage_Full");
  EXPECT_EQ(RoomsManager::GetRoomPrefabName(eRoom::JewelMine), "12_bgstage_full");
  std::set<int> bundled;
  for (int r = 0; r < 16; ++r) {
    if (RoomsManager::GetRoomPrefabName(RoomNumbered(r))) bundled.insert(r);
  }
  // Rooms 0, 1, 2, 4, 7 and 8 have no stage name, so code using the lookup must handle an empty
  // result.
  EXPECT_EQ(bundled, (std::set<int>{3, 5, 6, 9, 10, 11, 12, 13, 14, 15}));
}

TEST(RoomsManager, UnlockedRoomsFollowTheLevel) {
  struct Case {
    int32_t level, count;
    eRoom last;
  };
  // The levels lie on both sides of an unlock: Carnival Capers opens at 9, so level 8 still ends
  // at Buccaneer's Bay with 7 rooms. Level 30 is past the last unlock at 20 and stays at 16.
  const Case cases[] = {
      {1, 1, eRoom::SunnyDay},       {2, 2, eRoom::AvalanceClub}, {8, 7, eRoom::BuccaneersBay},
      {9, 8, eRoom::CarnivalCapers}, {13, 11, eRoom::TheAmazon},  {19, 15, eRoom::PacificaDeep},
      {20, 16, eRoom::JewelMine},    {30, 16, eRoom::JewelMine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const GameData::GameStats stats = StatsAtLevel(c.level);
    EXPECT_EQ(RoomsManager::GetUnlockedRoomCount(stats), c.count);
    EXPECT_EQ(RoomsManager::GetLastUnlockedRoom(stats), c.last);
    const std::vector<eRoom> rooms = RoomsManager::GetUnlockedRooms(stats);
    for (int r = 0; r < 16; ++r) {
      // Room `r` counts as listed only if it stands at position `r`, so this checks the order of
      // GetUnlockedRooms as well as its agreement with IsRoomUnlocked.
      const bool listed =
          r < static_cast<int>(rooms.size()) && rooms[static_cast<size_t>(r)] == RoomNumbered(r);
      EXPECT_EQ(RoomsManager::IsRoomUnlocked(RoomNumbered(r), stats), listed) << r;
    }
  }
}

TEST(RoomsManager, NoRoomBelowLevelOneIsLoggedNotACrash) {
  engine::ScopedLogCapture log;
  const GameData::GameStats stats = StatsAtLevel(0);
  EXPECT_EQ(RoomsManager::GetUnlockedRoomCount(stats), 0);
  // SunnyDay is a fallback here, not an unlocked room; a caller that must know the difference has
  // to look at the count, which is 0.
  EXPECT_EQ(RoomsManager::GetLastUnlockedRoom(stats), eRoom::SunnyDay);
  EXPECT_TRUE(log.Contains("No room is unlocked"));
}

TEST(RoomsManager, OutOfRangeArgumentsAreLoggedAndAnswerWithinTheTable) {
  engine::ScopedLogCapture log;
  EXPECT_EQ(RoomsManager::GetRoom(eRoom::MaxRooms).RoomID, eRoom::SunnyDay);
  EXPECT_EQ(RoomsManager::GetRoom(RoomNumbered(-1)).RoomID, eRoom::SunnyDay);
  EXPECT_TRUE(log.Contains("Unknown room 16"));
  // Clearing the log makes sure that the last check sees only what the round length calls wrote.
  log.Clear();
  // Card counts are held to the nearest column: 2 answers as 3 cards (260) and 11 as 10 cards
  // (435).
  EXPECT_EQ(RoomsManager::GetRoundLength(eRoom::SunnyDay, 2), 260);
  EXPECT_EQ(RoomsManager::GetRoundLength(eRoom::SunnyDay, 11), 435);
  EXPECT_TRUE(log.Contains("No round length for 2 cards"));
}

// Draws `n` values of `draw` with a fixed seed and returns the distinct results.
template <typename F>
std::set<int32_t> Draws(F draw, int n = 2000) {
  // Seeding on each call makes the result independent of the draws and tests that ran before.
  engine::Random::InitState(1234);
  std::set<int32_t> seen;
  for (int i = 0; i < n; ++i) seen.insert(draw());
  return seen;
}

// Comparing whole sets checks both directions: no value outside the range turns up, and both ends
// do. For Jewel Mine an upper end left out would give {2, 3} instead of {2, 3, 4}.
TEST(RoomsManager, DropCountsCoverTheInclusiveRange) {
  struct Case {
    eRoom room;
    std::set<int32_t> coins, chests;
  };
  const Case cases[] = {
      {eRoom::SunnyDay, {1, 2}, {0, 1}},        {eRoom::Olympus, {1, 2}, {1, 2}},
      {eRoom::TheAmazon, {1, 2, 3}, {1, 2, 3}}, {eRoom::PacificaDeep, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {eRoom::JewelMine, {2, 3, 4}, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToString(c.room));
    EXPECT_EQ(Draws([&] { return RoomsManager::GetCoinsDropPerCardInRoom(c.room); }), c.coins);
    EXPECT_EQ(Draws([&] { return RoomsManager::GetChestsDropPerCardInRoom(c.room); }), c.chests);
  }
}

TEST(RoomsManager, CoinSquareValuesIncludeTheRoomMultiplier) {
  // The expected sets are the amounts as returned, so five distinct values must turn up for each
  // room and nothing else may.
  EXPECT_EQ(Draws([] { return PowerupsManager::GetCoinValues(eRoom::JewelMine); }),
            (std::set<int32_t>{350, 400, 450, 500, 550}));
  EXPECT_EQ(Draws([] { return PowerupsManager::GetCoinValues(eRoom::SunnyDay); }),
            (std::set<int32_t>{4, 8, 12, 16, 19}));
  EXPECT_EQ(Draws([] { return PowerupsManager::GetCoinValues(eRoom::LostTemple); }),
            (std::set<int32_t>{42, 60, 78, 96, 126}));
  // Without a game root the first room is used.
  EXPECT_EQ(Draws([] { return PowerupsManager::GetCoinValues(std::nullopt); }),
            (std::set<int32_t>{4, 8, 12, 16, 19}));
  // With no room, the XP is 1, the same as Sunny Day's, in line with the coin values above.
  EXPECT_EQ(PowerupsManager::GetXPValue(std::nullopt), 1);
  EXPECT_EQ(PowerupsManager::GetXPValue(eRoom::KittehKatz), 4);
}

}  // namespace
}  // namespace tb

/*
 * Checks the weighted tables that decide what a chest pays in each room, the draw over them, and
 * the functions that combine many draws. The golden copy's lines go through GoldenSelect, a plain
 * version of the draw, and its answers are compared with SelectAward and SelectPowerup for the
 * values 0 to 100. The random functions are tied to that selection by seeding the generator,
 * noting its values, and seeding it again the same way. A draw has 101 possible values while most
 * tables add up to 100, so the first line wins one value more than its chance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "catalogue/ChestRewardsManager.h"
#include "engine/Random.h"
#include "test_golden.h"

namespace tb {
namespace {

using CRM = ChestRewardsManager;
using T = eRewardType;

eRoom Room(int value) { return static_cast<eRoom>(value); }

// A room's award lines as the golden copy lists them.
std::vector<CRM::ChestItem> GoldenAwards(int room) {
  std::vector<CRM::ChestItem> lines;
  // Keeps the order of the golden file. The draw goes by running sum, so moving a line would
  // change which values select it.
  for (const auto& l :
       test::Golden("chests.json")["AwardsData"][static_cast<size_t>(room)]["Awards"]) {
    lines.push_back({static_cast<T>(l["Type"].get<int>()), l["Count"].get<int32_t>(),
                     l["Chance"].get<int32_t>()});
  }
  return lines;
}

// Powerup lines carry no count, because one draw gives one powerup.
std::vector<CRM::PowerupChestItem> GoldenPowerups(int room) {
  std::vector<CRM::PowerupChestItem> lines;
  for (const auto& l :
       test::Golden("chests.json")["PowerupsAwardsData"][static_cast<size_t>(room)]["Powerups"]) {
    lines.push_back({static_cast<ePowerup>(l["Powerup"].get<int>()), l["Chance"].get<int32_t>()});
  }
  return lines;
}

// The weighted draw written out: the first line whose running sum reaches r.
template <typename Line>
std::optional<Line> GoldenSelect(const std::vector<Line>& lines, int32_t r) {
  int32_t sum = 0;
  for (const Line& line : lines) {
    sum += line.Chance;
    // With chances 12 and 10, the values 0 to 12 select the first line and 13 to 22 the second.
    // Zero goes to the first line because any sum is at least 0.
    if (sum >= r) return line;
  }
  // Reached when r is above the table's total, such as 101 in a table that adds up to 100.
  return std::nullopt;
}

TEST(ChestRewardsManager, TablesMatchTheGoldenCopy) {
  const auto& golden = test::Golden("chests.json");
  // Both sizes are asserted first, since the loop uses one index for both tables and both golden
  // lists.
  ASSERT_EQ(CRM::AwardsData().size(), golden["AwardsData"].size());
  ASSERT_EQ(CRM::PowerupsAwardsData().size(), golden["PowerupsAwardsData"].size());
  for (size_t r = 0; r < golden["AwardsData"].size(); ++r) {
    SCOPED_TRACE(r);
    const int room = static_cast<int>(r);
    EXPECT_EQ(CRM::AwardsData()[r].Room, Room(golden["AwardsData"][r]["Room"].get<int>()));
    EXPECT_EQ(CRM::AwardsData()[r].Awards, GoldenAwards(room));
    EXPECT_EQ(CRM::PowerupsAwardsData()[r].Room,
              Room(golden["PowerupsAwardsData"][r]["Room"].get<int>()));
    EXPECT_EQ(CRM::PowerupsAwardsData()[r].Powerups, GoldenPowerups(room));
    // Every drawable value selects what the table as written selects.
    for (int32_t v = 0; v <= 100; ++v) {
      // Compares optionals, so if one side selects a line and the other nothing, that counts as a
      // difference too.
      EXPECT_EQ(CRM::SelectAward(Room(room), v), GoldenSelect(GoldenAwards(room), v)) << v;
      EXPECT_EQ(CRM::SelectPowerup(Room(room), v), GoldenSelect(GoldenPowerups(room), v)) << v;
    }
  }
}

// Pins each room's total, because it decides what the top of the range can reach. Rooms 0, 1, 9
// and 10 add up to 101, so the last of their running sums lies past the highest drawable value.
TEST(ChestRewardsManager, AwardTablesAreInRoomOrderWithTheirTotals) {
  const int32_t totals[16] = {101, 101, 100, 100, 100, 100, 100, 100,
                              100, 101, 101, 100, 100, 100, 100, 100};
  ASSERT_EQ(CRM::AwardsData().size(), 16u);
  for (int r = 0; r < 16; ++r) {
    const CRM::ChestAwards& entry = CRM::AwardsData()[static_cast<size_t>(r)];
    EXPECT_EQ(entry.Room, Room(r));
    int32_t sum = 0;
    bool elite = false;
    for (const CRM::ChestItem& line : entry.Awards) {
      sum += line.Chance;
      elite = elite || line.Type == T::ElitePowerUp;
    }
    EXPECT_EQ(sum, totals[r]) << r;
    // Rooms 0 to 7 list an elite line, but listing it does not mean it can be drawn. In rooms 0
    // and 1 it lies beyond value 100, as the elite test below shows.
    EXPECT_EQ(elite, r < 8) << r;
  }
}

// The rooms share the same ten powerups in the same order and differ just in weights. Since each
// table adds up to 100, the last line wins value 100 and no draw comes up empty.
TEST(ChestRewardsManager, PowerupTablesWeighTheSameTenPowerups) {
  const std::vector<ePowerup> order = {
      ePowerup::SingleDaub,  ePowerup::CoinSquare, ePowerup::TreasureChests, ePowerup::SuperStar,
      ePowerup::DaubsAway,   ePowerup::BlobDaub,   ePowerup::TimeWarp,       ePowerup::DoubleXP,
      ePowerup::DoubleCoins, ePowerup::Daub2};
  ASSERT_EQ(CRM::PowerupsAwardsData().size(), 16u);
  for (int r = 0; r < 16; ++r) {
    const CRM::PowerupChestAwards& entry = CRM::PowerupsAwardsData()[static_cast<size_t>(r)];
    EXPECT_EQ(entry.Room, Room(r));
    ASSERT_EQ(entry.Powerups.size(), order.size());
    int32_t sum = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(entry.Powerups[i].Powerup, order[i]);
      sum += entry.Powerups[i].Chance;
    }
    EXPECT_EQ(sum, 100) << r;
  }
  EXPECT_EQ(CRM::PowerupsAwardsData()[8].Powerups[4].Chance, 15);   // DaubsAway in room 8
  EXPECT_EQ(CRM::PowerupsAwardsData()[12].Powerups[1].Chance, 15);  // CoinSquare in room 12
}

TEST(ChestRewardsManager, SunnyDayDrawBoundaries) {
  // Both ends are inclusive, and each row starts one past the previous running sum: the first
  // Coins line has chance 49 - 32 = 17 and covers 33 to 49. The ninth line has no row, as its
  // running sum of 101 starts it at a value that is never drawn.
  struct Case {
    int32_t from, to;
    T type;
    int32_t count;
  };
  // Running sums 12, 22, 32, 49, 66, 78, 90, 100, 101.
  const Case cases[] = {
      {0, 12, T::PowerUp, 1}, {13, 22, T::PowerUp, 2},         {23, 32, T::Credits, 1},
      {33, 49, T::Coins, 10}, {50, 66, T::Coins, 20},          {67, 78, T::Coins, 30},
      {79, 90, T::Coins, 40}, {91, 100, T::CollectionItem, 1},
  };
  for (const Case& c : cases) {
    for (int32_t r = c.from; r <= c.to; ++r) {
      const auto line = CRM::SelectAward(eRoom::SunnyDay, r);
      ASSERT_TRUE(line.has_value()) << r;
      EXPECT_EQ(line->Type, c.type) << r;
      EXPECT_EQ(line->Count, c.count) << r;
    }
  }
}

// How many of the 101 drawable values select each line of a table.
template <typename Lines, typename Select>
std::vector<int32_t> ValuesPerLine(const Lines& lines, Select select) {
  std::vector<int32_t> hits(lines.size(), 0);
  for (int32_t r = 0; r <= CRM::DrawMax; ++r) {
    const auto selected = select(r);
    for (size_t i = 0; i < lines.size(); ++i) {
      // Matches by value, not by position, so two equal lines would both be credited to the first.
      // The caller rules that out before using the counts.
      if (selected == std::optional(lines[i])) {
        ++hits[i];
        break;
      }
    }
  }
  return hits;
}

// The first line wins its chance + 1 values, every later line its chance, cut off at 100.
template <typename Lines>
std::vector<int32_t> ExpectedValuesPerLine(const Lines& lines) {
  std::vector<int32_t> expected;
  int32_t sum = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The first line also owns value 0, while later lines start one past the sum before them.
    const int32_t low = i == 0 ? 0 : sum + 1;
    sum += lines[i].Chance;
    const int32_t high = std::min(sum, CRM::DrawMax);
    // SunnyDay's last line has low = 101 and high = min(101, 100) = 100, which gives 0 values
    // where the plain formula would still have to be guarded against an empty range.
    expected.push_back(high >= low ? high - low + 1 : 0);
  }
  return expected;
}

TEST(ChestRewardsManager, EveryLineWinsTheValuesUpToItsRunningSum) {
  for (int r = 0; r < 16; ++r) {
    SCOPED_TRACE(r);
    const auto awards = GoldenAwards(r);
    // Lines are told apart by value, so no two lines of a table may be equal.
    std::set<std::pair<T, int32_t>> distinct;
    // Leaves the chance out of the key, which is stricter than comparing whole lines: two lines
    // paying the same thing with different weights would also be refused.
    for (const auto& line : awards) distinct.insert({line.Type, line.Count});
    ASSERT_EQ(distinct.size(), awards.size());
    EXPECT_EQ(ValuesPerLine(awards, [r](int32_t v) { return CRM::SelectAward(Room(r), v); }),
              ExpectedValuesPerLine(awards));
    // Needs no such check, because the powerup tables are pinned above to ten different powerups.
    const auto powerups = GoldenPowerups(r);
    EXPECT_EQ(ValuesPerLine(powerups, [r](int32_t v) { return CRM::SelectPowerup(Room(r), v); }),
              ExpectedValuesPerLine(powerups));
  }
}

// In rooms 2 to 7 the elite line wins a single value, one in 101. Rooms 0 and 1 list it out of
// reach, and rooms from 8 up do not list it.
TEST(ChestRewardsManager, ElitePowerupOnlyAtOneHundredInRoomsTwoToSeven) {
  for (int room = 0; room < 16; ++room) {
    std::set<int32_t> eliteValues;
    for (int32_t r = 0; r <= 100; ++r) {
      // Dereferenced without a check, which relies on the totals of at least 100 pinned above:
      // values up to 100 then select a line.
      if (CRM::SelectAward(Room(room), r)->Type == T::ElitePowerUp) eliteValues.insert(r);
    }
    if (room >= 2 && room <= 7) {
      EXPECT_EQ(eliteValues, std::set<int32_t>{100}) << room;
    } else {
      EXPECT_TRUE(eliteValues.empty()) << room;
    }
  }
}

TEST(ChestRewardsManager, JewelMineChestsAlwaysPayWell) {
  for (int32_t r = 0; r <= 100; ++r) {
    const auto line = CRM::SelectAward(eRoom::JewelMine, r);
    ASSERT_TRUE(line.has_value());
    switch (line->Type) {
      case T::PowerUp:
        EXPECT_GE(line->Count, 3);
        break;
      case T::Credits:
        EXPECT_GE(line->Count, 2);
        break;
      case T::Coins:
        EXPECT_GE(line->Count, 100);
        break;
      case T::CollectionItem:
        EXPECT_EQ(line->Count, 1);
        break;
      // Records a failure without leaving the loop, so each offending value is reported.
      case T::ElitePowerUp:
        ADD_FAILURE() << r;
        break;
    }
  }
}

TEST(ChestRewardsManager, SelectionOutsideTheTables) {
  EXPECT_FALSE(CRM::SelectAward(eRoom::MaxRooms, 0).has_value());
  EXPECT_FALSE(CRM::SelectPowerup(eRoom::MaxRooms, 0).has_value());
  // Only a table adding up to more than 100 reaches 101.
  EXPECT_EQ(CRM::SelectAward(eRoom::SunnyDay, 101)->Type, T::ElitePowerUp);
  // This room's table adds up to exactly 100, so 101 finds nothing, where SunnyDay's total of 101
  // still gives a line.
  EXPECT_FALSE(CRM::SelectAward(eRoom::PharaohsTomb, 101).has_value());
  // Daub2 wins 95 to 100, a chance of 6 at the end of the table. SingleDaub wins 0 to 15, which is
  // 16 values from a chance of 15.
  EXPECT_EQ(CRM::SelectPowerup(eRoom::SunnyDay, 100)->Powerup, ePowerup::Daub2);
  EXPECT_EQ(CRM::SelectPowerup(eRoom::SunnyDay, 95)->Powerup, ePowerup::Daub2);
  EXPECT_EQ(CRM::SelectPowerup(eRoom::SunnyDay, 94)->Powerup, ePowerup::DoubleCoins);
  EXPECT_EQ(CRM::SelectPowerup(eRoom::SunnyDay, 15)->Powerup, ePowerup::SingleDaub);
  EXPECT_EQ(CRM::SelectPowerup(eRoom::SunnyDay, 16)->Powerup, ePowerup::CoinSquare);
}

TEST(ChestRewardsManager, RandomDrawsUseZeroToOneHundredInclusive) {
  for (uint64_t seed : {1u, 2u, 3u, 99u}) {
    engine::Random::InitState(seed);
    std::vector<int32_t> values;
    // Notes 50 values, then seeds again and makes 25 pairs of draws. Pair i must use values 2i and
    // 2i + 1, so this also proves that an award and a powerup take one value each; an extra call
    // to the generator would shift the rest.
    for (int i = 0; i < 50; ++i) values.push_back(engine::Random::Range(0, 101));
    engine::Random::InitState(seed);
    for (int i = 0; i < 25; ++i) {
      EXPECT_EQ(CRM::GetRandomAward(eRoom::CarnivalCapers),
                CRM::SelectAward(eRoom::CarnivalCapers, values[static_cast<size_t>(2 * i)]));
      EXPECT_EQ(CRM::GetRandomPowerup(eRoom::LostTemple),
                CRM::SelectPowerup(eRoom::LostTemple, values[static_cast<size_t>(2 * i + 1)]));
    }
  }
  // Seeded long runs: the 1-in-101 elite line of room 2 comes up, room 0's never does.
  engine::Random::InitState(2024);
  int eliteRoom2 = 0, eliteRoom0 = 0;
  // With one chance in 101, about 50 elite lines are expected in 5000 draws. The seed is fixed, so
  // the outcome does not vary between runs.
  for (int i = 0; i < 5000; ++i) {
    eliteRoom2 += CRM::GetRandomAward(eRoom::PharaohsTomb)->Type == T::ElitePowerUp;
    eliteRoom0 += CRM::GetRandomAward(eRoom::SunnyDay)->Type == T::ElitePowerUp;
  }
  EXPECT_GT(eliteRoom2, 0);
  EXPECT_EQ(eliteRoom0, 0);
}

TEST(ChestRewardsManager, CombinedAwardsSumTheirKinds) {
  // Zero and negative counts both mean no draws and give an empty list.
  EXPECT_TRUE(CRM::GetRandomAwards(eRoom::SunnyDay, 0).empty());
  EXPECT_TRUE(CRM::GetRandomAwards(eRoom::SunnyDay, -1).empty());
  for (eRoom room : {eRoom::SunnyDay, eRoom::Olympus, eRoom::JewelMine}) {
    SCOPED_TRACE(ToString(room));
    engine::Random::InitState(31);
    std::vector<CRM::ChestItemWithCount> expected;
    for (int i = 0; i < 12; ++i) {
      // Rebuilds the result from the same seed, one generator value per award. The whole vectors
      // are compared below, so merged lines must also stay in the order in which their types first
      // came up.
      const CRM::ChestItem line =
          *GoldenSelect(GoldenAwards(ToInt(room)), engine::Random::Range(0, 101));
      auto it = std::find_if(expected.begin(), expected.end(),
                             [&](const auto& e) { return e.Type == line.Type; });
      if (it != expected.end()) {
        it->Count += line.Count;
      } else {
        expected.push_back({line.Type, line.Count});
      }
    }
    engine::Random::InitState(31);
    const auto combined = CRM::GetRandomAwards(room, 12);
    EXPECT_EQ(combined, expected);
    std::set<T> types;
    for (const auto& line : combined) EXPECT_TRUE(types.insert(line.Type).second);
  }
}

TEST(ChestRewardsManager, CombinedPowerupsAddUpToTheCount) {
  engine::Random::InitState(8);
  EXPECT_TRUE(CRM::GetRandomPowerups(eRoom::KittehKatz, 0).empty());
  const auto lines = CRM::GetRandomPowerups(eRoom::KittehKatz, 25);
  int32_t total = 0;
  std::set<ePowerup> seen;
  for (const auto& line : lines) {
    total += line.Count;
    EXPECT_TRUE(seen.insert(line.Powerup).second);
    const auto table = GoldenPowerups(12);
    EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                            [&](const auto& p) { return p.Powerup == line.Powerup; }));
  }
  EXPECT_EQ(total, 25);
  // More than one line shows that the 25 powerups are drawn one by one and not as a single draw
  // multiplied.
  EXPECT_GT(lines.size(), 1u);
}

// Elite powerups run from 17 to 27, eleven values, and a new record at level 1 can already draw
// each of them. With 300 draws the lines must add up to 300 after merging.
TEST(ChestRewardsManager, ElitePowerupsComeFromTheUnlockedElites) {
  GameData::GameStats stats;
  EXPECT_TRUE(CRM::GetRandomElitePowerups(eRoom::SunnyDay, 0, stats).empty());
  EXPECT_TRUE(CRM::GetRandomElitePowerups(eRoom::SunnyDay, -3, stats).empty());
  engine::Random::InitState(4);
  const auto lines = CRM::GetRandomElitePowerups(eRoom::SunnyDay, 300, stats);
  int32_t total = 0;
  for (const auto& line : lines) {
    total += line.Count;
    EXPECT_GT(ToInt(line.Powerup), 16);
    EXPECT_LE(ToInt(line.Powerup), 27);
  }
  EXPECT_EQ(total, 300);
  EXPECT_EQ(lines.size(), 11u);  // every elite in play came up
  EXPECT_GT(ToInt(CRM::GetRandomElitePowerup(eRoom::JewelMine, stats)), 16);

  // At level 0 the single draw answers None, and the list form returns no lines even for a
  // positive count, so None never appears as an entry.
  stats.Level = 0;  // nothing to draw from
  EXPECT_EQ(CRM::GetRandomElitePowerup(eRoom::SunnyDay, stats), ePowerup::None);
  EXPECT_TRUE(CRM::GetRandomElitePowerups(eRoom::SunnyDay, 3, stats).empty());
}

}  // namespace
}  // namespace tb

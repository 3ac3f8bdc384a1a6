/*
 * Checks the powerup tables, lookups, random rewards, seen flags and round set of PowerupsManager.
 * The tables are compared row by row with a golden JSON copy, and further tests pin some of their
 * values directly. Tests of random behaviour set the seed of the shared engine::Random first, so
 * their draws repeat. Rewards and seen flags are written into records the test passes in, while
 * the round set lives in a PowerupsManager object and has to be filled from a record by
 * InitRoundPowerups before it is used.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "catalogue/PowerupsManager.h"
#include "engine/Random.h"
#include "test_golden.h"

namespace tb {
namespace {

ePowerup P(int value) { return static_cast<ePowerup>(value); }

TEST(PowerupsManager, TablesMatchTheGoldenCopy) {
  const auto& golden = test::Golden("powerups.json");
  const auto& rows = golden["Powerups"];
  // Fatal on purpose: the loop indexes the table by golden row, so a shorter table would be read
  // past its end.
  ASSERT_EQ(PowerupsManager::Powerups().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& g = rows[i];
    const ePowerup powerup = P(g["Powerup"].get<int>());
    // Names the powerup in the failures of this pass, since the row index alone says little.
    SCOPED_TRACE(ToString(powerup));
    const PowerupsManager::PowerupInfo& row = PowerupsManager::Powerups()[i];
    EXPECT_EQ(row.Powerup, powerup);
    EXPECT_EQ(row.UnlockLevel, g["UnlockLevel"].get<int32_t>());
    EXPECT_EQ(row.ChestUnlockLevel, g["ChestUnlockLevel"].get<int32_t>());
    EXPECT_EQ(row.OneTimeUse, g["OneTimeUse"].get<bool>());
  }

  std::vector<ePowerup> soon;
  for (const auto& v : golden["PowerupsComingSoon"]) soon.push_back(P(v.get<int>()));
  // A vector comparison, so the order of the list has to match as well as its contents.
  EXPECT_EQ(PowerupsManager::PowerupsComingSoon(), soon);

  const auto& descriptions = golden["PowerupDescriptions"];
  ASSERT_EQ(PowerupsManager::PowerupDescriptions().size(), descriptions.size());
  for (size_t i = 0; i < descriptions.size(); ++i) {
    const auto& g = descriptions[i];
    const ePowerup powerup = P(g["Powerup"].get<int>());
    SCOPED_TRACE(ToString(powerup));
    const PowerupsManager::PowerupDescription& row = PowerupsManager::PowerupDescriptions()[i];
    EXPECT_EQ(row.Powerup, powerup);
    EXPECT_EQ(row.Name, g["Name"].get<std::string>());
    EXPECT_EQ(row.Description, g["Description"].get<std::string>());
    // The lookups by value are held to the same golden row as the table, so the two ways to reach
    // a text cannot drift apart.
    EXPECT_EQ(PowerupsManager::GetPowerupName(powerup), g["Name"].get<std::string>());
    EXPECT_EQ(PowerupsManager::GetPowerupDescription(powerup), g["Description"].get<std::string>());
  }
}

TEST(PowerupsManager, InPlayTableHoldsBasicsThenElites) {
  const auto& powerups = PowerupsManager::Powerups();
  ASSERT_EQ(powerups.size(), 21u);
  // The table position is tied to the enum value: rows 0 to 9 hold values 1 to 10, and rows 10 to
  // 20 hold values 17 to 27.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(powerups[static_cast<size_t>(i)].Powerup, P(1 + i));
  for (int i = 0; i < 11; ++i) EXPECT_EQ(powerups[static_cast<size_t>(10 + i)].Powerup, P(17 + i));
  std::set<ePowerup> oneTime;
  for (const auto& info : powerups) {
    EXPECT_EQ(info.UnlockLevel, 1);
    if (info.OneTimeUse) oneTime.insert(info.Powerup);
  }
  EXPECT_EQ(oneTime, (std::set<ePowerup>{ePowerup::DoubleXP, ePowerup::DoubleCoins,
                                         ePowerup::Coinbow, ePowerup::GoldMine}));
  EXPECT_EQ(PowerupsManager::GetPowerupInfo(ePowerup::BlobDaub)->ChestUnlockLevel, 16);
  EXPECT_EQ(PowerupsManager::GetPowerupInfo(ePowerup::Daub5)->ChestUnlockLevel, 44);
}

TEST(PowerupsManager, ComingSoonAndInPlaySplitEveryPowerup) {
  for (int v = 1; v <= 32; ++v) {
    const bool inPlay = PowerupsManager::GetPowerupInfo(P(v)) != nullptr;
    // Two bools that differ mean exactly one is true, so a powerup in both tables fails just like
    // one in neither. With 21 of the 32 values in play, 11 are left as coming soon.
    EXPECT_NE(inPlay, PowerupsManager::IsPowerupComingSoon(P(v))) << v;
  }
  EXPECT_TRUE(PowerupsManager::IsPowerupComingSoon(ePowerup::Quake));
  EXPECT_EQ(PowerupsManager::GetPowerupInfo(ePowerup::Quake), nullptr);
  EXPECT_EQ(PowerupsManager::GetPowerupInfo(ePowerup::None), nullptr);
  EXPECT_FALSE(PowerupsManager::IsPowerupComingSoon(ePowerup::None));
}

TEST(PowerupsManager, NamesAndDescriptions) {
  const auto& rows = PowerupsManager::PowerupDescriptions();
  ASSERT_EQ(rows.size(), 32u);
  for (int v = 1; v <= 32; ++v) {
    // Unlike the in-play table, this one has no gaps: value v sits at row v - 1.
    EXPECT_EQ(rows[static_cast<size_t>(v - 1)].Powerup, P(v));
    EXPECT_FALSE(rows[static_cast<size_t>(v - 1)].Description.empty());
  }
  const std::map<ePowerup, std::string> names = {
      {ePowerup::SingleDaub, "Single Daub"},
      {ePowerup::Daub2, "2 Daub"},
      {ePowerup::Quake, "Quake"},
      {ePowerup::KittenAttack, "Kitteh Attack"},
      {ePowerup::Slot, "Slots"},
      {ePowerup::UFO, "UFO"},
  };
  for (const auto& [powerup, name] : names)
    EXPECT_EQ(PowerupsManager::GetPowerupName(powerup), name);
  EXPECT_EQ(PowerupsManager::GetPowerupDescription(ePowerup::TimeWarp),
            "Adds an extra 10 seconds immediately to the game clock.");
  EXPECT_EQ(PowerupsManager::GetPowerupDescription(ePowerup::Daub5),
            "Adds 5 Random Free Daubed Spaces to each of the player's Cards");
  // Values that are not real powerups give an empty optional, not an empty string.
  EXPECT_FALSE(PowerupsManager::GetPowerupName(ePowerup::None).has_value());
  EXPECT_FALSE(PowerupsManager::GetPowerupDescription(ePowerup::MaxPowerups).has_value());
}

TEST(PowerupsManager, UnlockedPowerupsByClass) {
  GameData::GameStats stats;
  EXPECT_EQ(PowerupsManager::GetUnlockedPowerups(ePowerupType::Basic, stats).size(), 10u);
  EXPECT_EQ(PowerupsManager::GetUnlockedPowerups(ePowerupType::Elite, stats).size(), 11u);
  EXPECT_EQ(PowerupsManager::GetUnlockedPowerups(ePowerupType::Any, stats).size(), 21u);
  for (const auto& info : PowerupsManager::GetUnlockedPowerups(ePowerupType::Elite, stats)) {
    // Values up to 16 are not elite; the elites in play start at 17.
    EXPECT_GT(ToInt(info.Powerup), 16);
  }
  stats.Level = 0;  // a damaged record: nothing is unlocked below level 1
  EXPECT_TRUE(PowerupsManager::GetUnlockedPowerups(ePowerupType::Any, stats).empty());
  // With no candidates there is nothing to draw from, so asking for 5 rewards still gives an empty
  // list.
  EXPECT_TRUE(PowerupsManager::GetPowerupRewards(ePowerupType::Any, 5, stats).empty());
}

// The in-play powerups of a class, in table order, as the golden copy lists them.
std::vector<ePowerup> GoldenCandidates(ePowerupType type) {
  std::vector<ePowerup> candidates;
  // Table order has to be kept, because the reward test uses each random draw as an index into
  // this list.
  for (const auto& row : test::Golden("powerups.json")["Powerups"]) {
    const ePowerup p = P(row["Powerup"].get<int>());
    if (type == ePowerupType::Any || PowerupClass(p) == type) candidates.push_back(p);
  }
  return candidates;
}

// Pins the exact use of the random sequence: one draw for each reward, taken as an index into the
// candidates in table order. Reordering the table, or drawing once more or less, changes the
// result for a given seed.
TEST(PowerupsManager, RewardsCombineUniformDrawsInOrderOfFirstDraw) {
  const GameData::GameStats stats;
  for (ePowerupType type : {ePowerupType::Basic, ePowerupType::Elite, ePowerupType::Any}) {
    SCOPED_TRACE(ToString(type));
    const std::vector<ePowerup> candidates = GoldenCandidates(type);
    ASSERT_FALSE(candidates.empty());
    // The same seed drawn by hand over the golden candidates gives the expected list.
    engine::Random::InitState(77);
    std::vector<PowerupsManager::PowerupReward> expected;
    for (int i = 0; i < 40; ++i) {
      // The draw is used directly as an index, so the upper bound has to be exclusive.
      const ePowerup p = candidates[static_cast<size_t>(
          engine::Random::Range(0, static_cast<int>(candidates.size())))];
      bool found = false;
      // A linear search keeps the lines in the order of their first draw: drawing A, B, A gives A
      // with 2, then B with 1. A sorted map would lose that order.
      for (auto& line : expected) {
        if (line.Powerup == p) {
          ++line.Count;
          found = true;
        }
      }
      if (!found) expected.push_back({p, 1});
    }
    // Seeding again rewinds the sequence, so GetPowerupRewards sees the same 40 draws as the loop
    // above.
    engine::Random::InitState(77);
    EXPECT_EQ(PowerupsManager::GetPowerupRewards(type, 40, stats), expected);
  }
  EXPECT_TRUE(PowerupsManager::GetPowerupRewards(ePowerupType::Basic, 0, stats).empty());
  // A negative count is treated like zero.
  EXPECT_TRUE(PowerupsManager::GetPowerupRewards(ePowerupType::Basic, -2, stats).empty());
}

TEST(PowerupsManager, AwardPowerupsAddsToTheRecord) {
  engine::Random::InitState(5);
  GameData::GameStats stats;
  const GameData::GameStats before = stats;
  PowerupsManager::AwardPowerups(ePowerupType::Basic, 0, stats);
  EXPECT_EQ(stats, before);

  PowerupsManager::AwardPowerups(ePowerupType::Elite, 7, stats);
  // Only the class totals are compared, as the kinds drawn depend on the seed. The Basic total
  // must stay put while Elite grows by 7.
  EXPECT_EQ(stats.CountOwnedPowerups(ePowerupType::Elite),
            before.CountOwnedPowerups(ePowerupType::Elite) + 7);
  EXPECT_EQ(stats.CountOwnedPowerups(ePowerupType::Basic),
            before.CountOwnedPowerups(ePowerupType::Basic));
  PowerupsManager::AwardPowerups(ePowerupType::Basic, 12, stats);
  EXPECT_EQ(stats.CountOwnedPowerups(ePowerupType::Basic),
            before.CountOwnedPowerups(ePowerupType::Basic) + 12);
}

TEST(PowerupsManager, SeenFlagsLiveInTheUsedPowerupsOption) {
  GameData data;
  int saves = 0;
  bool toServer = false;
  // Stands in for the game's save: it counts the calls and keeps the last server argument.
  const PowerupsManager::SaveGameHook save = [&](bool server) {
    ++saves;
    toServer = server;
  };
  EXPECT_FALSE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::SingleDaub, data));

  PowerupsManager::PowerupHasBeenUsed(ePowerup::TimeWarp, data, save);
  // Each powerup has one bit in the option. This one is bit 5, so the stored value is 32.
  EXPECT_EQ(data.GetOption("usedpowerups"), 1 << 5);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(toServer);
  EXPECT_TRUE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::TimeWarp, data));
  EXPECT_FALSE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::DoubleCoins, data));

  // Already seen: no second save.
  PowerupsManager::PowerupHasBeenUsed(ePowerup::TimeWarp, data, save);
  EXPECT_EQ(saves, 1);

  // Bit 31 makes the stored integer negative.
  PowerupsManager::PowerupHasBeenUsed(ePowerup::Ninjas, data, save);
  EXPECT_EQ(saves, 2);
  ASSERT_TRUE(data.GetOption("usedpowerups").has_value());
  // Bits 31 and 5 together are stored as -2147483648 + 32 = -2147483616, so readers must test the
  // bit and not the sign or size of the value.
  EXPECT_LT(*data.GetOption("usedpowerups"), 0);
  EXPECT_TRUE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::Ninjas, data));
  // The earlier flag is still set, so a new flag is added to the stored value and does not replace
  // it.
  EXPECT_TRUE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::TimeWarp, data));

  // Values without a bit change nothing.
  PowerupsManager::PowerupHasBeenUsed(ePowerup::None, data, save);
  PowerupsManager::PowerupHasBeenUsed(ePowerup::MaxPowerups, data, save);
  EXPECT_EQ(saves, 2);
  EXPECT_FALSE(PowerupsManager::HasPowerupBeenUsedBefore(ePowerup::None, data));
}

TEST(PowerupsManager, SeenFlagOnARecordWithoutOptionsCreatesThem) {
  GameData data;
  data.Options.reset();
  // The save hook may be null; the flag is still recorded.
  PowerupsManager::PowerupHasBeenUsed(ePowerup::SingleDaub, data, nullptr);
  EXPECT_EQ(data.GetOption("usedpowerups"), 1);
}

TEST(PowerupsManager, RoundSetTakesTheOwnedPowerups) {
  GameData::GameStats stats;
  // This uses up the SingleDaub stock of a default record, which drops that kind from the owned
  // set: 20 of the 21 kinds in play remain.
  stats.ReduceOwnedPowerup(ePowerup::SingleDaub, 3);
  PowerupsManager round;
  round.InitRoundPowerups(stats);
  EXPECT_EQ(round.RoundPowerups(), stats.GetOwnedPowerups());
  EXPECT_EQ(round.GetRoundPowerupCount(), 20);

  // A second fill replaces the set.
  round.InitRoundPowerups(stats);
  EXPECT_EQ(round.GetRoundPowerupCount(), 20);

  round.RemoveRoundPowerup(ePowerup::DoubleXP);
  round.RemoveRoundPowerup(ePowerup::SingleDaub);  // not in the set: nothing
  EXPECT_EQ(round.GetRoundPowerupCount(), 19);

  engine::Random::InitState(9);
  std::set<ePowerup> offered;
  // With 19 entries, 2000 draws make it all but impossible for a uniform pick to miss one, and the
  // fixed seed makes the outcome repeatable.
  for (int i = 0; i < 2000; ++i) offered.insert(round.GetRandomPowerup());
  // Copied into a set because the order of the round powerups does not matter here.
  const std::set<ePowerup> all(round.RoundPowerups().begin(), round.RoundPowerups().end());
  EXPECT_EQ(offered, all);
}

TEST(PowerupsManager, RemovingTheLastEntryEmptiesTheSet) {
  GameData::GameStats stats;
  stats.ResetPowerups();
  stats.IncreaseOwnedPowerup(ePowerup::Tsunami, 2);
  PowerupsManager round;
  round.InitRoundPowerups(stats);
  // The two units owned form a single entry, so one removal is enough to empty the set.
  round.RemoveRoundPowerup(ePowerup::Tsunami);
  EXPECT_EQ(round.GetRoundPowerupCount(), 0);
  EXPECT_EQ(round.GetRandomPowerup(), ePowerup::None);
}

TEST(PowerupsManager, EmptyRoundSetOffersNothing) {
  GameData::GameStats stats;
  stats.ResetPowerups();
  PowerupsManager round;
  round.InitRoundPowerups(stats);
  EXPECT_EQ(round.GetRoundPowerupCount(), 0);
  // None is the answer for an empty set, so callers have to expect it.
  EXPECT_EQ(round.GetRandomPowerup(), ePowerup::None);
}

}  // namespace
}  // namespace tb

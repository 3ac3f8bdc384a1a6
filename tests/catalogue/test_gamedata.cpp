// The player record's defaults and operations, and the stored date-time.

#include <gtest/gtest.h>

#include "catalogue/GameData.h"
#include "engine/Log.h"

namespace tb {
namespace {

// Pins what a new player starts with. Other expectations build on these numbers, such as the 21
// powerup entries and the 60 credits that Print shows below.
TEST(GameData, NewRecordHasTheDefaultsAndStartingPowerups) {
  const GameData g;
  EXPECT_TRUE(g.MusicOn && g.AudioOn && g.VoiceOn);
  EXPECT_EQ(g.LastFreeCreditsTime, DateTime::MinValue());
  EXPECT_EQ(g.PlayTime, 0.0f);
  // Options starts present but empty, which is a different state from absent.
  ASSERT_TRUE(g.Options.has_value());
  EXPECT_TRUE(g.Options->empty());
  const auto& s = g.Stats;
  EXPECT_EQ(s.Level, 1);
  EXPECT_EQ(s.Credits, 60);
  EXPECT_EQ(s.XP + s.Coins + s.TotalCoins + s.TotalCredits + s.Score + s.Bingos, 0);
  // The count member doubles as the marker for no item.
  EXPECT_EQ(s.SecondChanceItem, eCollectionItem::MaxCollectionItems);
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Basic), 30);
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Elite), 20);
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Any), 50);
  // -1 means the record has no entry for the powerup, while 0 would mean an entry that has been
  // used up.
  EXPECT_EQ(s.GetOwnedPowerupCount(ePowerup::BlackHole), -1);
  EXPECT_EQ(s.GetOwnedPowerupCount(ePowerup::Daub5), 10);
  const std::vector<ePowerup> expected = {
      ePowerup::SingleDaub,      ePowerup::CoinSquare,   ePowerup::TreasureChests,
      ePowerup::DoubleXP,        ePowerup::DoubleCoins,  ePowerup::TimeWarp,
      ePowerup::SuperStar,       ePowerup::DaubsAway,    ePowerup::Coinbow,
      ePowerup::BlobDaub,        ePowerup::InstantBingo, ePowerup::Daub2,
      ePowerup::Daub3,           ePowerup::IceCards,     ePowerup::Daub4,
      ePowerup::InstantBlackout, ePowerup::FireCards,    ePowerup::Tsunami,
      ePowerup::Stampede,        ePowerup::GoldMine,     ePowerup::Daub5};
  // The powerups come back in the order of their entries, not sorted by enum value.
  EXPECT_EQ(s.GetOwnedPowerups(), expected);
  EXPECT_EQ(s.GetAwardedAchievementsCount(), 0);
  EXPECT_EQ(s.CountTotalCollectedCollectionItems(), 0);
}

TEST(GameData, PowerupCountsNeverGoBelowZeroAndEntriesStay) {
  GameData::GameStats s;
  // Takes 5 from a count of 3. The count stops at 0, and the entry stays in the list, which is why
  // there are still 21.
  s.ReduceOwnedPowerup(ePowerup::SingleDaub, 5);
  EXPECT_EQ(s.GetOwnedPowerupCount(ePowerup::SingleDaub), 0);
  EXPECT_EQ(s.PowerupEntries().size(), 21u);
  const auto owned = s.GetOwnedPowerups();
  // An entry at 0 is left out of the owned list, although it is still among the entries.
  EXPECT_EQ(std::count(owned.begin(), owned.end(), ePowerup::SingleDaub), 0);
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Basic), 27);

  s.ReduceOwnedPowerup(ePowerup::Ninjas, 1);  // no entry: nothing
  EXPECT_EQ(s.GetOwnedPowerupCount(ePowerup::Ninjas), -1);
  // The first call adds a new entry at the end with 2, and the second raises that entry to 5
  // instead of adding another.
  s.IncreaseOwnedPowerup(ePowerup::Ninjas, 2);
  s.IncreaseOwnedPowerup(ePowerup::Ninjas, 3);
  EXPECT_EQ(s.GetOwnedPowerupCount(ePowerup::Ninjas), 5);
  EXPECT_EQ(s.PowerupEntries().back(), (GameData::OwnedPowerup{ePowerup::Ninjas, 5}));
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Elite), 25);
  // UFO (16) is the last basic powerup, InstantBingo (17) the first elite one.
  s.IncreaseOwnedPowerup(ePowerup::UFO, 1);
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Basic), 28);
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Elite), 25);
  // Removes the entries altogether, unlike reducing a count, which leaves them at 0.
  s.ResetPowerups();
  EXPECT_TRUE(s.PowerupEntries().empty());
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Any), 0);
}

// An item has three states: no entry (-1), an entry at 0 once its copies are gone, and owned. The
// collected total counts entries, here Hook and Mummy, while the unique owned count takes just
// those above 0, here Mummy.
TEST(GameData, CollectionItemsAtZeroStillCountAsCollected) {
  GameData::GameStats s;
  s.IncreaseOwnedCollectionItem(eCollectionItem::Hook, 2);
  s.IncreaseOwnedCollectionItem(eCollectionItem::Mummy, 1);
  s.ReduceOwnedCollectionItem(eCollectionItem::Hook, 2);
  EXPECT_EQ(s.GetOwnedCollectionItemCount(eCollectionItem::Hook), 0);
  EXPECT_EQ(s.GetOwnedCollectionItemCount(eCollectionItem::Flag), -1);
  EXPECT_EQ(s.CountTotalCollectedCollectionItems(), 2);
  EXPECT_EQ(s.GetUniqueOwnedCollectionItemsCount(), 1);
  EXPECT_EQ(s.GetOwnedCollectionItems(), std::vector<eCollectionItem>{eCollectionItem::Mummy});
  // In spite of its name this counts collection items: those of the room's set with a count above
  // 0. Hook's entry at 0 therefore adds nothing.
  EXPECT_EQ(s.CountOwnedPowerupsForRoom(eRoom::BuccaneersBay), 0);
  EXPECT_EQ(s.CountOwnedPowerupsForRoom(eRoom::PharaohsTomb), 1);
}

TEST(GameData, CollectionSetsCompleteWithAllTenItems) {
  GameData::GameStats s;
  // Nine of Olympus's ten (30..39), and the tenth entry present at count 0.
  for (int i = 30; i < 39; ++i) s.IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(i), 1);
  // An entry at 0 must not pass for an owned item, or the set would look complete with nine.
  s.IncreaseOwnedCollectionItem(eCollectionItem::BoltsofZeus, 0);
  // Asks whether gaining this item would finish its set, so it is true while this is the one item
  // missing and false again once the item is owned.
  EXPECT_TRUE(s.WillCompleteCollectionItemSet(eCollectionItem::BoltsofZeus));
  EXPECT_FALSE(s.WillCompleteCollectionItemSet(eCollectionItem::MirroredAegis));
  EXPECT_FALSE(s.WillCompleteCollectionItemSet(eCollectionItem::SwordintheStone));
  EXPECT_FALSE(s.IsCollectionItemSetComplete(eRoom::Olympus));
  EXPECT_EQ(s.CountCompletedCollectionItemSets(), 0);
  s.IncreaseOwnedCollectionItem(eCollectionItem::BoltsofZeus, 1);
  EXPECT_TRUE(s.IsCollectionItemSetComplete(eRoom::Olympus));
  EXPECT_FALSE(s.WillCompleteCollectionItemSet(eCollectionItem::BoltsofZeus));
  // The last room's set, up to item 159.
  for (int i = 150; i < 160; ++i) s.IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(i), 3);
  // Three copies of each item still count as ten, since different items are counted and not
  // copies.
  EXPECT_EQ(s.CountOwnedPowerupsForRoom(eRoom::JewelMine), 10);
  EXPECT_EQ(s.CountCompletedCollectionItemSets(), 2);
  // The no-item marker belongs to no set.
  EXPECT_FALSE(s.WillCompleteCollectionItemSet(eCollectionItem::MaxCollectionItems));
}

TEST(GameData, AchievementsAreAwardedOnceWithTheLocalTime) {
  engine::ScopedLogCapture log;
  GameData::GameStats s;
  EXPECT_FALSE(s.GetAchievementAwardedDate(eAchievement::Santa).has_value());
  // Taken before the award to give the stored date a lower bound. The five seconds allowed below
  // leave room for a slow run.
  const DateTime before = DateTime::Now();
  EXPECT_TRUE(s.AwardAchievement(eAchievement::Santa));
  EXPECT_TRUE(log.Contains("Achievement awarded Santa"));
  // A second award returns false and is logged differently, and the count below shows that no
  // second entry was made.
  EXPECT_FALSE(s.AwardAchievement(eAchievement::Santa));
  EXPECT_TRUE(log.Contains("Achievement already awarded Santa"));
  EXPECT_EQ(s.GetAwardedAchievementsCount(), 1);
  EXPECT_TRUE(s.IsAchievementAwarded(eAchievement::Santa));
  EXPECT_FALSE(s.IsAchievementAwarded(eAchievement::Bingo));
  const auto date = s.GetAchievementAwardedDate(eAchievement::Santa);
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->Kind(), DateTimeKind::Local);
  EXPECT_GE(date->Ticks(), before.Ticks());
  EXPECT_LT(date->SecondsSince(before), 5.0);
}

TEST(GameData, PrintWritesTheStatsInOrder) {
  engine::ScopedLogCapture log;
  GameData g;
  g.Stats.Level = 4;
  g.Stats.IncreaseOwnedCollectionItem(eCollectionItem::Opal, 2);
  g.Stats.AwardAchievement(eAchievement::Beano);
  // Awarding writes a log line of its own, which would otherwise push the printed lines off their
  // expected indexes.
  log.Clear();
  g.Print();
  std::vector<std::string> lines;
  for (const auto& l : log.Lines()) lines.push_back(l.text);
  // Adds up to 32 lines: the General header with five values, a header with 21 powerups, a header
  // with one item, and a header with one achievement. The powerups therefore take indexes 7 to 27.
  // Asserted so that the indexes below exist.
  ASSERT_EQ(lines.size(), 6u + 1 + 21 + 1 + 1 + 1 + 1);
  EXPECT_EQ(lines[0], ">>>> General");
  EXPECT_EQ(lines[1], "Level = 4");
  EXPECT_EQ(lines[2], "XP = 0");
  EXPECT_EQ(lines[3], "Coins = 0");
  EXPECT_EQ(lines[4], "Credits = 60");
  EXPECT_EQ(lines[5], "Score = 0");
  EXPECT_EQ(lines[6], ">>>> Owned Powerups");
  EXPECT_EQ(lines[7], "SingleDaub - 3");
  EXPECT_EQ(lines[27], "Daub5 - 10");
  EXPECT_EQ(lines[28], ">>>> Owned Collection Items");
  EXPECT_EQ(lines[29], "Opal - 2");
  EXPECT_EQ(lines[30], ">>>> Collected Achievements");
  EXPECT_EQ(lines[31], "Beano");
}

TEST(GameData, OptionsKeepInsertionOrderAndCanBeAbsent) {
  GameData g;
  EXPECT_FALSE(g.GetOption("tutorial").has_value());
  g.SetOption("usedpowerups", 5);
  g.SetOption("tutorial", 1);
  // Setting a key again changes its value in place, so usedpowerups keeps its position ahead of
  // tutorial.
  g.SetOption("usedpowerups", 7);
  EXPECT_EQ(*g.Options, (GameData::OptionsMap{{"usedpowerups", 7}, {"tutorial", 1}}));
  // With the map absent, reading finds nothing and setting creates the map again.
  g.Options.reset();
  EXPECT_FALSE(g.GetOption("tutorial").has_value());
  g.SetOption("tutorial", 1);
  EXPECT_EQ(g.GetOption("tutorial"), 1);
}

// The stored form is one 64-bit number with the ticks in the low 62 bits and the kind in the top
// two, where 2 stands for local.
TEST(DateTime, StoredFormPacksTicksAndKind) {
  const DateTime d(639293991361234567, DateTimeKind::Local);
  EXPECT_EQ(d.ToBinary(), uint64_t{639293991361234567} | (uint64_t{2} << 62));
  EXPECT_EQ(DateTime::FromBinary(d.ToBinary()), d);
  // A local time in an ambiguous daylight-saving hour reads as local.
  EXPECT_EQ(DateTime::FromBinary(uint64_t{5} | (uint64_t{3} << 62)),
            DateTime(5, DateTimeKind::Local));
  // One tick past the maximum still fits in the 62 bits, so FromBinary has to check the range
  // itself and returns no value.
  EXPECT_FALSE(DateTime::FromBinary(uint64_t{DateTime::MaxTicks} + 1).has_value());
  EXPECT_EQ(DateTime::FromBinary(DateTime::MaxTicks)->Ticks(), DateTime::MaxTicks);
}

TEST(DateTime, CalendarTextRoundTrips) {
  struct Case {
    int y, mo, d, h, mi, s;
    // Counts ticks of 100 nanoseconds within the second, so 1234567 is written as .1234567, with
    // seven digits.
    int64_t fraction;
    const char* text;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, 0, "0001-01-01T00:00:00.0000000"},
      {2026, 11, 4, 14, 25, 36, 1234567, "2026-11-04T14:25:36.1234567"},
      {2024, 2, 29, 23, 59, 59, 9999999, "2024-02-29T23:59:59.9999999"},
      {9999, 12, 31, 23, 59, 59, 9999999, "9999-12-31T23:59:59.9999999"},
  };
  for (const Case& c : cases) {
    const auto d =
        DateTime::FromCivil(c.y, c.mo, c.d, c.h, c.mi, c.s, c.fraction, DateTimeKind::Utc);
    ASSERT_TRUE(d.has_value()) << c.text;
    EXPECT_EQ(d->ToIsoString(), c.text);
    // Reads the text back as well, so writing and parsing are checked against each other on the
    // first and last moments of the calendar and on a leap day.
    EXPECT_EQ(DateTime::FromIsoString(c.text, DateTimeKind::Utc), d);
  }
  // The peer's fixture: 2026-11-04 14:25:36 local plus 1234567 ticks.
  EXPECT_EQ(DateTime(639293991361234567, DateTimeKind::Local).ToIsoString(),
            "2026-11-04T14:25:36.1234567");
  EXPECT_EQ(DateTime(DateTime::MaxTicks, DateTimeKind::Utc).ToIsoString(),
            "9999-12-31T23:59:59.9999999");
  // A shorter fraction is filled up with zeros on the right: .5 is 5000000 ticks, not 5. Leaving
  // the fraction out is accepted too.
  EXPECT_EQ(DateTime::FromIsoString("2025-01-02T03:04:05.5", DateTimeKind::Local),
            DateTime(*DateTime::FromCivil(2025, 1, 2, 3, 4, 5, 5000000, DateTimeKind::Local)));
  EXPECT_TRUE(DateTime::FromIsoString("2025-01-02T03:04:05", DateTimeKind::Local).has_value());
  // Each text breaks one rule, among them 29 February in a common year, hour 24, a space in place
  // of T, a point without digits, eight fraction digits and year 0.
  for (const char* bad :
       {"", "2025-02-29T00:00:00", "2025-13-01T00:00:00", "2025-01-01 00:00:00",
        "2025-01-01T24:00:00", "2025-01-01T00:00:00.", "2025-01-01T00:00:00.12345678",
        "0000-01-01T00:00:00", "2025-01-01T00:00:0x"}) {
    EXPECT_FALSE(DateTime::FromIsoString(bad, DateTimeKind::Local).has_value()) << bad;
  }
}

TEST(DateTime, NowIsLocalAndCloseToUtc) {
  const DateTime local = DateTime::Now();
  const DateTime utc = DateTime::UtcNow();
  EXPECT_EQ(local.Kind(), DateTimeKind::Local);
  EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
  // Zone offsets lie within a day.
  EXPECT_LT(std::abs(local.SecondsSince(utc)), 86400.0);
  EXPECT_GT(utc.Ticks(), DateTime::FromCivil(2020, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc)->Ticks());
  EXPECT_EQ(utc.AddSeconds(30).SecondsSince(utc), 30.0);
  // A default DateTime sits at tick 0, the earliest value, so going back from it stops there
  // instead of turning negative.
  EXPECT_EQ(DateTime().AddSeconds(-5).Ticks(), 0);
}

}  // namespace
}  // namespace tb

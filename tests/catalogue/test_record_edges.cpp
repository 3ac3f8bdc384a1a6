// The player record under odd values through its public operations: markers and values that
// are no member, negative and extreme amounts, lists loaded with a key twice. Whatever goes in,
// the record stays one that both stored forms write and read back whole.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

#include "catalogue/AchievementChecks.h"
#include "catalogue/AchievementsManager.h"
#include "catalogue/BingoRewardManager.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/GameDataJson.h"
#include "catalogue/NrbfGameData.h"
#include "catalogue/PowerupsManager.h"
#include "engine/Log.h"
#include "engine/Random.h"

namespace tb {
namespace {

// The values sit at both ends of int32_t and close around zero, with 7 as a plain amount. INT_MAX
// - 1 followed by INT_MAX makes a second addition to the same entry pass the top of the range.
constexpr int32_t kEdgeCounts[] = {INT_MIN, -5, -1, 0, 1, 7, INT_MAX - 1, INT_MAX};
// Values that are no real member: the none and count markers, and values past either end.
constexpr int32_t kNoPowerups[] = {0, 33, -1, 34, INT_MAX, INT_MIN};
// Item 0 is a real member, unlike powerup 0, so it does not belong in this list; the real items
// run from 0 to 159.
constexpr int32_t kNoItems[] = {160, -1, 161, 1000, INT_MAX, INT_MIN};
// Achievements also start at 0: 0 to 49 are real and 50 is the count marker.
constexpr int32_t kNoAchievements[] = {50, -1, 51, INT_MAX, INT_MIN};

// Writes `record` in both stored forms and reads each back with the game's readers.
void ExpectBothFormsReadBack(const GameData& record) {
  // Only this form is held to equality of the whole record. A failed ASSERT here leaves this
  // helper but not the test that called it, so the caller carries on with its next statement.
  const auto bytes = NrbfGameData::Write(record);
  const auto file = NrbfGameData::ReadGameData(bytes);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file.value(), record);

  // The JSON text is compared by lists, achievement count and second chance item, not as a whole
  // record; equality of the whole record through JSON is checked with ToFullJson in the tests
  // further down.
  const auto json = GameDataJson::Read(GameDataJson::Write(record));
  ASSERT_TRUE(json) << json.error();
  EXPECT_EQ(json.value().Stats.PowerupEntries(), record.Stats.PowerupEntries());
  EXPECT_EQ(json.value().Stats.CollectionItemEntries(), record.Stats.CollectionItemEntries());
  EXPECT_EQ(json.value().Stats.GetAwardedAchievementsCount(),
            record.Stats.GetAwardedAchievementsCount());
  EXPECT_EQ(json.value().Stats.SecondChanceItem, record.Stats.SecondChanceItem);
}

TEST(RecordEdges, MarkersAreIgnoredByEveryOperation) {
  engine::ScopedLogCapture log;
  GameData record;
  GameData::GameStats& s = record.Stats;
  // This is a copy, while `s` refers into `record`, so the calls below change `s` alone and the
  // final comparison can show it.
  const GameData::GameStats before = s;
  for (int32_t v : kNoPowerups) {
    for (int32_t count : kEdgeCounts) {
      s.IncreaseOwnedPowerup(static_cast<ePowerup>(v), count);
      s.ReduceOwnedPowerup(static_cast<ePowerup>(v), count);
    }
    // A value that is no member answers -1, which keeps it apart from a real powerup whose count
    // is 0.
    EXPECT_EQ(s.GetOwnedPowerupCount(static_cast<ePowerup>(v)), -1) << v;
  }
  for (int32_t v : kNoItems) {
    for (int32_t count : kEdgeCounts) {
      s.IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(v), count);
      s.ReduceOwnedCollectionItem(static_cast<eCollectionItem>(v), count);
    }
    EXPECT_EQ(s.GetOwnedCollectionItemCount(static_cast<eCollectionItem>(v)), -1) << v;
    EXPECT_FALSE(s.WillCompleteCollectionItemSet(static_cast<eCollectionItem>(v))) << v;
  }
  for (int32_t v : kNoAchievements) {
    EXPECT_FALSE(s.AwardAchievement(static_cast<eAchievement>(v))) << v;
    EXPECT_FALSE(s.IsAchievementAwarded(static_cast<eAchievement>(v))) << v;
  }
  // Comparing the whole record also catches an entry made for a marker, which the lookups above
  // could hide by answering -1 without searching the lists.
  EXPECT_EQ(s, before);
  EXPECT_TRUE(log.Contains("IncreaseOwnedPowerup: ignored powerup 33"));
  EXPECT_TRUE(log.Contains("IncreaseOwnedCollectionItem: ignored item 160"));
  EXPECT_TRUE(log.Contains("AwardAchievement: ignored achievement 50"));
  ExpectBothFormsReadBack(record);
}

TEST(RecordEdges, EveryOperationWithEdgeValuesGivesARecordThatReadsBack) {
  engine::ScopedLogCapture quiet;
  // A fixed seed makes whatever the calls below draw from engine::Random the same on each run, so
  // a failure can be repeated.
  engine::Random::InitState(11);
  GameData record;
  GameData::GameStats& s = record.Stats;
  for (int32_t count : kEdgeCounts) {
    // This range takes in -1, the none marker 0, the real powerups 1 to 32, the count marker 33
    // and 34 beyond it.
    for (int32_t p = -1; p <= 34; ++p) {
      s.IncreaseOwnedPowerup(static_cast<ePowerup>(p), count);
      // Taking back half leaves real powerups with large counts, so later additions start near the
      // top: INT_MAX / 2 is 1073741823. Division rounds toward zero, so -1 / 2 passes a plain 0.
      s.ReduceOwnedPowerup(static_cast<ePowerup>(p), count / 2);
    }
    // Steps of 3 from -1 land exactly on 161 (-1 + 3 * 54), so both outside values are used. The
    // count marker 160 is skipped here and covered by the marker test above.
    for (int32_t i = -1; i <= 161; i += 3) {
      s.IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(i), count);
      s.ReduceOwnedCollectionItem(static_cast<eCollectionItem>(i), count / 3);
    }
  }
  // The calls with -1, 50 and 51 must leave no entry, which is why the count checked below is
  // exactly 50.
  for (int32_t a = -1; a <= 51; ++a) s.AwardAchievement(static_cast<eAchievement>(a));
  for (int32_t a = 0; a < 50; ++a) AchievementsManager::PayReward(static_cast<eAchievement>(a), s);
  CollectionItemsManager::AwardCollectionItemSetReward(eRoom::JewelMine, s);
  PowerupsManager::AwardPowerups(ePowerupType::Any, 40, s);
  PowerupsManager::PowerupHasBeenUsed(ePowerup::Ninjas, record, nullptr);
  PowerupsManager::PowerupHasBeenUsed(ePowerup::MaxPowerups, record, nullptr);
  // The count marker is the accepted way to say that there is no second chance item, so the record
  // must still read back equal with it set.
  s.SecondChanceItem = eCollectionItem::MaxCollectionItems;

  for (const auto& e : s.PowerupEntries()) {
    EXPECT_TRUE(IsRealPowerup(e.Powerup)) << ToInt(e.Powerup);
    EXPECT_GE(e.Count, 0);
  }
  for (const auto& e : s.CollectionItemEntries()) {
    EXPECT_TRUE(IsRealCollectionItem(e.Item)) << ToInt(e.Item);
    EXPECT_GE(e.Count, 0);
  }
  EXPECT_EQ(s.GetAwardedAchievementsCount(), 50);
  // Several powerups now hold huge counts, and a sum that wrapped would show up here as a negative
  // total.
  EXPECT_GE(s.CountOwnedPowerups(ePowerupType::Any), 0);
  ExpectBothFormsReadBack(record);
  // TB_EDGE_RECORD_OUT=FILE keeps the file, to try it on the peer and in the game itself.
  if (const char* out = std::getenv("TB_EDGE_RECORD_OUT")) {
    const auto bytes = NrbfGameData::Write(record);
    // Binary mode keeps the bytes from being changed by newline translation. The stream is a
    // temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
}

// A record changed field by field can hold anything; the writers still never produce what
// the readers refuse.
TEST(RecordEdges, WritersLeaveOutWhatTheReadersWouldRefuse) {
  engine::ScopedLogCapture log;
  GameData record;
  // NaN is not equal to itself, so a record holding it could never pass an equality check after
  // reading back; the stored form puts 0 in its place.
  record.PlayTime = std::numeric_limits<float>::quiet_NaN();
  record.Stats.SecondChanceItem = static_cast<eCollectionItem>(161);
  // The setters take the lists as they are, unlike the Increase and Award operations, which ignore
  // values that are no member. That is how a record comes to hold such entries at all.
  record.Stats.SetPowerupEntries(
      {{ePowerup::Tsunami, 2}, {ePowerup::MaxPowerups, 1}, {static_cast<ePowerup>(-4), 1}});
  record.Stats.SetCollectionItemEntries(
      {{eCollectionItem::MaxCollectionItems, 1}, {eCollectionItem::Opal, 3}});
  record.Stats.SetAchievementEntries(
      {{eAchievement::MaxAchievements, DateTime()}, {eAchievement::Santa, DateTime::Now()}});
  // This holds two separate faults: a repeated key, of which the first value 1 must win, and a key
  // whose bytes C0 80 are not valid UTF-8.
  record.Options = GameData::OptionsMap{{"tutorial", 1}, {"tutorial", 2}, {"\xC0\x80", 3}};
  EXPECT_FALSE(IsStorable(record));

  // StorableForm gives back a new record in which bad entries are dropped and bad single values
  // replaced, while good neighbours such as Tsunami and Opal stay.
  const GameData stored = StorableForm(record);
  EXPECT_TRUE(IsStorable(stored));
  EXPECT_EQ(stored.PlayTime, 0.0f);
  EXPECT_EQ(stored.Stats.SecondChanceItem, eCollectionItem::MaxCollectionItems);
  EXPECT_EQ(stored.Stats.PowerupEntries(),
            (std::vector<GameData::OwnedPowerup>{{ePowerup::Tsunami, 2}}));
  EXPECT_EQ(stored.Stats.CollectionItemEntries(),
            (std::vector<GameData::OwnedCollectionItem>{{eCollectionItem::Opal, 3}}));
  // The size must be asserted before indexing. Only the achievement is compared, since its time
  // comes from DateTime::Now() and has no fixed expected value.
  ASSERT_EQ(stored.Stats.AchievementEntries().size(), 1u);
  EXPECT_EQ(stored.Stats.AchievementEntries()[0].Achievement, eAchievement::Santa);
  EXPECT_EQ(stored.Options, (GameData::OptionsMap{{"tutorial", 1}}));
  EXPECT_TRUE(log.Contains("left out"));

  // The writers get the raw `record`, not `stored`, which shows that they apply the same clean-up
  // themselves and callers need not call StorableForm first.
  const auto file = NrbfGameData::ReadGameData(NrbfGameData::Write(record));
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file.value(), stored);
  const auto json = GameDataJson::Read(GameDataJson::Write(record));
  ASSERT_TRUE(json) << json.error();
  EXPECT_EQ(json.value().Stats.PowerupEntries(), stored.Stats.PowerupEntries());
  const auto full = GameDataJson::FromFullJson(GameDataJson::ToFullJson(record));
  ASSERT_TRUE(full) << full.error();
  // FromFullJson yields a variant; std::get throws if it holds something other than a GameData,
  // and that fails the test too.
  EXPECT_EQ(std::get<GameData>(full.value()), stored);
}

TEST(RecordEdges, CountsAndCurrenciesSaturateInsteadOfWrapping) {
  engine::Random::InitState(5);
  GameData::GameStats s;
  s.IncreaseOwnedPowerup(ePowerup::SingleDaub, INT_MAX);
  // In 32-bit arithmetic INT_MAX + INT_MAX would wrap to -2.
  s.IncreaseOwnedPowerup(ePowerup::SingleDaub, INT_MAX);
  EXPECT_EQ(s.GetOwnedPowerupCount(ePowerup::SingleDaub), INT_MAX);
  // With a second powerup at INT_MAX, the sum over entries has to saturate as well, not just each
  // count.
  s.IncreaseOwnedPowerup(ePowerup::CoinSquare, INT_MAX);
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Basic), INT_MAX);
  EXPECT_EQ(s.CountOwnedPowerups(ePowerupType::Any), INT_MAX);
  s.IncreaseOwnedCollectionItem(eCollectionItem::Opal, INT_MAX);
  s.IncreaseOwnedCollectionItem(eCollectionItem::Opal, 1);
  EXPECT_EQ(s.GetOwnedCollectionItemCount(eCollectionItem::Opal), INT_MAX);

  // A set reward near the top: the balance stays at the top, never negative.
  s.Credits = INT_MAX - 10;
  // The two balances start at different distances from the top, 10 and 1, so each has to be
  // limited on its own.
  s.TotalCredits = INT_MAX - 1;
  CollectionItemsManager::AwardCollectionItemSetReward(eRoom::JewelMine, s);
  EXPECT_EQ(s.Credits, INT_MAX);
  EXPECT_EQ(s.TotalCredits, INT_MAX);
  s.Coins = INT_MAX - 3;
  AchievementsManager::PayReward(eAchievement::PotOGold, s);
  EXPECT_EQ(s.Coins, INT_MAX);
  // Starting exactly at the top leaves no room at all, so any positive reward must change nothing.
  s.Credits = INT_MAX;
  AchievementsManager::PayReward(eAchievement::OpulentCollection, s);
  EXPECT_EQ(s.Credits, INT_MAX);

  EXPECT_EQ(BingoRewardManager::GetUltraBlackoutReward(eRoom::JewelMine, INT_MAX), INT_MAX);
  // INT_MAX / 10 is itself in range; it is the multiplication inside the reward that passes the
  // top and has to be held at INT_MAX.
  EXPECT_EQ(BingoRewardManager::GetMegaBlackoutReward(eRoom::JewelMine, INT_MAX / 10), INT_MAX);
  EXPECT_EQ(BingoRewardManager::GetBlackoutReward(eRoom::JewelMine, -3), 0);
}

TEST(RecordEdges, NegativeAmountsChangeNothing) {
  engine::ScopedLogCapture quiet;
  GameData::GameStats s;
  // A real entry of 4 gives a wrong sign something to act on: adding -1 would leave 3, and
  // reducing by -100 would leave 104.
  s.IncreaseOwnedCollectionItem(eCollectionItem::Opal, 4);
  const GameData::GameStats before = s;
  // INT_MIN has no positive counterpart in int32_t, so code that negated the amount before
  // checking it would overflow.
  for (int32_t count : {-1, -100, INT_MIN}) {
    s.IncreaseOwnedPowerup(ePowerup::SingleDaub, count);
    s.ReduceOwnedPowerup(ePowerup::SingleDaub, count);
    s.IncreaseOwnedPowerup(ePowerup::Ninjas, count);  // no entry: none made either
    s.IncreaseOwnedCollectionItem(eCollectionItem::Opal, count);
    s.ReduceOwnedCollectionItem(eCollectionItem::Opal, count);
    s.IncreaseOwnedCollectionItem(eCollectionItem::Garnet, count);
  }
  EXPECT_EQ(s, before);
  // A reduction by more than there is stops at 0, however large.
  s.ReduceOwnedPowerup(ePowerup::SingleDaub, INT_MAX);
  EXPECT_EQ(s.GetOwnedPowerupCount(ePowerup::SingleDaub), 0);
}

TEST(RecordEdges, NegativeStoredCountsReadAsZero) {
  engine::ScopedLogCapture log;
  // Written with recognisable counts, then patched to negative ones.
  GameData g;
  g.Stats.SetPowerupEntries({{ePowerup::Tsunami, 0x1234}});
  g.Stats.SetCollectionItemEntries({{eCollectionItem::Opal, 0x5678}});
  auto bytes = NrbfGameData::Write(g);
  // Replaces the first four bytes that equal `from` and keeps the length, so the rest of the file
  // stays valid. Each offset is tried because integers in the file need not be aligned, and memcpy
  // makes such reads legal. The format stores integers little-endian and the match uses host
  // order, so this relies on a little-endian host.
  auto patch = [&](int32_t from, int32_t to) {
    // Written as `i + 4 <= size` because `size - 4` would wrap for a buffer shorter than four
    // bytes.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
      int32_t v = 0;
      std::memcpy(&v, bytes.data() + i, 4);
      if (v == from) {
        std::memcpy(bytes.data() + i, &to, 4);
        return;
      }
    }
    ADD_FAILURE() << "no " << from;
  };
  patch(0x1234, -7);
  patch(0x5678, INT_MIN);
  const auto file = NrbfGameData::ReadGameData(bytes);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file.value().Stats.GetOwnedPowerupCount(ePowerup::Tsunami), 0);
  EXPECT_EQ(file.value().Stats.GetOwnedCollectionItemCount(eCollectionItem::Opal), 0);
  EXPECT_TRUE(log.Contains("negative counts read as 0"));

  // The JSON reader must treat negative counts the same way; -2147483648 is INT_MIN, the lowest
  // value that still fits the field.
  const auto json =
      GameDataJson::Read(R"({"Stats":{"OwnedPowerups":[{"Powerup":24,"Count":-3}],)"
                         R"("OwnedCollectionItems":[{"Item":151,"Count":-2147483648}]}})");
  ASSERT_TRUE(json) << json.error();
  EXPECT_EQ(json.value().Stats.GetOwnedPowerupCount(ePowerup::Tsunami), 0);
  EXPECT_EQ(json.value().Stats.GetOwnedCollectionItemCount(eCollectionItem::Opal), 0);
  EXPECT_EQ(json.value().Stats.CountOwnedPowerups(ePowerupType::Any), 0);
}

TEST(RecordEdges, AnItemListedTwiceCountsOnceForItsSet) {
  // Room 3's ten items, Sword of Damocles twice: a list as a file may hold it.
  std::vector<GameData::OwnedCollectionItem> items;
  for (int32_t v = 30; v < 40; ++v) items.push_back({static_cast<eCollectionItem>(v), 1});
  // The repeat carries count 2, so the mistakes can be told apart: counting entries would give 11,
  // adding all the counts 12, and the right answer is 10.
  items.push_back({eCollectionItem::SwordofDamocles, 2});
  GameData g;
  g.Stats.SetCollectionItemEntries(items);
  const auto file = NrbfGameData::ReadGameData(NrbfGameData::Write(g));
  ASSERT_TRUE(file) << file.error();
  const GameData::GameStats& s = file.value().Stats;
  // Despite its name, this counts the collection items owned for the room.
  EXPECT_EQ(s.CountOwnedPowerupsForRoom(eRoom::Olympus), 10);
  EXPECT_EQ(s.GetUniqueOwnedCollectionItemsCount(), 10);
  EXPECT_EQ(s.CountTotalCollectedCollectionItems(), 10);
  EXPECT_EQ(s.GetOwnedCollectionItems().size(), 10u);
  EXPECT_TRUE(s.IsCollectionItemSetComplete(eRoom::Olympus));
  EXPECT_TRUE(AchievementChecks::CheckAchievement(eAchievement::MythicCollection, s, {}));

  // The same for powerups and achievements: the first entry is the one that counts.
  GameData::GameStats p;
  // The right answer is 2; adding the entries would give 7 and letting the last one win would give
  // 5.
  p.SetPowerupEntries({{ePowerup::Tsunami, 2}, {ePowerup::Tsunami, 5}});
  EXPECT_EQ(p.GetOwnedPowerupCount(ePowerup::Tsunami), 2);
  EXPECT_EQ(p.CountOwnedPowerups(ePowerupType::Any), 2);
  EXPECT_EQ(p.GetOwnedPowerups(), std::vector<ePowerup>{ePowerup::Tsunami});
  p.SetAchievementEntries({{eAchievement::Santa, DateTime()}, {eAchievement::Santa, DateTime()}});
  EXPECT_EQ(p.GetAwardedAchievementsCount(), 1);
}

// A record can hold a great many options; only a repeated key, however far from its first
// use, is left out of the stored forms, and the rest keep their order.
TEST(RecordEdges, ManyOptionsKeepTheirOrderAndOnlyRepeatedKeysAreLeftOut) {
  engine::ScopedLogCapture log;
  GameData::OptionsMap unique;
  // Values run from -7 to 19992, so negative ones are stored too and no value equals its position.
  for (int32_t i = 0; i < 20000; ++i) unique.emplace_back("key" + std::to_string(i), i - 7);
  GameData record;
  record.Options = unique;
  // The three repeats fall in the middle, near their first use and at the far end from it. Each
  // has a value unlike the first one (key3 holds -4 against 99), so keeping the wrong entry would
  // show.
  record.Options->insert(record.Options->begin() + 15000, {"key3", 99});
  record.Options->emplace_back("key19999", 5);
  record.Options->emplace_back("key0", 6);
  EXPECT_FALSE(IsStorable(record));
  // Copying `record` first keeps all other fields the same, so any difference found below lies in
  // the options.
  GameData expected = record;
  expected.Options = unique;
  EXPECT_TRUE(IsStorable(expected));
  EXPECT_EQ(StorableForm(record), expected);

  const auto file = NrbfGameData::ReadGameData(NrbfGameData::Write(record));
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file.value(), expected);
  const auto full = GameDataJson::FromFullJson(GameDataJson::ToFullJson(record));
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(std::get<GameData>(full.value()), expected);
}

}  // namespace
}  // namespace tb

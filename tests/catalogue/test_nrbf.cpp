// The MS-NRBF reader and writer: the fixture files written by a real .NET BinaryFormatter read
// to exactly its values, our writer reproduces them byte for byte, and damaged or hostile input
// is refused with a reason.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <variant>

#include "catalogue/NrbfGameData.h"
#include "catalogue/NrbfReader.h"
#include "test_nrbf_dump.h"

namespace tb {
namespace {

using test::Fixture;
using test::ReadBytes;

// Builds MS-NRBF bytes by hand.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(int v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& i32(int64_t v) {
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    return *this;
  }
  Bytes& u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& f32(float v) { return i32(std::bit_cast<uint32_t>(v)); }
  Bytes& str(std::string_view s) {
    size_t n = s.size();
    while (n >= 0x80) {
      u8(static_cast<int>((n & 0x7F) | 0x80));
      n >>= 7;
    }
    u8(static_cast<int>(n));
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
  Bytes& names(std::initializer_list<std::string_view> members) {
    i32(static_cast<int32_t>(members.size()));
    for (auto m : members) str(m);
    return *this;
  }
  Bytes& mpt_i32(int32_t v) { return u8(8).u8(8).i32(v); }
  Bytes& ref(int32_t id) { return u8(9).i32(id); }
  Bytes& end() { return u8(11); }
};

const std::vector<std::string> kStatNames = {"Level",
                                             "XP",
                                             "Coins",
                                             "TotalCoins",
                                             "CoinSquares",
                                             "Credits",
                                             "TotalCredits",
                                             "Score",
                                             "Chests",
                                             "Stars",
                                             "Bingos",
                                             "Blackouts",
                                             "MegaBlackouts",
                                             "UltraBlackouts",
                                             "TotalCards",
                                             "TotalInvites",
                                             "TotalCollectionGifts"};

class NrbfFixture : public testing::TestWithParam<std::string> {};

TEST_P(NrbfFixture, ReadsTheValuesDotNetReadsBack) {
  const auto bytes = ReadBytes(Fixture(GetParam()));
  ASSERT_FALSE(bytes.empty());
  const auto expected =
      test::NormalisePeerDump(nlohmann::json::parse(test::ReadText(Fixture(GetParam() + ".json"))));
  if (GetParam().find("facebook") != std::string::npos) {
    auto record = NrbfGameData::ReadFacebookData(bytes);
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(test::PeerDump(record.value()), expected);
  } else {
    auto record = NrbfGameData::ReadGameData(bytes);
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(test::PeerDump(record.value()), expected);
    // Our writer lays these files out as .NET does: they are read at once, and the graph
    // reads them to the same values.
    EXPECT_TRUE(NrbfGameData::ReadAsWritten(bytes).has_value());
    auto graph = NrbfGameData::ReadGameDataThroughGraph(bytes);
    ASSERT_TRUE(graph) << graph.error();
    EXPECT_EQ(test::PeerDump(graph.value()), expected);
  }
}

TEST_P(NrbfFixture, WriterReproducesTheFileByteForByte) {
  const auto bytes = ReadBytes(Fixture(GetParam()));
  auto any = NrbfGameData::ReadAny(bytes);
  ASSERT_TRUE(any) << any.error();
  const auto written =
      std::visit([](const auto& r) { return NrbfGameData::Write(r); }, any.value());
  ASSERT_LE(written.size(), bytes.size());
  // Whatever follows the message in the fixture is the stale tail of an older save.
  EXPECT_TRUE(std::equal(written.begin(), written.end(), bytes.begin()));
  if (GetParam().find("trailing") != std::string::npos) {
    EXPECT_LT(written.size(), bytes.size());
  } else {
    EXPECT_EQ(written.size(), bytes.size());
  }
}

TEST_P(NrbfFixture, EveryTruncationIsRefusedCleanly) {
  const auto bytes = ReadBytes(Fixture(GetParam()));
  auto any = NrbfGameData::ReadAny(bytes);
  ASSERT_TRUE(any);
  const size_t message =
      std::visit([](const auto& r) { return NrbfGameData::Write(r).size(); }, any.value());
  for (size_t length = 0; length < bytes.size(); ++length) {
    auto r = NrbfGameData::ReadAny(std::span(bytes.data(), length));
    if (length < message) {
      ASSERT_FALSE(r) << "prefix of " << length << " bytes was accepted";
      ASSERT_FALSE(r.error().empty());
    } else {
      ASSERT_TRUE(r) << "prefix of " << length << " bytes: " << r.error();
    }
  }
}

TEST_P(NrbfFixture, EverySingleBitFlipIsReadOrRefusedWithoutHarm) {
  auto bytes = ReadBytes(Fixture(GetParam()));
  size_t refused = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; bit += 3) {
      bytes[i] ^= static_cast<uint8_t>(1 << bit);
      auto r = NrbfGameData::ReadAny(bytes);
      if (!r) {
        ++refused;
        EXPECT_FALSE(r.error().empty());
      }
      bytes[i] ^= static_cast<uint8_t>(1 << bit);
    }
  }
  EXPECT_GT(refused, 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NrbfFixture,
                         testing::Values("default.gamedata.bin", "rich1.gamedata.bin",
                                         "rich2-trailing.gamedata.bin", "null-options.gamedata.bin",
                                         "default.facebook.bin", "logged-in.facebook.bin"),
                         [](const testing::TestParamInfo<std::string>& p) {
                           std::string n = p.param.substr(0, p.param.find(".bin"));
                           for (char& c : n) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return n;
                         });

TEST(Nrbf, NullOptionsStaysDistinctFromEmptyOptions) {
  GameData none;
  none.Options.reset();
  GameData empty;
  auto a = NrbfGameData::ReadGameData(NrbfGameData::Write(none));
  auto b = NrbfGameData::ReadGameData(NrbfGameData::Write(empty));
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a.value().Options.has_value());
  ASSERT_TRUE(b.value().Options.has_value());
  EXPECT_TRUE(b.value().Options->empty());
}

TEST(Nrbf, RichRecordRoundTrips) {
  GameData g;
  g.MusicOn = false;
  g.LastFreeCreditsTime = DateTime(638000000000000001, DateTimeKind::Utc);
  g.PlayTime = 0.1f;
  g.Stats.Level = 30;
  g.Stats.Coins = -5;
  g.Stats.SecondChanceItem = eCollectionItem::TheOswentEmerald;
  for (int p = 1; p < ToInt(ePowerup::MaxPowerups); ++p) {
    g.Stats.IncreaseOwnedPowerup(static_cast<ePowerup>(p), p);
  }
  for (int i = 0; i < 300; ++i) {
    g.Stats.IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(i % 160), 1);
  }
  for (int a = 0; a < ToInt(eAchievement::MaxAchievements); ++a) {
    g.Stats.AwardAchievement(static_cast<eAchievement>(a));
  }
  // More than 255 options: the unused array slots go in one long null run.
  for (int k = 0; k < 300; ++k) g.SetOption("key" + std::to_string(k), k * 7 - 1000);
  g.SetOption("ключ", 5);
  auto back = NrbfGameData::ReadGameData(NrbfGameData::Write(g));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back.value(), g);
}

// Records of every shape the writer has: each read at once, and through the graph, to itself.
std::vector<std::pair<std::string, GameData>> WrittenRecords() {
  std::vector<std::pair<std::string, GameData>> records;
  records.emplace_back("new", GameData{});
  {
    GameData g;
    g.Options.reset();
    g.MusicOn = false;
    g.VoiceOn = false;
    records.emplace_back("no_options", g);
  }
  {
    GameData g;
    g.AudioOn = false;
    g.Stats.SetPowerupEntries({});
    g.Stats.SecondChanceItem = static_cast<eCollectionItem>(0);
    g.LastFreeCreditsTime = DateTime(DateTime::MaxTicks, DateTimeKind::Local);
    g.PlayTime = -0.0f;
    records.emplace_back("empty_lists", g);
  }
  {
    GameData g;
    g.LastFreeCreditsTime = DateTime(638000000000000001, DateTimeKind::Utc);
    g.PlayTime = std::numeric_limits<float>::denorm_min();
    g.Stats.Level = std::numeric_limits<int32_t>::max();
    g.Stats.Coins = std::numeric_limits<int32_t>::min();
    g.Stats.TotalCollectionGifts = -1;
    g.Stats.SecondChanceItem = eCollectionItem::TheOswentEmerald;
    // An entry for no powerup (older files hold them) and one of count 0.
    g.Stats.SetPowerupEntries({{ePowerup::None, 2}, {ePowerup::Daub5, 0}, {ePowerup::Ninjas, 7}});
    g.Stats.SetCollectionItemEntries({{eCollectionItem::TheOswentEmerald, 1}});
    g.Stats.SetAchievementEntries(
        {{static_cast<eAchievement>(0), DateTime(1, DateTimeKind::Unspecified)},
         {static_cast<eAchievement>(ToInt(eAchievement::MaxAchievements) - 1),
          DateTime(DateTime::MaxTicks, DateTimeKind::Utc)},
         {static_cast<eAchievement>(3), DateTime(0, DateTimeKind::Local)}});
    // Sixteen options, one key long enough for a two-byte length, one not ASCII.
    g.SetOption(std::string(200, 'k'), 1);
    g.SetOption("ключ", -7);
    for (int k = 0; k < 13; ++k) g.SetOption("o" + std::to_string(k), k);
    records.emplace_back("edges", g);
  }
  {
    // List sizes around the capacities 4 and 8: no null, one null, a run of them.
    for (size_t n : {size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{8}}) {
      GameData g;
      std::vector<GameData::OwnedCollectionItem> items;
      for (size_t i = 0; i < n; ++i) {
        items.push_back({static_cast<eCollectionItem>(i), static_cast<int32_t>(i)});
      }
      g.Stats.SetCollectionItemEntries(items);
      records.emplace_back("items_" + std::to_string(n), g);
    }
  }
  {
    // 513 entries in a list of 1024: the unused slots are one run of more than 255 nulls.
    GameData g;
    std::vector<GameData::OwnedCollectionItem> items;
    for (int i = 0; i < 513; ++i) items.push_back({static_cast<eCollectionItem>(i % 160), i});
    g.Stats.SetCollectionItemEntries(items);
    for (int p = 1; p < ToInt(ePowerup::MaxPowerups); ++p) {
      g.Stats.IncreaseOwnedPowerup(static_cast<ePowerup>(p), p);
    }
    for (int a = 0; a < ToInt(eAchievement::MaxAchievements); ++a) {
      g.Stats.AwardAchievement(static_cast<eAchievement>(a));
    }
    records.emplace_back("long_lists", g);
  }
  return records;
}

TEST(Nrbf, WrittenRecordsReadAtOnceAndThroughTheGraphAlike) {
  for (const auto& [name, g] : WrittenRecords()) {
    SCOPED_TRACE(name);
    const auto bytes = NrbfGameData::Write(g);
    const auto fast = NrbfGameData::ReadAsWritten(bytes);
    ASSERT_TRUE(fast.has_value());
    EXPECT_EQ(*fast, g);
    const auto graph = NrbfGameData::ReadGameDataThroughGraph(bytes);
    ASSERT_TRUE(graph) << graph.error();
    EXPECT_EQ(graph.value(), g);
    auto any = NrbfGameData::ReadAny(bytes);
    ASSERT_TRUE(any) << any.error();
    ASSERT_TRUE(std::holds_alternative<GameData>(any.value()));
    EXPECT_EQ(std::get<GameData>(any.value()), g);
  }
}

// When the bytes are read at once, the graph reads them to the same record, and so does
// ReadGameData. (Bytes not read at once go to the graph by ReadGameData itself.)
void ExpectReadsAlike(std::span<const uint8_t> bytes, size_t& fast_taken) {
  const auto fast = NrbfGameData::ReadAsWritten(bytes);
  if (!fast) return;
  ++fast_taken;
  const auto graph = NrbfGameData::ReadGameDataThroughGraph(bytes);
  ASSERT_TRUE(graph) << graph.error();
  ASSERT_EQ(*fast, graph.value());
  const auto read = NrbfGameData::ReadGameData(bytes);
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read.value(), graph.value());
}

TEST(Nrbf, ReadingAtOnceAgreesWithTheGraphOnAnyDamage) {
  GameData g;
  g.Stats.SetPowerupEntries({{ePowerup::Daub5, 3}, {ePowerup::Ninjas, 1}});
  g.Stats.SetCollectionItemEntries({{eCollectionItem::TheOswentEmerald, 2}});
  g.Stats.SetAchievementEntries(
      {{static_cast<eAchievement>(2), DateTime(638000000000000000, DateTimeKind::Utc)}});
  g.SetOption("tutorial", 1);
  g.SetOption("intro", 3);
  auto bytes = NrbfGameData::Write(g);
  size_t fast_taken = 0;
  size_t reads = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      bytes[i] ^= static_cast<uint8_t>(1 << bit);
      ExpectReadsAlike(bytes, fast_taken);
      bytes[i] ^= static_cast<uint8_t>(1 << bit);
      ++reads;
      if (testing::Test::HasFatalFailure()) FAIL() << "byte " << i << " bit " << bit;
    }
  }
  for (size_t length = 0; length <= bytes.size(); ++length) {
    ExpectReadsAlike(std::span(bytes.data(), length), fast_taken);
    ++reads;
    if (testing::Test::HasFatalFailure()) FAIL() << "prefix of " << length << " bytes";
  }
  // Flips in values (a count, a date, a key's letter) still read at once; the full file too.
  EXPECT_GT(fast_taken, 1u);
  EXPECT_LT(fast_taken, reads);
  // A stale tail after the end is ignored by both.
  bytes.insert(bytes.end(), {6, 1, 0, 0, 0, 1, 'x'});
  const auto fast = NrbfGameData::ReadAsWritten(bytes);
  ASSERT_TRUE(fast.has_value());
  EXPECT_EQ(*fast, g);
}

TEST(Nrbf, WhatTheGraphTakesDifferentlyIsLeftToIt) {
  // A negative count reads as none left; a boolean stored as 2 reads as true; a map of more
  // options than read at once. None is the writer's layout of the record read.
  GameData negative;
  negative.Stats.SetPowerupEntries({{ePowerup::Ninjas, 77}});
  auto negative_bytes = NrbfGameData::Write(negative);
  {
    const uint8_t count77[] = {32, 0, 0, 0, 77, 0, 0, 0};
    auto it = std::search(negative_bytes.begin(), negative_bytes.end(), std::begin(count77),
                          std::end(count77));
    ASSERT_NE(it, negative_bytes.end());
    it[4] = 0xFF;
    it[5] = 0xFF;
    it[6] = 0xFF;
    it[7] = 0xFF;
  }
  GameData two;
  two.MusicOn = false;
  auto two_bytes = NrbfGameData::Write(two);
  {
    // MusicOn is the first byte after the root class's library id (2).
    const uint8_t lib_then_false[] = {2, 0, 0, 0, 0, 1, 1};
    auto it = std::search(two_bytes.begin(), two_bytes.end(), std::begin(lib_then_false),
                          std::end(lib_then_false));
    ASSERT_NE(it, two_bytes.end());
    it[4] = 2;
  }
  GameData many;
  for (int k = 0; k < 17; ++k) many.SetOption("o" + std::to_string(k), k);
  const auto many_bytes = NrbfGameData::Write(many);

  EXPECT_FALSE(NrbfGameData::ReadAsWritten(negative_bytes).has_value());
  auto n = NrbfGameData::ReadGameData(negative_bytes);
  ASSERT_TRUE(n) << n.error();
  EXPECT_EQ(n.value().Stats.PowerupEntries(),
            (std::vector<GameData::OwnedPowerup>{{ePowerup::Ninjas, 0}}));

  EXPECT_FALSE(NrbfGameData::ReadAsWritten(two_bytes).has_value());
  auto t = NrbfGameData::ReadGameData(two_bytes);
  ASSERT_TRUE(t) << t.error();
  EXPECT_TRUE(t.value().MusicOn);

  EXPECT_FALSE(NrbfGameData::ReadAsWritten(many_bytes).has_value());
  auto m = NrbfGameData::ReadGameData(many_bytes);
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m.value(), many);
}

TEST(Nrbf, FacebookRecordRoundTrips) {
  for (bool v : {false, true}) {
    auto back = NrbfGameData::ReadFacebookData(NrbfGameData::Write(FacebookData{v}));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value().LoggedInBefore, v);
  }
}

TEST(Nrbf, ReadAnyTellsTheRecordsApart) {
  auto g = NrbfGameData::ReadAny(ReadBytes(Fixture("rich1.gamedata.bin")));
  auto f = NrbfGameData::ReadAny(ReadBytes(Fixture("logged-in.facebook.bin")));
  ASSERT_TRUE(g && f);
  EXPECT_TRUE(std::holds_alternative<GameData>(g.value()));
  ASSERT_TRUE(std::holds_alternative<FacebookData>(f.value()));
  EXPECT_TRUE(std::get<FacebookData>(f.value()).LoggedInBefore);
  // The wrong kind of record is refused by the specific readers.
  EXPECT_FALSE(NrbfGameData::ReadGameData(ReadBytes(Fixture("default.facebook.bin"))));
}

// A record in forms .NET's writer does not use for it but a reader must take: classes without
// member types and primitive values in typed records, forward references and a cycle, a
// library declared in the middle of values, inline arrays of every single-dimension kind, an
// offset array, null runs, a map with a null comparer, a bare integer for an enumeration, an
// Int16 where an Int32 is stored, extra members and stale bytes after the end.
TEST(Nrbf, ReadsEveryRecordKindOfSuchAGraph) {
  Bytes f;
  f.header(1).u8(12).i32(5).str("Some.Other.Library");
  f.u8(3).i32(1).str("Whatever.GameData");
  f.names({"Extra0", "MusicOn", "AudioOn", "VoiceOn", "LastFreeCreditsTime", "Stats", "PlayTime",
           "Options", "Extra1", "Extra2", "Extra3", "Extra4"});
  f.i32(5);
  f.mpt_i32(77);                                                           // Extra0
  f.u8(8).u8(1).u8(0);                                                     // MusicOn
  f.u8(8).u8(1).u8(1);                                                     // AudioOn
  f.u8(8).u8(1).u8(0);                                                     // VoiceOn
  f.u8(8).u8(13).u64(uint64_t{638000000000000000} | (uint64_t{1} << 62));  // Utc
  f.ref(2);                                                                // Stats, further on
  f.u8(8).u8(11).f32(2.5f);                                                // PlayTime
  f.ref(3);                                                                // Options
  f.u8(15).i32(40).i32(3).u8(8).i32(1).i32(2).i32(3);             // Extra1: ArraySinglePrimitive
  f.u8(17).i32(41).i32(3).u8(6).i32(42).str("a").u8(10).ref(42);  // Extra2: ArraySingleString
  f.u8(8).u8(3).u8(0xC3).u8(0xA9);                                // Extra3: a Char, 'é'
  f.u8(8).u8(5).str("1.5");                                       // Extra4: a Decimal

  // Stats: a system class without member types.
  std::vector<std::string_view> stat_names(kStatNames.begin(), kStatNames.end());
  f.u8(2).i32(2).str("S").i32(static_cast<int32_t>(stat_names.size() + 5));
  for (auto n : stat_names) f.str(n);
  f.str("SecondChanceItem").str("OwnedPowerups").str("OwnedCollectionItems");
  f.str("CollectedAchievements").str("Self");
  f.u8(8).u8(7).u8(7).u8(0);  // Level as an Int16: 7
  for (size_t i = 1; i < stat_names.size(); ++i) f.mpt_i32(static_cast<int32_t>(100 + i));
  f.mpt_i32(42);             // SecondChanceItem, bare
  f.ref(10).ref(11).u8(10);  // lists; no achievement list at all
  f.ref(1);                  // a cycle back to the root

  // Options: typed, a null comparer, pairs in an inline object array.
  f.u8(4).i32(3).str("Dict").names({"Version", "Comparer", "HashSize", "KeyValuePairs"});
  f.u8(0).u8(2).u8(0).u8(5).u8(8).u8(8);
  f.i32(9).u8(10).i32(3);
  f.u8(16).i32(20).i32(2);
  f.u8(4).i32(-21).str("KVP").names({"key", "value"}).u8(1).u8(0).u8(8);
  f.u8(6).i32(22).str("tutorial").i32(1);
  f.u8(1).i32(-23).i32(-21).u8(6).i32(24).str("usedpowerups").i32(-5);

  // The powerup list and its array, with a library declared between values.
  f.u8(4).i32(10).str("L").names({"_items", "_size", "_version"}).u8(5).u8(0).u8(0).u8(8).u8(8);
  f.ref(12).i32(2).i32(99);
  f.u8(16).i32(12).i32(5);
  f.u8(12).i32(7).str("Late.Library");
  f.u8(5).i32(13).str("P").names({"Powerup", "Count"}).u8(4).u8(0).str("ePowerup").i32(7).u8(8);
  f.i32(7);
  f.u8(5).i32(-14).str("E").names({"value__"}).u8(0).u8(8).i32(7).i32(11).i32(4);
  f.u8(1).i32(15).i32(13).u8(1).i32(-16).i32(-14).i32(32).i32(0);
  f.u8(14).i32(3);

  // The item list: its array is an offset array of objects, declared in a later library.
  f.u8(4).i32(11).str("L2").names({"_items", "_size", "_version"}).u8(2).u8(0).u8(0).u8(8).u8(8);
  f.ref(12 + 18).i32(1).i32(1);
  f.u8(7).i32(30).u8(3).i32(1).i32(3).i32(0).u8(2);
  f.ref(31).u8(13).u8(2);
  f.u8(12).i32(6).str("Third.Library");
  f.u8(3).i32(31).str("I").names({"Item", "Count"}).i32(6).mpt_i32(159).mpt_i32(2);
  f.end();
  f.str("stale");

  auto r = NrbfGameData::ReadGameData(f.b);
  ASSERT_TRUE(r) << r.error();
  const GameData& g = r.value();
  EXPECT_FALSE(g.MusicOn);
  EXPECT_TRUE(g.AudioOn);
  EXPECT_FALSE(g.VoiceOn);
  EXPECT_EQ(g.LastFreeCreditsTime, DateTime(638000000000000000, DateTimeKind::Utc));
  EXPECT_EQ(g.PlayTime, 2.5f);
  ASSERT_TRUE(g.Options.has_value());
  EXPECT_EQ(*g.Options, (GameData::OptionsMap{{"tutorial", 1}, {"usedpowerups", -5}}));
  EXPECT_EQ(g.Stats.Level, 7);
  EXPECT_EQ(g.Stats.XP, 101);
  EXPECT_EQ(g.Stats.TotalCollectionGifts, 116);
  EXPECT_EQ(g.Stats.SecondChanceItem, static_cast<eCollectionItem>(42));
  EXPECT_EQ(g.Stats.PowerupEntries(),
            (std::vector<GameData::OwnedPowerup>{{ePowerup::BlackHole, 4}, {ePowerup::Ninjas, 0}}));
  EXPECT_EQ(g.Stats.CollectionItemEntries(),
            (std::vector<GameData::OwnedCollectionItem>{{eCollectionItem::TheOswentEmerald, 2}}));
  EXPECT_TRUE(g.Stats.AchievementEntries().empty());
}

// Bytes of a written record with one 8-byte pattern replaced.
std::vector<uint8_t> Patched(const GameData& g, uint64_t from, uint64_t to) {
  auto bytes = NrbfGameData::Write(g);
  for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
    uint64_t v = 0;
    std::memcpy(&v, bytes.data() + i, 8);
    if (v == from) {
      std::memcpy(bytes.data() + i, &to, 8);
      return bytes;
    }
  }
  ADD_FAILURE() << "pattern not found";
  return bytes;
}

// The writer never writes what the reader refuses, so refused files are made by patching the
// first occurrence of `from` in a written one.
std::vector<uint8_t> PatchedBytes(const GameData& g, std::vector<uint8_t> from,
                                  const std::vector<uint8_t>& to) {
  auto bytes = NrbfGameData::Write(g);
  auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  if (it == bytes.end()) {
    ADD_FAILURE() << "pattern not found";
    return bytes;
  }
  std::copy(to.begin(), to.end(), it);
  return bytes;
}

struct BadCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;
};

std::vector<BadCase> BadCases() {
  std::vector<BadCase> cases;
  auto add = [&](const char* name, const Bytes& b, const char* reason) {
    cases.push_back({name, b.b, reason});
  };
  add("empty", Bytes{}, "unexpected end");
  add("no_header", Bytes{}.u8(12).i32(2).str("x").end(), "no stream header");
  add("no_end", Bytes{}.header(), "no end record");
  add("version", Bytes{}.u8(0).i32(1).i32(-1).i32(2).i32(0).end(), "format version 2.0");
  add("method_call", Bytes{}.header().u8(21).i32(0).end(), "unexpected record type 21");
  add("reference_at_top", Bytes{}.header().ref(1).end(), "unexpected record type 9");
  add("missing_root", Bytes{}.header(5).u8(6).i32(1).str("x").end(), "root object 5 is missing");
  add("root_is_string", Bytes{}.header(1).u8(6).i32(1).str("x").end(),
      "root object is not a class");
  add("duplicate_id", Bytes{}.header(1).u8(4).i32(1).str("A").names({}).u8(6).i32(1).str("x").end(),
      "used twice");
  add("duplicate_far_id",
      Bytes{}
          .header(1)
          .u8(4)
          .i32(0x40000000)
          .str("A")
          .names({})
          .u8(6)
          .i32(0x40000000)
          .str("x")
          .end(),
      "object id 1073741824 is used twice");
  // Two boxed values of one id, the second (a ClassWithId) right after the first.
  add("duplicate_boxed_id",
      Bytes{}
          .header(1)
          .u8(2)
          .i32(1)
          .str("A")
          .names({"a", "b"})
          .u8(4)
          .i32(-2)
          .str("E")
          .names({"value__"})
          .u8(0)
          .u8(8)
          .i32(7)
          .u8(1)
          .i32(-2)
          .i32(-2)
          .i32(8)
          .end(),
      "object id -2 is used twice");
  add("member_count", Bytes{}.header(1).u8(4).i32(1).str("A").i32(1000000).end(),
      "member count larger than the data left");
  add("negative_count", Bytes{}.header(1).u8(4).i32(1).str("A").i32(-1).end(), "negative");
  add("primitive_array", Bytes{}.header(1).u8(15).i32(1).i32(0x7FFFFFFF).u8(9).end(),
      "array larger than the data left");
  add("array_too_large",
      Bytes{}.header(1).u8(7).i32(1).u8(2).i32(3).i32(0x10000).i32(0x10000).i32(2).u8(2).end(),
      "array too large");
  add("null_run_in_member", Bytes{}.header(1).u8(2).i32(1).str("A").names({"a"}).u8(13).u8(2).end(),
      "run of nulls outside an array");
  add("null_run_past_end", Bytes{}.header(1).u8(16).i32(1).i32(2).u8(13).u8(3).end(),
      "past the end of the array");
  add("empty_null_run", Bytes{}.header(1).u8(16).i32(1).i32(2).u8(14).i32(0).end(),
      "empty run of nulls");
  add("unknown_metadata", Bytes{}.header(1).u8(1).i32(1).i32(99).end(), "unknown metadata 99");
  add("undeclared_library", Bytes{}.header(1).u8(5).i32(1).str("A").names({}).i32(3).end(),
      "undeclared library");
  add("library_twice", Bytes{}.header(1).u8(12).i32(2).str("x").u8(12).i32(2).str("y").end(),
      "declared twice");
  add("bad_primitive", Bytes{}.header(1).u8(2).i32(1).str("A").names({"a"}).u8(8).u8(4).end(),
      "bad primitive type 4");
  add("string_primitive_member",
      Bytes{}.header(1).u8(4).i32(1).str("A").names({"a"}).u8(0).u8(18).end(),
      "bad primitive type 18");
  add("bad_member_type", Bytes{}.header(1).u8(4).i32(1).str("A").names({"a"}).u8(8).end(),
      "bad member type 8");
  add("bad_array_shape", Bytes{}.header(1).u8(7).i32(1).u8(6).i32(1).end(), "bad array shape");
  add("single_with_rank_2", Bytes{}.header(1).u8(7).i32(1).u8(0).i32(2).end(), "bad array rank");
  add("string_too_long", Bytes{}.header(1).u8(6).i32(1).u8(0x7F).end(),
      "string longer than the data left");
  add("string_length_overflow",
      Bytes{}.header(1).u8(6).i32(1).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0x7F).end(),
      "bad string length");
  add("bad_char", Bytes{}.header(1).u8(2).i32(1).str("A").names({"a"}).u8(8).u8(3).u8(0xFF).end(),
      "bad UTF-8 character");
  add("stream_header_in_value", Bytes{}.header(1).u8(2).i32(1).str("A").names({"a"}).u8(0).end(),
      "unexpected record type 0 in a value");
  {
    // Each level an inline object holding the next.
    Bytes deep;
    deep.header(1);
    for (int i = 0; i < 100; ++i) deep.u8(2).i32(i + 1).str("N").names({"n"});
    deep.u8(10).end();
    add("nesting", deep, "nested too deeply");
  }
  // Graphs that parse but are no player record.
  cases.push_back({"facebook_record", ReadBytes(Fixture("default.facebook.bin")),
                   "GameData has no member MusicOn"});
  {
    // SecondChanceItem 157, then the reference to the first list.
    GameData g;
    g.Stats.SecondChanceItem = static_cast<eCollectionItem>(157);
    cases.push_back({"enum_out_of_range", PatchedBytes(g, {157, 0, 0, 0, 9}, {161, 0, 0, 0, 9}),
                     "value 161 is unknown"});
  }
  {
    // The entry's value 32 followed by its count 77.
    GameData g;
    g.Stats.SetPowerupEntries({{ePowerup::Ninjas, 77}});
    cases.push_back({"powerup_out_of_range",
                     Patched(g, (uint64_t{77} << 32) | 32, (uint64_t{77} << 32) | 33),
                     "value 33 is unknown"});
  }
  {
    GameData g;
    g.LastFreeCreditsTime = DateTime(0x0123456789ABCDEF, DateTimeKind::Unspecified);
    cases.push_back({"date_past_max", Patched(g, 0x0123456789ABCDEF, 0x3FFFFFFFFFFFFFFF),
                     "past the last representable date"});
  }
  {
    // Play time decides between the local and the server copy: it must be a number.
    GameData g;
    g.PlayTime = 1234.5f;
    auto bytes = NrbfGameData::Write(g);
    const uint32_t from = std::bit_cast<uint32_t>(1234.5f);
    const uint32_t nan = std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN());
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
      if (std::memcmp(bytes.data() + i, &from, 4) == 0) {
        std::memcpy(bytes.data() + i, &nan, 4);
        break;
      }
    }
    cases.push_back({"play_time_nan", bytes, "PlayTime is not a finite number"});
  }
  {
    GameData g;
    g.Options = GameData::OptionsMap{{"keyA", 1}, {"keyB", 2}};
    cases.push_back({"duplicate_key",
                     PatchedBytes(g, {4, 'k', 'e', 'y', 'B'}, {4, 'k', 'e', 'y', 'A'}),
                     "the key \"keyA\" twice"});
  }
  {
    GameData g;
    g.Options = GameData::OptionsMap{{"zz", 1}};
    cases.push_back({"key_not_utf8", PatchedBytes(g, {2, 'z', 'z'}, {2, 0xC0, 0x80}), "not UTF-8"});
  }
  {
    // The Stats reference pointed at an object that does not exist.
    auto bytes = NrbfGameData::Write(GameData{});
    const uint8_t ref3[] = {9, 3, 0, 0, 0};
    auto it = std::search(bytes.begin(), bytes.end(), std::begin(ref3), std::end(ref3));
    EXPECT_NE(it, bytes.end());
    if (it != bytes.end()) it[1] = 0x63;
    cases.push_back({"dangling_reference", bytes, "GameData.Stats is not an object"});
  }
  {
    // A list claiming more entries than its array holds.
    GameData g;
    auto bytes = NrbfGameData::Write(g);
    const uint8_t size21[] = {0x15, 0, 0, 0, 0x15, 0, 0, 0};
    auto it = std::search(bytes.begin(), bytes.end(), std::begin(size21), std::end(size21));
    EXPECT_NE(it, bytes.end());
    if (it != bytes.end()) it[0] = 0x40;
    cases.push_back({"list_size", bytes, "_size is out of range"});
    if (it != bytes.end()) it[0] = 0x16;  // 22 of a capacity of 32: the 22nd slot is null
    cases.push_back({"list_null_entry", bytes, "has a null entry"});
  }
  return cases;
}

TEST(Nrbf, RefusesDamagedAndForeignInputWithAReason) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
    auto r = NrbfGameData::ReadGameData(c.bytes);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
  }
}

TEST(Nrbf, ParserReportsTheOffsetOfTheFault) {
  auto r = NrbfReader::Parse(Bytes{}.header().u8(21).b);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("at byte 17"), std::string::npos) << r.error();
}

TEST(Nrbf, FindsObjectsByAnyId) {
  // Ids near zero of both signs, one far from the rest, and boxed values met before.
  Bytes f;
  f.header(1).u8(2).i32(1).str("R").names({"near", "far", "box1", "box2"});
  f.ref(2).ref(0x7FFFFFF0);
  f.u8(4).i32(-3).str("E").names({"value__"}).u8(0).u8(8).i32(7);
  f.u8(1).i32(-4).i32(-3).i32(9);
  f.u8(6).i32(2).str("n").u8(6).i32(0x7FFFFFF0).str("f").end();
  auto r = NrbfReader::Parse(f.b);
  ASSERT_TRUE(r) << r.error();
  const NrbfGraph& g = r.value();
  ASSERT_NE(g.Find(2), nullptr);
  EXPECT_EQ(g.Text(*g.Find(2)), "n");
  ASSERT_NE(g.Find(0x7FFFFFF0), nullptr);
  EXPECT_EQ(g.Text(*g.Find(0x7FFFFFF0)), "f");
  for (int32_t absent : {0, 3, -1, -2, 0x7FFFFFEF, -0x7FFFFFF0, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(g.Find(absent), nullptr) << absent;
  }
  const NrbfObject* root = g.Root();
  ASSERT_NE(root, nullptr);
  const int32_t expected[] = {7, 9};
  const char* boxes[] = {"box1", "box2"};
  for (int i = 0; i < 2; ++i) {
    const NrbfValue* v = g.Member(*root, boxes[i]);
    ASSERT_NE(v, nullptr);
    const NrbfObject* box = g.Resolve(*v);
    ASSERT_NE(box, nullptr) << boxes[i];
    EXPECT_EQ(g.Layout(*box).name, "E");
    const NrbfValue* inner = g.Member(*box, "value__");
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->Is(NrbfPrimitive::Int32));
    EXPECT_EQ(static_cast<int32_t>(inner->bits), expected[i]);
  }
}

TEST(Nrbf, BoxedValuesCountTowardsTheNestingLimit) {
  // `levels` inline objects each holding the next, the last holding a boxed value of a class
  // declared at the top: that value sits at depth `levels`.
  auto nested = [](int levels) {
    Bytes f;
    f.header(100).u8(4).i32(50).str("E").names({"value__"}).u8(0).u8(8).i32(1);
    for (int i = 0; i < levels; ++i) f.u8(2).i32(100 + i).str("N").names({"n"});
    f.u8(1).i32(1000).i32(50).i32(5).end();
    return f.b;
  };
  auto deepest = NrbfReader::Parse(nested(NrbfReader::kMaxDepth));
  ASSERT_TRUE(deepest) << deepest.error();
  ASSERT_NE(deepest.value().Find(1000), nullptr);
  auto too_deep = NrbfReader::Parse(nested(NrbfReader::kMaxDepth + 1));
  ASSERT_FALSE(too_deep);
  EXPECT_NE(too_deep.error().find("nested too deeply"), std::string::npos) << too_deep.error();
}

TEST(Nrbf, AHugeNullRunCostsNoMemory) {
  // Two billion nulls in six bytes: the reader stores only what is there.
  auto r = NrbfReader::Parse(Bytes{}
                                 .header(1)
                                 .u8(4)
                                 .i32(1)
                                 .str("A")
                                 .names({"a"})
                                 .u8(5)
                                 .ref(2)
                                 .u8(16)
                                 .i32(2)
                                 .i32(0x7FFFFFFF)
                                 .u8(14)
                                 .i32(0x7FFFFFFF)
                                 .end()
                                 .b);
  ASSERT_TRUE(r) << r.error();
  const NrbfObject* array = r.value().Find(2);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->length, 0x7FFFFFFF);
  EXPECT_EQ(array->count, 0u);
}

}  // namespace
}  // namespace tb

// The JSON form of the player record (the save-game server's text).

#include <gtest/gtest.h>

#include "catalogue/GameDataJson.h"
#include "engine/Log.h"

namespace tb {
namespace {

using nlohmann::ordered_json;

// Builds a record that differs from a new one in fields of each kind (flags, numbers, enums,
// lists), so a field lost on the way through JSON shows up as a difference.
GameData RichRecord() {
  engine::ScopedLogCapture quiet;
  GameData g;
  g.MusicOn = false;
  g.VoiceOn = false;
  // The form does not carry this time, nor the option set at the end. Both are given values so
  // that the tests can prove they are left out.
  g.LastFreeCreditsTime = DateTime::Now();
  g.PlayTime = 1234.567f;
  g.Stats.Level = 12;
  g.Stats.Credits = 999;
  g.Stats.TotalCollectionGifts = 3;
  g.Stats.SecondChanceItem = eCollectionItem::Hook;
  // Brings the count down to zero. The entry stays in the list, and the field test expects it
  // written with "Count" 0.
  g.Stats.ReduceOwnedPowerup(ePowerup::SingleDaub, 3);
  g.Stats.IncreaseOwnedPowerup(ePowerup::Ninjas, 2);
  g.Stats.IncreaseOwnedCollectionItem(eCollectionItem::Opal, 1);
  g.Stats.IncreaseOwnedCollectionItem(eCollectionItem::FlipFlops, 0);
  // Awarded with the higher value first, 33 before 0, so a writer that sorted achievements would
  // be noticed.
  g.Stats.AwardAchievement(eAchievement::Santa);
  g.Stats.AwardAchievement(eAchievement::Bingo);
  g.SetOption("tutorial", 1);
  return g;
}

TEST(GameDataJson, HasTheFieldsInDeclarationOrderAndNoDatesOrOptions) {
  const std::string text = GameDataJson::Write(RichRecord());
  // The ordered type keeps keys as they stand in the text; plain nlohmann::json would sort them
  // and hide a wrong field order.
  const auto j = ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"MusicOn", "AudioOn", "VoiceOn", "Stats", "PlayTime"}));
  std::vector<std::string> stats;
  for (const auto& [k, v] : j["Stats"].items()) stats.push_back(k);
  EXPECT_EQ(stats, (std::vector<std::string>{"Level",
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
                                             "TotalCollectionGifts",
                                             "SecondChanceItem",
                                             "OwnedPowerups",
                                             "OwnedCollectionItems",
                                             "CollectedAchievements"}));
  // Searches the raw text rather than the parsed tree, so the name is caught at any depth. The
  // search for "Date" below covers the dates inside achievement entries in the same way.
  EXPECT_EQ(text.find("LastFreeCreditsTime"), std::string::npos);
  EXPECT_EQ(text.find("Options"), std::string::npos);
  EXPECT_EQ(text.find("Date"), std::string::npos);
  EXPECT_EQ(text.find(' '), std::string::npos);  // compact
  // Enums are written as their integer values, so renumbering an enum would change the meaning of
  // saved text.
  EXPECT_EQ(j["Stats"]["SecondChanceItem"], 69);
  EXPECT_EQ(j["Stats"]["OwnedPowerups"][0], (ordered_json{{"Powerup", 1}, {"Count", 0}}));
  // A powerup the player did not have before is appended at the end, and list order is kept in the
  // text.
  EXPECT_EQ(j["Stats"]["OwnedPowerups"].back(), (ordered_json{{"Powerup", 32}, {"Count", 2}}));
  EXPECT_EQ(j["Stats"]["OwnedCollectionItems"][0], (ordered_json{{"Item", 151}, {"Count", 1}}));
  // Award order is kept, and each entry holds the achievement alone, without its date.
  EXPECT_EQ(j["Stats"]["CollectedAchievements"],
            (ordered_json::array({{{"Achievement", 33}}, {{"Achievement", 0}}})));
  EXPECT_EQ(j["MusicOn"], false);
}

TEST(GameDataJson, ReadsBackEverythingItCarries) {
  const GameData g = RichRecord();
  auto back = GameDataJson::Read(GameDataJson::Write(g));
  // Must stop the test on failure, because value() is used below; the message prints the reader's
  // reason.
  ASSERT_TRUE(back) << back.error();
  // The expectation starts as a full copy and only the parts that are not carried are reset, so a
  // field added to the record is compared without a change here, provided its equality covers it.
  GameData expected = g;
  // What the form does not carry comes back as a new record has it.
  expected.LastFreeCreditsTime = DateTime::MinValue();
  expected.Options = GameData::OptionsMap{};
  // The entries are changed in a local copy, so they have to be set back before the comparison.
  auto achievements = expected.Stats.AchievementEntries();
  for (auto& a : achievements) a.Date = DateTime::MinValue();
  expected.Stats.SetAchievementEntries(achievements);
  EXPECT_EQ(back.value(), expected);
  EXPECT_EQ(back.value().PlayTime, 1234.567f);
}

TEST(GameDataJson, AbsentFieldsKeepTheDefaults) {
  auto r = GameDataJson::Read(
      R"({"AudioOn":false,"Stats":{"Coins":5,"OwnedCollectionItems":[{"Item":3}]}})");
  ASSERT_TRUE(r) << r.error();
  const GameData& g = r.value();
  EXPECT_TRUE(g.MusicOn);
  EXPECT_FALSE(g.AudioOn);
  EXPECT_EQ(g.Stats.Coins, 5);
  EXPECT_EQ(g.Stats.Credits, 60);
  EXPECT_EQ(g.Stats.SecondChanceItem, eCollectionItem::MaxCollectionItems);
  // An absent list leaves the starting powerups alone, unlike the empty list tested further down.
  EXPECT_EQ(g.Stats.PowerupEntries(), GameData{}.Stats.PowerupEntries());  // starting powerups
  // The entry gave "Item" but no "Count", which is read as zero.
  EXPECT_EQ(g.Stats.CollectionItemEntries(),
            (std::vector<GameData::OwnedCollectionItem>{{eCollectionItem::Umbrella, 0}}));
  ASSERT_TRUE(GameDataJson::Read("{}"));
  EXPECT_EQ(GameDataJson::Read("{}").value(), GameData{});
  // An empty list replaces the starting powerups.
  auto none = GameDataJson::Read(R"({"Stats":{"OwnedPowerups":[]}})");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none.value().Stats.PowerupEntries().empty());
  // Integral floats and unknown keys are taken.
  auto loose = GameDataJson::Read(R"({"Stats":{"Level":7.0},"Extra":[1,2]})");
  ASSERT_TRUE(loose) << loose.error();
  EXPECT_EQ(loose.value().Stats.Level, 7);
}

TEST(GameDataJson, BadTextIsRefusedAndTheTargetKeptWhole) {
  // Many cases sit just past a limit: 2147483648 is one above the largest int32_t, and 2.5 is
  // refused although 7.0 is taken as 7. 1e300 fits a double but not the float PlayTime.
  // MaxCollectionItems has to stay acceptable for SecondChanceItem, since a new record holds it.
  // Reasons give the path of the bad field, with list indexes counted from 0.
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "not valid JSON"},
      {"{\"MusicOn\":true", "not valid JSON"},
      {"[1,2]", "not a JSON object"},
      {R"({"MusicOn":1})", "\"MusicOn\" is not true or false"},
      {R"({"PlayTime":"10"})", "\"PlayTime\" is not a number"},
      {R"({"PlayTime":1e300})", "\"PlayTime\" is out of range"},
      {R"({"Stats":[]})", "\"Stats\" is not an object"},
      {R"({"Stats":{"Level":"5"}})", "\"Stats.Level\" is not a number"},
      {R"({"Stats":{"Level":null}})", "\"Stats.Level\" is not a number"},
      {R"({"Stats":{"Level":2.5}})", "\"Stats.Level\" is not an integer"},
      {R"({"Stats":{"Coins":2147483648}})", "\"Stats.Coins\" is out of range"},
      {R"({"Stats":{"Coins":-2147483649}})", "\"Stats.Coins\" is out of range"},
      {R"({"Stats":{"SecondChanceItem":161}})", "\"Stats.SecondChanceItem\" is not a known value"},
      {R"({"Stats":{"OwnedPowerups":{}}})", "\"Stats.OwnedPowerups\" is not an array"},
      {R"({"Stats":{"OwnedPowerups":[3]}})", "\"Stats.OwnedPowerups[0]\" is not an object"},
      {R"({"Stats":{"OwnedPowerups":[{"Powerup":33,"Count":1}]}})",
       "\"Stats.OwnedPowerups[0].Powerup\" is not a known value"},
      {R"({"Stats":{"OwnedCollectionItems":[{"Item":1},{"Item":-1}]}})",
       "\"Stats.OwnedCollectionItems[1].Item\" is not a known value"},
      {R"({"Stats":{"CollectedAchievements":[{"Achievement":50}]}})",
       "\"Stats.CollectedAchievements[0].Achievement\" is not a known value"},
      {R"({"Stats":{"OwnedCollectionItems":[{"Item":1,"Count":true}]}})",
       "\"Stats.OwnedCollectionItems[0].Count\" is not a number"},
  };
  const GameData original = RichRecord();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new copy for each case, so damage done by one cannot spoil the next.
    GameData target = original;
    // Returns the error if there is one, so an engaged optional means failure, the opposite sense
    // to the result of Read.
    const auto error = GameDataJson::ReadInto(c.text, target);
    ASSERT_TRUE(error.has_value());
    // A substring match, so the message may carry more words around the reason.
    EXPECT_NE(error->find(c.reason), std::string::npos) << *error;
    // Nothing may be stored until the whole text has been accepted. In the case with items 1 and
    // -1 the first entry is good and the second is not, yet the target must not have gained the
    // first.
    EXPECT_EQ(target, original);
  }
  GameData target = original;
  EXPECT_FALSE(GameDataJson::ReadInto(R"({"Stats":{"Level":3}})", target).has_value());
  EXPECT_EQ(target.Stats.Level, 3);
  EXPECT_EQ(target.Stats.Credits, 60);  // replaced wholesale, not merged
}

TEST(GameDataJson, PlayTimeFloatsRoundTripExactly) {
  // 0.1 and 1/3 have no exact binary form, so the writer must print enough digits to give back the
  // same float; 3.4e38 lies close to the largest float and 1e-30 is very small.
  for (float t : {0.0f, 0.1f, 1.0f / 3.0f, 14401.125f, 3.4e38f, 1e-30f}) {
    GameData g;
    g.PlayTime = t;
    auto back = GameDataJson::Read(GameDataJson::Write(g));
    ASSERT_TRUE(back);
    // Exact equality on purpose: a tolerance would hide lost digits.
    EXPECT_EQ(back.value().PlayTime, t);
  }
}

}  // namespace
}  // namespace tb

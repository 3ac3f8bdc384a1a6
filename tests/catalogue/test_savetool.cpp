// tollivar-save, the save-file inspector: its JSON agrees with what .NET reads from the fixture
// files, `write` turns that JSON back into the same file, and bad input fails with a message.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "catalogue/GameDataJson.h"
#include "catalogue/NrbfGameData.h"
#include "root/SaveFiles.h"
#include "test_nrbf_dump.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

// What one run of the tool left behind. The code is its exit status, or -1 when the run did not
// end in a normal exit; the tests here expect 0, 1 or 2, so a -1 fails their checks.
struct ToolRun {
  int code = -1;
  std::string out, err;
};

// Runs the tool through the shell and waits for it. The arguments are pasted in unquoted, so
// callers put single quotes around paths themselves and may add shell syntax such as an input
// redirection. Both output files are reused by the next run in the same scratch directory, which
// is why their text is read into the result before returning.
ToolRun RunTool(const std::string& arguments, const fs::path& scratch) {
  const fs::path tool = fs::path(TB_BINARY_DIR) / "bin" / "tollivar-save";
  const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
  const std::string command =
      "'" + tool.string() + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  ToolRun r;
  // std::system returns a wait status, not the exit code: on Linux a tool that exits with 2 gives
  // 512 here, and WEXITSTATUS turns that back into 2.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = test::ReadText(out);
  r.err = test::ReadText(err);
  return r;
}

// The inspector's full JSON in the peer's dump form.
json AsPeerDump(const ordered_json& full) {
  // The inspector writes a date as an object with Text and Kind. Both are needed to rebuild the
  // DateTime, which is then put into the peer's form so that the two sides compare equal.
  auto date = [](const ordered_json& d) {
    const auto kind = DateTimeKindFromString(d.at("Kind").get<std::string>());
    const auto t = DateTime::FromIsoString(d.at("Text").get<std::string>(), kind.value());
    return test::PeerDate(t.value());
  };
  // Only the social record has this key, so its presence decides the kind of record. Returning
  // here lets the rest rely on the player record's fields being there.
  if (full.contains("LoggedInBefore")) return json{{"LoggedInBefore", full["LoggedInBefore"]}};
  json stats = json::object();
  // Plain counters are copied under their own names. The lists are skipped because their entries
  // have another shape in the peer's dump and are rebuilt below.
  for (const auto& [k, v] : full["Stats"].items()) {
    if (v.is_number()) stats[k] = v;
  }
  // Starting from an empty array makes an empty list compare as [] and not as a missing key. An
  // entry {"Powerup":1,"Count":2} becomes the pair [1,2].
  stats["OwnedPowerups"] = json::array();
  for (const auto& e : full["Stats"]["OwnedPowerups"])
    stats["OwnedPowerups"].push_back({e["Powerup"], e["Count"]});
  stats["OwnedCollectionItems"] = json::array();
  for (const auto& e : full["Stats"]["OwnedCollectionItems"])
    stats["OwnedCollectionItems"].push_back({e["Item"], e["Count"]});
  stats["CollectedAchievements"] = json::array();
  for (const auto& e : full["Stats"]["CollectedAchievements"]) {
    stats["CollectedAchievements"].push_back({e["Achievement"], date(e["Date"])});
  }
  // A record without an options map stays null, which is not equal to an empty object, so a dump
  // that mixed up the two cases would fail the comparison.
  json options = nullptr;
  if (!full["Options"].is_null()) {
    options = json::object();
    for (const auto& [k, v] : full["Options"].items()) options[k] = v;
  }
  // PlayTime is a float in the record, so the parsed double is rounded to float and widened again.
  // A value such as 0.1 would otherwise differ from the peer's in its last digits.
  return {{"MusicOn", full["MusicOn"]},
          {"AudioOn", full["AudioOn"]},
          {"VoiceOn", full["VoiceOn"]},
          {"LastFreeCreditsTime", date(full["LastFreeCreditsTime"])},
          {"PlayTime", static_cast<double>(static_cast<float>(full["PlayTime"].get<double>()))},
          {"Options", options},
          {"Stats", stats}};
}

// Gives each test an empty directory of its own for inputs, outputs and the captured streams of
// the tool.
class SaveTool : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test programs running side by side out of each other's
    // directories.
    dir_ =
        fs::temp_directory_path() / ("tb-savetool-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed never reached TearDown, and process ids are reused, so leftovers are
    // cleared before the directory is made.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SaveTool, DumpOfEachFixtureAgreesWithDotNet) {
  std::vector<std::string> all = test::GameDataFixtures();
  for (const auto& f : test::FacebookFixtures()) all.push_back(f);
  for (const std::string& name : all) {
    SCOPED_TRACE(name);
    const ToolRun r = RunTool("dump '" + test::Fixture(name).string() + "'", dir_);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // With exceptions switched off, bad JSON comes back as a discarded value, so the next check
    // can print the tool's output instead of the test ending in a parse exception.
    const auto full = ordered_json::parse(r.out, nullptr, false);
    ASSERT_FALSE(full.is_discarded()) << r.out;
    const auto expected =
        test::NormalisePeerDump(json::parse(test::ReadText(test::Fixture(name + ".json"))));
    EXPECT_EQ(AsPeerDump(full), expected);
  }
}

TEST_F(SaveTool, WriteOfADumpGivesTheSameFile) {
  for (const std::string& name : test::GameDataFixtures()) {
    SCOPED_TRACE(name);
    const fs::path json_file = dir_ / "record.json", out = dir_ / "out.bin";
    const ToolRun dump = RunTool("dump '" + test::Fixture(name).string() + "'", dir_);
    ASSERT_EQ(dump.code, 0) << dump.err;
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // tool opens it.
    std::ofstream(json_file) << dump.out;
    const ToolRun write =
        RunTool("write '" + json_file.string() + "' '" + out.string() + "'", dir_);
    ASSERT_EQ(write.code, 0) << write.err;
    const auto written = test::ReadBytes(out);
    const auto original = test::ReadBytes(test::Fixture(name));
    // This has to stop the test on failure: std::equal below takes only the start of the fixture
    // and would read past its end if the written file were longer. The written bytes must match
    // the fixture's beginning; bytes after that in the fixture are allowed.
    ASSERT_LE(written.size(), original.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), original.begin()));
  }
  // The social record, from standard input.
  std::ofstream(dir_ / "fb.json") << R"({"LoggedInBefore":true})";
  // The dash makes the tool read standard input, which the shell connects to fb.json through the
  // redirection at the end of the arguments.
  const ToolRun write = RunTool(
      "write - '" + (dir_ / "fb.bin").string() + "' <'" + (dir_ / "fb.json").string() + "'", dir_);
  ASSERT_EQ(write.code, 0) << write.err;
  EXPECT_EQ(test::ReadBytes(dir_ / "fb.bin"),
            test::ReadBytes(test::Fixture("logged-in.facebook.bin")));
}

TEST_F(SaveTool, BadInputFailsWithAMessage) {
  std::ofstream(dir_ / "damaged.bin") << "garbage";
  std::ofstream(dir_ / "bad.json") << R"({"Stats":{"Level":true}})";
  std::ofstream(dir_ / "broken.json") << R"({"Stats":)";
  std::ofstream(dir_ / "rich.json") << R"({"Stats":{"Level":3}})";
  const auto rich = test::ReadBytes(test::Fixture("rich1.gamedata.bin"));
  // Cuts the fixture after 2000 bytes. The fixture must be longer than that, both for the copy to
  // stay inside the buffer and for the result to be a truncated file.
  std::ofstream(dir_ / "truncated.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(rich.data()), 2000);
  // Exit code 1 stands for input that cannot be used, 2 for a wrong command line or output name.
  // The order of checks shows in the cases with an empty output name: bad.json gives 1 because its
  // content is refused first, while the valid rich.json gets as far as the name and gives 2.
  const struct {
    std::string args;
    int code;
    const char* message;
  } cases[] = {
      {"dump '" + (dir_ / "damaged.bin").string() + "'", 1, "not a readable save file"},
      {"dump '" + (dir_ / "truncated.bin").string() + "'", 1, "unexpected end of data"},
      {"dump '" + (dir_ / "absent.bin").string() + "'", 1, "cannot read"},
      {"write '" + (dir_ / "bad.json").string() + "' '" + (dir_ / "o.bin").string() + "'", 1,
       "\"Stats.Level\" is not a number"},
      {"write '" + (dir_ / "broken.json").string() + "' '" + (dir_ / "o.bin").string() + "'", 1,
       "not valid JSON"},
      {"dump /dev/zero", 1, "more than the game reads"},
      {"dump '" + dir_.string() + "'", 1, "Is a directory"},
      {"dump ''", 1, "cannot read"},
      {"write /dev/zero '" + (dir_ / "o.bin").string() + "'", 1, "more than the game reads"},
      {"write /dev/null '" + (dir_ / "o.bin").string() + "'", 1, "not valid JSON"},
      {"write '" + (dir_ / "bad.json").string() + "' ''", 1, "\"Stats.Level\" is not a number"},
      {"write '" + (dir_ / "rich.json").string() + "' ''", 2, " is not a file name"},
      {"write '" + (dir_ / "rich.json").string() + "' '" + (dir_ / "sub").string() + "/'", 2,
       "is not a file name"},
      {"write '" + (dir_ / "rich.json").string() + "' '" + (dir_ / "sub").string() + "/.'", 2,
       "is not a file name"},
      {"write '" + (dir_ / "rich.json").string() + "' '" + (dir_ / "sub").string() + "/..'", 2,
       "is not a file name"},
      {"", 2, "usage"},
      {"dump", 2, "usage"},
      {"write only-one", 2, "usage"},
      {"--bogus", 2, "usage"},
      {"print x", 2, "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = RunTool(c.args, dir_);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refused run prints on standard error only, so a redirected dump never holds half a record
    // or a message.
    EXPECT_TRUE(r.out.empty());
  }
  // The write cases with bad input all name o.bin as their output, and none of them may have
  // created it.
  EXPECT_FALSE(fs::exists(dir_ / "o.bin"));
}

// The tool takes the game's limits: no endless reads, no silently dropped keys, no file the
// game would refuse.
TEST_F(SaveTool, KeepsToTheGamesLimits) {
  // A sparse file just past the largest save the game reads.
  {
    // The byte is put at offset 16777232, which makes the file 16777233 bytes long, a little over
    // 16 MiB, without writing the gap. The enclosing block closes the stream before the tool runs.
    std::ofstream big(dir_ / "big.bin", std::ios::binary);
    big.seekp((16 << 20) + 16);
    big.put('x');
  }
  // One misspelt key at each depth: inside Stats, inside a list entry and at the top level. The
  // expected messages give the full path, with the entry's index for lists.
  std::ofstream(dir_ / "typo.json") << R"({"Stats":{"Credit":5000}})";
  std::ofstream(dir_ / "entry.json")
      << R"({"Stats":{"OwnedPowerups":[{"Powerup":1,"Count":2,"Cuont":3}]}})";
  std::ofstream(dir_ / "top.json") << R"({"MusicOn":true,"Music":false})";
  {
    // Enough entries that the file would pass the largest save the game reads.
    std::ofstream huge(dir_ / "huge.json");
    // Each entry takes 21 characters with its comma, so the JSON is about 12.6 million bytes,
    // smaller than big.bin. The case is thus about the size of the encoded save, not of the input.
    huge << R"({"Stats":{"OwnedCollectionItems":[)";
    for (int i = 0; i < 600000; ++i) huge << (i ? "," : "") << R"({"Item":1,"Count":1})";
    huge << "]}}";
  }
  const std::string out = "'" + (dir_ / "o.bin").string() + "'";
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {"dump '" + (dir_ / "big.bin").string() + "'", "more than the game reads"},
      {"write '" + (dir_ / "typo.json").string() + "' " + out,
       "\"Stats.Credit\" is not a field of the record"},
      {"write '" + (dir_ / "entry.json").string() + "' " + out,
       "\"Stats.OwnedPowerups[0].Cuont\" is not a field of the record"},
      {"write '" + (dir_ / "top.json").string() + "' " + out,
       "\"Music\" is not a field of the record"},
      {"write '" + (dir_ / "huge.json").string() + "' " + out, "nothing written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = RunTool(c.args, dir_);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_FALSE(fs::exists(dir_ / "o.bin"));
}

TEST_F(SaveTool, RefusesADirectoryInUseByARunningGame) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  std::ofstream(dir_ / "fb.json") << R"({"LoggedInBefore":true})";
  const std::string args =
      "write '" + (dir_ / "fb.json").string() + "' '" + (data / "facebook.bin").string() + "'";
  {
    // The lock lives only as long as this block. The second run below uses the same arguments and
    // succeeds only if leaving the block has freed the directory, so the lock alone explains the
    // first refusal.
    DirectoryLock running;  // what the game holds while it runs
    ASSERT_EQ(DirectoryLock::Acquire(data, running), DirectoryLock::Result::Acquired);
    const ToolRun r = RunTool(args, dir_);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("is in use by a running game"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(data / "facebook.bin"));
  }
  const ToolRun free = RunTool(args, dir_);
  EXPECT_EQ(free.code, 0) << free.err;
  EXPECT_TRUE(fs::exists(data / "facebook.bin"));
}

TEST(SaveToolJson, FullFormKeepsDatesOptionsAndTheNoMapCase) {
  GameData g;
  // A tick is 100 nanoseconds, so the last seven digits, 1234567, are the fraction of the second
  // and must all appear in the text.
  g.LastFreeCreditsTime = DateTime(638000000001234567, DateTimeKind::Utc);
  // A Local date and a default one, beside the Utc date above, check that the kind is carried for
  // each date and not assumed.
  g.Stats.SetAchievementEntries(
      {{eAchievement::Santa, DateTime(5, DateTimeKind::Local)}, {eAchievement::Bingo, DateTime()}});
  // Added out of alphabetical order on purpose: a form that sorted its keys would bring them back
  // as alpha, zeta.
  g.SetOption("zeta", 1);
  // The lowest 32-bit int, written as a subtraction because 2147483648 does not fit in an int
  // before the minus sign is applied.
  g.SetOption("alpha", -2147483647 - 1);
  const auto full = GameDataJson::ToFullJson(g);
  std::vector<std::string> keys;
  for (const auto& [k, v] : full.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"MusicOn", "AudioOn", "VoiceOn", "LastFreeCreditsTime",
                                            "Stats", "PlayTime", "Options"}));
  // ordered_json compares objects with their keys in order, so Text has to come before Kind.
  EXPECT_EQ(full["LastFreeCreditsTime"],
            (ordered_json{{"Text", "2022-09-28T22:13:20.1234567"}, {"Kind", "Utc"}}));
  EXPECT_EQ(full["Stats"]["CollectedAchievements"][0]["Date"]["Kind"], "Local");
  auto back = GameDataJson::FromFullJson(full);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(std::get<GameData>(back.value()), g);  // options in their order too

  // No map at all is a state of its own: it is written as null and must come back as no map,
  // whereas a missing key gives an empty one.
  g.Options.reset();
  const auto no_map = GameDataJson::ToFullJson(g);
  EXPECT_TRUE(no_map["Options"].is_null());
  auto back2 = GameDataJson::FromFullJson(no_map);
  ASSERT_TRUE(back2);
  EXPECT_FALSE(std::get<GameData>(back2.value()).Options.has_value());
  // Absent: the default empty map.
  auto back3 = GameDataJson::FromFullJson(ordered_json{{"MusicOn", false}});
  ASSERT_TRUE(back3);
  EXPECT_TRUE(std::get<GameData>(back3.value()).Options.has_value());
}

TEST(SaveToolJson, FullFormRefusesBadFields) {
  // Each text is valid JSON, so parsing succeeds and the refusal has to come from FromFullJson.
  // The cases cover wrong types, an unknown kind, a day that does not exist (30 February), a root
  // that is no object, and 4294967296, which is 2 to the power 32 and too large for a 32-bit
  // option value.
  const char* bad[] = {
      R"({"LastFreeCreditsTime":"2020-01-01T00:00:00"})",
      R"({"LastFreeCreditsTime":{"Text":"2020-01-01T00:00:00.0000000","Kind":"Zulu"}})",
      R"({"LastFreeCreditsTime":{"Text":"2020-02-30T00:00:00.0000000","Kind":"Utc"}})",
      R"({"Options":[]})",
      R"({"Options":{"a":"1"}})",
      R"({"Options":{"a":4294967296}})",
      R"({"Stats":{"CollectedAchievements":[{"Achievement":1,"Date":5}]}})",
      R"({"LoggedInBefore":1})",
      R"(7)",
  };
  for (const char* text : bad) {
    auto r = GameDataJson::FromFullJson(ordered_json::parse(text));
    EXPECT_FALSE(r) << text;
    EXPECT_FALSE(r.error().empty());
  }
  // The value is false here, which shows that the key's presence, not its value, selects the
  // social record.
  auto fb = GameDataJson::FromFullJson(ordered_json::parse(R"({"LoggedInBefore":false})"));
  ASSERT_TRUE(fb);
  EXPECT_TRUE(std::holds_alternative<FacebookData>(fb.value()));
}

}  // namespace
}  // namespace tb

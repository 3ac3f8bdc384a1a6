/*
 * Checks how OnlineSettings gets its server addresses: built-in defaults first, then JSON text
 * laid over them by ApplyConfig, either directly or through LoadConfigFile. Both return a list of
 * problems instead of failing, and an address that cannot be used leaves the field at its default.
 * The tests therefore compare fields with a fresh OnlineSettings as well as looking at the
 * returned list.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Log.h"
#include "online/OnlineSettings.h"

using tb::OnlineSettings;

namespace {

TEST(OnlineConfig, DefaultsPointAtTheLocalServer) {
  const OnlineSettings s;
  EXPECT_EQ(s.saveGameUrl, "http://127.0.0.1:8640");
  EXPECT_EQ(s.inviteUrl, "http://127.0.0.1:8640/");
  EXPECT_EQ(s.graphUrl, "http://127.0.0.1:8640/graph");
  EXPECT_EQ(s.storeUrl, "http://127.0.0.1:8640/store");
  EXPECT_EQ(s.bundleUrl, "http://127.0.0.1:8640");
  EXPECT_EQ(s.webUrl, "http://127.0.0.1:8640");
  EXPECT_FALSE(s.offline);
}

TEST(OnlineConfig, KnownKeysApplyUnknownKeysAndBadValuesAreReportedAndIgnored) {
  OnlineSettings s;
  engine::ScopedLogCapture log;
  // Two of the seven keys are good. The other five each add one problem: a scheme other than http
  // or https, a number, a space, a query string and an unknown key.
  const auto problems = OnlineSettings::ApplyConfig(R"({
    "saveGameUrl": "https://save.example/api/",
    "inviteUrl": "https://invite.example/bingo",
    "graphUrl": "ftp://graph.example",
    "storeUrl": 42,
    "bundleUrl": "http://cdn.example/with space",
    "webUrl": "http://web.example?x=1",
    "shopUrl": "http://shop.example"
  })",
                                                    s);
  // The trailing slash is normalised per field: saveGameUrl loses the one it was given, while
  // inviteUrl gains one it lacked.
  EXPECT_EQ(s.saveGameUrl, "https://save.example/api");
  EXPECT_EQ(s.inviteUrl, "https://invite.example/bingo/");
  EXPECT_EQ(s.graphUrl, OnlineSettings{}.graphUrl);
  EXPECT_EQ(s.storeUrl, OnlineSettings{}.storeUrl);
  EXPECT_EQ(s.bundleUrl, OnlineSettings{}.bundleUrl);
  EXPECT_EQ(s.webUrl, OnlineSettings{}.webUrl);
  EXPECT_EQ(problems.size(), 5u);
  EXPECT_TRUE(log.Contains("unknown key \"shopUrl\" ignored"));
  EXPECT_TRUE(log.Contains("\"storeUrl\" must be an http or https address; ignored"));
}

TEST(OnlineConfig, UnreadableOrMalformedFilesKeepTheDefaults) {
  // An empty text, an array, a cut-off object and a bare null each give exactly one problem, so
  // the caller can tell a bad file from an empty list.
  for (const char* text : {"", "[1,2]", "{\"saveGameUrl\":", "null"}) {
    OnlineSettings s;
    EXPECT_EQ(OnlineSettings::ApplyConfig(text, s).size(), 1u) << text;
    EXPECT_EQ(s.saveGameUrl, OnlineSettings{}.saveGameUrl);
  }
  OnlineSettings s;
  EXPECT_EQ(OnlineSettings::LoadConfigFile("/nonexistent/tollivar.json", s).size(), 1u);
  // Endless, or far larger than a few addresses: not read to its end.
  EXPECT_EQ(OnlineSettings::LoadConfigFile("/dev/zero", s),
            std::vector<std::string>{
                "/dev/zero is larger than 1 MiB; using the default server addresses"});
  // The JSON after the 1,048,576 spaces is valid, so only the size limit can keep graphUrl at its
  // default.
  const auto padded = std::filesystem::temp_directory_path() / "tb-config-padded.json";
  std::ofstream(padded) << std::string(1 << 20, ' ') << R"({"graphUrl":"http://10.0.0.3/g"})";
  EXPECT_EQ(OnlineSettings::LoadConfigFile(padded, s).size(), 1u);
  EXPECT_EQ(s.graphUrl, OnlineSettings{}.graphUrl);
  std::filesystem::remove(padded);
  const auto file = std::filesystem::temp_directory_path() / "tb-config-test.json";
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // LoadConfigFile opens it.
  std::ofstream(file) << R"({"graphUrl":"http://10.0.0.2:9000/graph"})";
  EXPECT_TRUE(OnlineSettings::LoadConfigFile(file, s).empty());
  EXPECT_EQ(s.graphUrl, "http://10.0.0.2:9000/graph");
  std::filesystem::remove(file);
}

}  // namespace

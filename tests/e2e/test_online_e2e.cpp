// The game's own clients against a real tollivar-server process, on SQLite and on PostgreSQL:
// device login approved on the server's page, a round's record saved by the game binary on one
// data directory and loaded into another, a purchase through the sandbox store, and the bundle
// downloaded once and read from the cache on the next start.

#include <regex>

#include "E2eHarness.h"
#include "catalogue/GameDataJson.h"
#include "engine/Http.h"
#include "online/DataServer.h"
#include "online/Purchasing.h"
#include "root/SaveFiles.h"

namespace tbtest::e2e {
namespace {

class OnlineE2E : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir = MakeTempDir(GetParam());
    ASSERT_FALSE(dir.empty());
    // Nothing of this process may land in the user's own folders.
    for (const char* var : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      if (const char* v = std::getenv(var)) savedEnv[var] = v;
    }
    ::setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir / "xdg-cache").c_str(), 1);
    savedSettings = tb::OnlineSettings::Current();
    server = std::make_unique<ServerProcess>(dir, GetParam());
    ASSERT_GT(server->port(), 0);
    config = server->WriteGameConfig();
    auto& s = tb::OnlineSettings::Current();
    ASSERT_EQ(tb::OnlineSettings::LoadConfigFile(config, s), std::vector<std::string>{});
    ASSERT_EQ(s.saveGameUrl, server->url());
  }
  void TearDown() override {
    server.reset();
    tb::OnlineSettings::Current() = savedSettings;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      if (savedEnv.contains(var)) {
        ::setenv(var, savedEnv[var].c_str(), 1);
      } else {
        ::unsetenv(var);
      }
    }
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
  }

  // Runs the game binary headless against the server; its exit status. `out` gets its stdout,
  // and the log (stderr) goes to `<name>.log` in the test directory.
  int RunGame(const std::string& name, const std::vector<std::string>& extra, std::string& out,
              const fs::path& cacheHome) {
    std::vector<std::string> args = {TB_GAME_BIN, "--headless", "--config", config.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Child game;
    if (!game.Start(args, dir / (name + ".out"), dir / (name + ".log"),
                    {{"XDG_CACHE_HOME", cacheHome.string()},
                     {"XDG_DATA_HOME", (dir / "xdg-data").string()}})) {
      ADD_FAILURE() << "cannot start " << TB_GAME_BIN;
      return -1;
    }
    const int status = game.Wait(90);
    out = ReadText(dir / (name + ".out"));
    return status;
  }
  std::string GameLog(const std::string& name) const { return ReadText(dir / (name + ".log")); }

  fs::path dir, config;
  std::unique_ptr<ServerProcess> server;
  tb::OnlineSettings savedSettings;
  std::map<std::string, std::string> savedEnv;
};

bool IsTokenText(const std::string& t) { return std::regex_match(t, std::regex("[0-9a-f]{64}")); }

// The record as the game writes its JSON form, without the two fields a download sets itself
// (the free-credits time comes back as text, the options as the tutorial flag).
nlohmann::json Comparable(nlohmann::json record) {
  if (record.is_object()) {
    record.erase("LastFreeCreditsTime");
    record.erase("Options");
  }
  return record;
}

nlohmann::json JsonOf(const tb::GameData& record) {
  return nlohmann::json::parse(tb::GameDataJson::Write(record));
}

TEST_P(OnlineE2E, LoginSaveOnOneDataDirectoryAndLoadIntoAnother) {
  Browser browser;
  std::string token, playerId;
  {
    // First machine: the player logs in; the token lands in its settings store on disk.
    Machine first(dir / "first");
    playerId = first.LogIn(browser, "Ann");
    ASSERT_FALSE(playerId.empty());
    const auto settings = nlohmann::json::parse(
        ReadText(first.dataDir() / engine::Settings::kFileName), nullptr, false);
    ASSERT_TRUE(settings.is_object()) << ReadText(first.dataDir() / engine::Settings::kFileName);
    ASSERT_TRUE(settings.contains("FacebookToken"));
    token = settings["FacebookToken"].get<std::string>();
    EXPECT_TRUE(IsTokenText(token)) << "a 256-bit token in hex";
    EXPECT_EQ(
        fs::status(first.dataDir() / engine::Settings::kFileName).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write);
    // The save-game server takes it.
    int valid = -1;
    tb::DataServer::CheckIsTokenValid(first.root(), [&](bool v) { valid = v; });
    ASSERT_TRUE(first.Pump([&] { return valid >= 0; }));
    EXPECT_EQ(valid, 1);
    bool named = false;
    first.root().FacebookManager().LoadPlayerName([&](bool ok) { named = ok; });
    ASSERT_TRUE(first.Pump([&] { return named; }));
    EXPECT_EQ(first.root().FacebookManager().GetPlayerName().value_or(""), "Ann");
  }
  EXPECT_EQ(server->ServerRecord(token), nullptr) << "nothing saved yet";

  // The game itself plays a round on that data directory and quits.
  std::string out;
  ASSERT_EQ(RunGame("round",
                    {"--autoplay", "--rounds", "1", "--seed", "11", "--data-dir",
                     (dir / "first").string()},
                    out, dir / "cache"),
            0)
      << GameLog("round");
  ASSERT_NE(out.find("\"creditsAfter\""), std::string::npos) << out;
  EXPECT_EQ(GameLog("round").find(token), std::string::npos) << "the token reached the log";
  EXPECT_EQ(server->AccessLog().find(token), std::string::npos) << "the token reached the log";
  auto local = tb::SaveFiles((dir / "first").string()).LoadGameData();
  ASSERT_EQ(local.status, tb::SaveFiles::Status::Loaded);
  ASSERT_GT(local.record.PlayTime, 0.0f);
  // The server holds the round's last save, the very record the game wrote to its file.
  const nlohmann::json onServer = server->ServerRecord(token);
  ASSERT_TRUE(onServer.is_object()) << server->AccessLog();
  EXPECT_EQ(onServer, JsonOf(local.record));

  {
    // Another machine: the same browser keeps the same account; the fresh record loses to the
    // server's copy, which has more play time.
    Machine second(dir / "second");
    EXPECT_EQ(second.root().GameData().PlayTime, 0.0f);
    EXPECT_EQ(second.LogIn(browser, "Ann"), playerId);
    const std::string secondToken = engine::Settings::Global().GetString("FacebookToken");
    EXPECT_TRUE(IsTokenText(secondToken));
    EXPECT_NE(secondToken, token) << "every login gets a token of its own";
    second.root().LoadGameServer(nullptr);
    ASSERT_TRUE(second.Pump([&] { return second.root().ServerDataLoaded; }));
    EXPECT_EQ(Comparable(JsonOf(second.root().GameData())), Comparable(JsonOf(local.record)));
    EXPECT_EQ(second.root().GameData().Options, (tb::GameData::OptionsMap{{"tutorial", 1}}));
  }
  {
    // A machine whose own record has more play time keeps it.
    tb::GameData longer;
    longer.PlayTime = local.record.PlayTime + 1000;
    longer.Stats.Credits = 7;
    ASSERT_TRUE(tb::SaveFiles((dir / "third").string()).SaveGameData(longer));
    Machine third(dir / "third");
    ASSERT_EQ(third.root().GameData().Stats.Credits, 7);
    EXPECT_EQ(third.LogIn(browser, "Ann"), playerId);
    int result = -1;
    third.root().LoadGameServer([&](bool ok) { result = ok; });
    ASSERT_TRUE(third.Pump([&] { return result >= 0; }));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(third.root().ServerDataLoaded);
    EXPECT_EQ(third.root().GameData().Stats.Credits, 7);
    EXPECT_EQ(third.root().GameData().PlayTime, longer.PlayTime);
  }
}

TEST_P(OnlineE2E, PurchaseThroughTheSandboxStoreGrantsItsPack) {
  Browser browser;
  Machine machine(dir / "buyer");
  tb::Purchasing& store = machine.root().Purchasing();
  // The root asked the store for its products when it started.
  ASSERT_TRUE(machine.Pump([&] { return store.Updated(); }));
  ASSERT_TRUE(store.IsInitialized()) << store.FailedInitialisationMessage();
  ASSERT_FALSE(machine.LogIn(browser, "Bea").empty());
  const std::string token = engine::Settings::Global().GetString("FacebookToken");
  const int creditsBefore = machine.root().GameData().Stats.Credits;

  std::vector<std::string> journal;
  int key = 0;
  // The screen only hears of it: the root grants the pack and saves it, to the server as well.
  store.SubscribePurchaseComplete(&key,
                                  [&](const std::string& id) { journal.push_back("done:" + id); });
  store.SubscribePurchaseFailed(&key,
                                [&](const std::string& id) { journal.push_back("fail:" + id); });
  ASSERT_TRUE(store.BuyProduct(0));
  auto* sheet = engine::FindObjectOfType<engine::social::SocialOverlay>(true);
  ASSERT_NE(sheet, nullptr) << "the purchase sheet";
  sheet->Confirm();
  ASSERT_TRUE(machine.Pump([&] { return !journal.empty(); }));
  EXPECT_EQ(journal, std::vector<std::string>{"done:com.vuvuvuraradarer.tvq.coins1"});
  EXPECT_EQ(store.FailedPurchaseMessage(), "");
  // The first credit pack is 30 credits; the server's copy of the record has them.
  EXPECT_EQ(machine.root().GameData().Stats.Credits, creditsBefore + 30);
  ASSERT_TRUE(machine.Pump([&] {
    const auto record = server->ServerRecord(token);
    return record.is_object() && record["Stats"]["Credits"] == creditsBefore + 30;
  })) << server->AccessLog();
  // The purchase was verified and consumed on the server: no second grant from the same receipt.
  ASSERT_TRUE(machine.Pump([&] { return machine.engine().http().InFlight() == 0; }));
  EXPECT_EQ(server->Count("POST /store/purchases 200"), 1) << server->AccessLog();
  EXPECT_EQ(server->Count("POST /store/receipts/verify 200"), 1) << server->AccessLog();
  const std::string log = server->AccessLog();
  EXPECT_TRUE(std::regex_search(log, std::regex(R"(POST /store/purchases/[^ ]+/consume 200)")))
      << log;
}

TEST_P(OnlineE2E, APurchaseLeftUnconsumedIsGrantedAtTheNextStartOnce) {
  Browser browser;
  std::string token;
  int creditsBefore = 0;
  {
    Machine machine(dir / "buyer");
    ASSERT_FALSE(machine.LogIn(browser, "Cai").empty());
    token = engine::Settings::Global().GetString("FacebookToken");
    creditsBefore = machine.root().GameData().Stats.Credits;
    machine.root().FlushSaves();
  }
  // Bought, but the game stopped before it heard of it: the server holds it unconsumed.
  {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(5);
    auto res =
        c.Post("/store/purchases", {{"Authorization", "Bearer " + token}},
               "product_id=com.vuvuvuraradarer.tvq.coins2", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
  }
  const std::regex consume(R"(POST /store/purchases/[^ ]+/consume 200)");
  for (const std::string run : {"second start", "third start"}) {
    Machine machine(dir / "buyer");
    tb::Purchasing& store = machine.root().Purchasing();
    ASSERT_TRUE(machine.Pump([&] { return store.Updated(); })) << run;
    ASSERT_TRUE(machine.Pump([&] { return machine.engine().http().InFlight() == 0; })) << run;
    // The second pack is 90 credits, granted once over both starts.
    EXPECT_EQ(machine.root().GameData().Stats.Credits, creditsBefore + 90) << run;
    const std::string log = server->AccessLog();
    const auto consumed = std::distance(std::sregex_iterator(log.begin(), log.end(), consume),
                                        std::sregex_iterator());
    EXPECT_EQ(consumed, 1) << run << "\n" << log;
  }
  EXPECT_EQ(server->Count("GET /store/purchases 200"), 2) << server->AccessLog();
}

TEST_P(OnlineE2E, BundleIsDownloadedOnceAndReadFromTheCacheOnTheNextStart) {
  const std::string download = "GET /bundles/windows/bundle2 200";
  const fs::path cache = dir / "cache";
  for (const std::string run : {"first", "second"}) {
    std::string out;
    ASSERT_EQ(RunGame(run,
                      {"--autoplay", "--rounds", "1", "--seed", "3", "--data-dir",
                       (dir / "player").string()},
                      out, cache),
              0)
        << GameLog(run);
    EXPECT_NE(GameLog(run).find("BundleService Success"), std::string::npos) << run << ":\n"
                                                                             << GameLog(run);
    EXPECT_EQ(GameLog(run).find("BundleService Error"), std::string::npos) << GameLog(run);
    EXPECT_EQ(server->Count(download), 1) << "after the " << run << " start:\n"
                                          << server->AccessLog();
  }
  // The cached copy is the server's file, byte for byte.
  int copies = 0;
  for (const auto& e : fs::recursive_directory_iterator(cache)) {
    if (!e.is_regular_file()) continue;
    ++copies;
    EXPECT_EQ(ReadText(e.path()), ReadText(fs::path(TB_BUNDLES_DIR) / "windows" / "bundle2"));
  }
  EXPECT_EQ(copies, 1);
}

// A server slow to answer the bundle (a loaded machine) against a run shorter than the wait:
// the one round is played only once the bundle is in, so the run still loads and caches it.
TEST(OnlineE2ESlowServer, ABundleAnsweredLateIsInBeforeAShortRunEnds) {
  const fs::path dir = MakeTempDir("slow");
  ASSERT_FALSE(dir.empty());
  const std::string bundle = ReadText(fs::path(TB_BUNDLES_DIR) / "windows" / "bundle2");
  ASSERT_FALSE(bundle.empty());
  LoopbackServer server;
  server.server().Get("/bundles/windows/bundle2",
                      [&](const httplib::Request&, httplib::Response& res) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                        res.set_content(bundle, "application/octet-stream");
                      });
  server.Start();
  const fs::path config = WriteGameConfigFile(dir / "game-config.json", server.url());
  Child game;
  ASSERT_TRUE(game.Start({TB_GAME_BIN, "--headless", "--config", config.string(), "--autoplay",
                          "--rounds", "1", "--seed", "3", "--data-dir", (dir / "player").string()},
                         dir / "game.out", dir / "game.log",
                         {{"XDG_CACHE_HOME", (dir / "cache").string()},
                          {"XDG_DATA_HOME", (dir / "xdg-data").string()}}));
  ASSERT_EQ(game.Wait(90), 0) << ReadText(dir / "game.log");
  const std::string log = ReadText(dir / "game.log");
  EXPECT_NE(log.find("BundleService Success"), std::string::npos) << log;
  EXPECT_NE(ReadText(dir / "game.out").find('\n'), std::string::npos) << "no round was played";
  ASSERT_TRUE(fs::is_directory(dir / "cache")) << "nothing was cached";
  int copies = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir / "cache")) {
    if (!e.is_regular_file()) continue;
    ++copies;
    EXPECT_EQ(ReadText(e.path()), bundle);
  }
  EXPECT_EQ(copies, 1);
  std::error_code ec;
  if (!::testing::Test::HasFailure()) fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Engines, OnlineE2E, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& p) { return p.param; });

}  // namespace
}  // namespace tbtest::e2e

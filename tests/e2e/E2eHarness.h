#pragma once
// The pieces of an end-to-end run: a tollivar-server process on a free loopback port with its own
// data directory, the game binary run headless against it, a browser that approves device
// logins on the server's page, and an in-process "machine" (engine, real HTTP client, social
// network, store and game root on a data directory of its own) for the flows that the game's
// front end drives.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/DataDirectory.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "net/LoopbackServer.h"
#include "online/OnlineSettings.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/social/GraphSocialSdk.h"
#include "platform/social/SocialOverlay.h"
#include "platform/store/SandboxStoreSdk.h"
#include "root/Rarevu.h"

extern char** environ;

namespace tbtest::e2e {

namespace fs = std::filesystem;

inline fs::path MakeTempDir(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / ("tb-e2e-" + tag + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The PostgreSQL URL written by the cluster fixture of the server's tests (tests/server/pg.sh).
inline std::string PostgresUrl() {
  if (const char* env = std::getenv("TB_TEST_PG_URL"); env && *env) return env;
  std::ifstream in(TB_PG_STATE);
  std::string url;
  std::getline(in, url);
  return url;
}

// The game's config file `file` pointing every base URL at `base`.
inline fs::path WriteGameConfigFile(const fs::path& file, const std::string& base) {
  std::ofstream(file) << nlohmann::json{{"saveGameUrl", base},
                                        {"inviteUrl", base + "/"},
                                        {"graphUrl", base + "/graph"},
                                        {"storeUrl", base + "/store"},
                                        {"bundleUrl", base},
                                        {"webUrl", base}}
                             .dump();
  return file;
}

// A child process with its output in files; killed if still running when dropped.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Starts `argv` with stdout and stderr going to the two files; `env` entries replace or add
  // to this process's environment.
  bool Start(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err,
             const std::map<std::string, std::string>& env = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!env.contains(entry.substr(0, entry.find('=')))) envText.push_back(entry);
    }
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> args, envp;
    std::vector<std::string> argText = argv;
    for (auto& a : argText) args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }

  // The exit status (128 + signal when killed), or -1 when it ran past `limitSeconds` (it is
  // then killed).
  int Wait(double limitSeconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (pid_ > 0) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  void Terminate() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// tollivar-server as a player runs it: its own process on a free port (--port 0), its own data
// directory, the content build's bundles, and its access log kept in a file.
class ServerProcess {
 public:
  // `engine`: "sqlite" or "postgresql".
  ServerProcess(const fs::path& dir, const std::string& engine) : dir_(dir) {
    fs::create_directories(dir_ / "server");
    // A poll interval of one second keeps the logins short.
    std::ofstream(dir_ / "server-config.json") << R"({"pollIntervalSeconds": 1})";
    std::vector<std::string> args = {TB_SERVER_BIN,
                                     "--port",
                                     "0",
                                     "--data-dir",
                                     (dir_ / "server").string(),
                                     "--bundles-dir",
                                     TB_BUNDLES_DIR,
                                     "--config",
                                     (dir_ / "server-config.json").string()};
    if (engine == "postgresql") {
      const std::string url = PostgresUrl();
      if (url.empty()) {
        ADD_FAILURE() << "no PostgreSQL test cluster: run through ctest (fixture server_pg) or "
                         "set TB_TEST_PG_URL";
        return;
      }
      args.push_back("--db");
      args.push_back(url);
    }
    if (!child_.Start(args, dir_ / "server.out", dir_ / "server.log")) {
      ADD_FAILURE() << "cannot start " << TB_SERVER_BIN;
      return;
    }
    // The first line of its output is the port it took.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline && child_.running()) {
      const std::string out = ReadText(dir_ / "server.out");
      if (const auto nl = out.find('\n'); nl != std::string::npos) {
        port_ = std::atoi(out.substr(0, nl).c_str());
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (port_ <= 0) ADD_FAILURE() << "no port from the server; its log:\n" << AccessLog();
  }
  ~ServerProcess() {
    child_.Terminate();
    child_.Wait(10);
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Its standard error: the start-up line and one "METHOD PATH STATUS" line per request.
  std::string AccessLog() const { return ReadText(dir_ / "server.log"); }
  int Count(const std::string& line) const {
    std::istringstream in(AccessLog());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
  }
  // The game's config file pointing every base URL at this server.
  fs::path WriteGameConfig() const { return WriteGameConfigFile(dir_ / "game-config.json", url()); }
  // The server's copy of the record of `token`'s player (the JSON form), or null (none yet: an
  // empty "GameData").
  nlohmann::json ServerRecord(const std::string& token) const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(5);
    auto res = c.Get("/load", {{"facebookToken", token}});
    if (!res || res->status != 200) return nullptr;
    const auto body = nlohmann::json::parse(res->body, nullptr, false);
    if (!body.is_object() || !body.contains("GameData") || !body["GameData"].is_string() ||
        body["GameData"].get<std::string>().empty()) {
      return nullptr;
    }
    return nlohmann::json::parse(body["GameData"].get<std::string>(), nullptr, false);
  }

 private:
  fs::path dir_;
  Child child_;
  int port_ = -1;
};

// A player's browser: keeps its cookies, opens the address the game shows, types the code and a
// name into the page's form and presses a button, as a person would.
class Browser {
 public:
  // The answer page's text (tags removed), or "" when a step failed.
  std::string Approve(const std::string& address, const std::string& code, const std::string& name,
                      const std::string& button = "approve") {
    static const std::regex kUrl(R"((https?://[^/]+)(/.*)?)");
    std::smatch m;
    if (!std::regex_match(address, m, kUrl)) {
      ADD_FAILURE() << "not an address: " << address;
      return {};
    }
    const std::string origin = m[1].str();
    httplib::Client client(origin);
    client.set_read_timeout(5);
    auto page = client.Get(m[2].matched ? m[2].str() : "/", CookieHeader());
    if (!page || page->status != 200) {
      ADD_FAILURE() << "the login page does not open";
      return {};
    }
    Keep(*page);
    // The form's hidden anti-forgery value travels back with the typed fields.
    static const std::regex kHidden(R"re(<input type="hidden" name="([a-z_]+)" value="([^"]*)")re");
    std::string form;
    for (std::sregex_iterator it(page->body.begin(), page->body.end(), kHidden), end; it != end;
         ++it) {
      form += (*it)[1].str() + "=" + httplib::detail::encode_query_param((*it)[2].str()) + "&";
    }
    if (form.empty()) ADD_FAILURE() << "the login page has no hidden form field";
    form += "user_code=" + httplib::detail::encode_query_param(code) +
            "&name=" + httplib::detail::encode_query_param(name) + "&action=" + button;
    auto headers = CookieHeader();
    headers.emplace("Origin", origin);
    auto answer = client.Post("/device", headers, form, "application/x-www-form-urlencoded");
    if (!answer) {
      ADD_FAILURE() << "the form cannot be sent";
      return {};
    }
    Keep(*answer);
    return std::regex_replace(answer->body, std::regex("<[^>]*>"), " ");
  }

 private:
  httplib::Headers CookieHeader() const {
    std::string text;
    for (const auto& [k, v] : cookies_) text += (text.empty() ? "" : "; ") + k + "=" + v;
    if (text.empty()) return {};
    return {{"Cookie", text}};
  }
  void Keep(const httplib::Response& res) {
    for (auto [it, end] = res.headers.equal_range("Set-Cookie"); it != end; ++it) {
      const std::string pair = it->second.substr(0, it->second.find(';'));
      const auto eq = pair.find('=');
      if (eq != std::string::npos) cookies_[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
  }
  std::map<std::string, std::string> cookies_;
};

// One player's computer inside the test process: a data directory (record, settings store),
// a headless engine with the real HTTP client, the social network and the sandbox store, and
// the game root on it. One machine at a time (the data directory and the root are global).
class Machine {
 public:
  explicit Machine(const fs::path& dataDir) : dataDir_(dataDir) {
    fs::create_directories(dataDir_);
    engine::DataDirectory::SetOverride(dataDir_);
    engine_ = std::make_unique<engine::Engine>();
    engine_->SetHttpClient(engine::net::CreateCurlHttpClient());
    engine::social::GraphSocialSdk::Config social;
    social.graphUrl = [] { return tb::OnlineSettings::Current().graphUrl; };
    auto sdk = std::make_shared<engine::social::GraphSocialSdk>(social);
    sdk_ = sdk.get();
    engine_->SetSocialSdk(sdk);
    engine::store::SandboxStoreSdk::Config store;
    store.storeUrl = [] { return tb::OnlineSettings::Current().storeUrl; };
    store.token = [] { return engine::Settings::Global().GetString("FacebookToken"); };
    engine_->SetStoreSdk(std::make_shared<engine::store::SandboxStoreSdk>(store));
    root_ = &tb::Rarevu::Instance();
    root_->LoadGame();
    engine_->Step(0);  // the root starts: purchasing, the bundle download
  }
  ~Machine() {
    engine_.reset();
    engine::DataDirectory::Reset();
  }

  bool Pump(const std::function<bool()>& done, double limit = 10.0) {
    return PumpUntil(*engine_, done, limit);
  }
  // Logs in through the social network as the game's menu does; `browser` approves the code
  // the game shows. The player's user id, or "" when the login failed.
  std::string LogIn(Browser& browser, const std::string& name) {
    int calls = 0;
    bool ok = false;
    root_->FacebookManager().InitAndLogin([&](bool r) {
      ++calls;
      ok = r;
    });
    if (!Pump([&] { return sdk_->overlay() != nullptr || calls > 0; })) return {};
    if (!sdk_->overlay()) {
      ADD_FAILURE() << "the login ended without showing a code";
      return {};
    }
    // What the player reads on the screen: an address and a code.
    const std::string shown = sdk_->overlay()->body();
    std::smatch address, code;
    if (!std::regex_search(shown, address, std::regex(R"(https?://\S+)")) ||
        !std::regex_search(shown, code, std::regex(R"(\b[A-Z]{4}-[A-Z]{4}\b)"))) {
      ADD_FAILURE() << "no address and code on the login screen: " << shown;
      return {};
    }
    const std::string answer = browser.Approve(address.str(), code.str(), name);
    EXPECT_NE(answer.find("Login approved"), std::string::npos) << answer;
    if (!Pump([&] { return calls > 0; })) {
      ADD_FAILURE() << "the game never saw the approval";
      return {};
    }
    EXPECT_EQ(calls, 1);
    if (!ok) return {};
    return root_->FacebookManager().GetUseriD().value_or("");
  }

  engine::Engine& engine() { return *engine_; }
  tb::Rarevu& root() { return *root_; }
  const fs::path& dataDir() const { return dataDir_; }
  engine::social::GraphSocialSdk& social() { return *sdk_; }

 private:
  fs::path dataDir_;
  std::unique_ptr<engine::Engine> engine_;
  engine::social::GraphSocialSdk* sdk_ = nullptr;
  tb::Rarevu* root_ = nullptr;
};

}  // namespace tbtest::e2e

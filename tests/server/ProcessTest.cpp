// tollivar-server as a process: its command line, and a SIGKILL in the middle of saves.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "ServerHarness.h"

namespace tb::server::test {
namespace {

// Runs the server and the load tool as child processes and checks what only a real process shows:
// exit codes, printed messages, the port line and what is still stored after a SIGKILL. Spawn
// leaves a server running and returns its pid and port, so the test must end it with kill and reap
// it with WaitExit. RunForOutput instead runs a command to its end and returns its output and exit
// code. A port of -1 means that none could be read from the first line, which the tests assert
// before they connect.
struct Process {
  pid_t pid = -1;
  int port = -1;
  std::string firstLine;
};

// Starts the server binary with `args`; reads the first line of its standard output.
Process Spawn(const std::vector<std::string>& args) {
  int out[2];
  // The default Process has port -1, so a failed pipe shows up in the caller's port check.
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // Only standard output reaches the pipe. Standard error goes to /dev/null, so its text can't
    // be taken for the port line.
    dup2(out[1], 1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    close(out[0]);
    std::vector<char*> argv;
    std::string bin = TB_SERVER_BIN;
    argv.push_back(bin.data());
    // execv wants writable char pointers ended by a null one. The copies own that memory and must
    // stay alive until the call.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
    // from the test process. The pipe then closes, and the parent sees an empty line and port -1.
    _exit(127);
  }
  // The parent must drop its own write end. Otherwise the read below would never see end of file
  // when the child dies before printing a newline.
  close(out[1]);
  Process p;
  p.pid = pid;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') p.firstLine.push_back(c);
  close(out[0]);
  // stoi throws on empty or non-numeric text. The port becomes -1 and firstLine keeps the text for
  // the failure message.
  try {
    p.port = std::stoi(p.firstLine);
  } catch (...) {
    p.port = -1;
  }
  return p;
}

// Reaps the child. A death by signal becomes 128 plus its number, as in a shell: an unhandled
// SIGTERM gives 143. An expected 0 after SIGTERM therefore proves that the server caught the
// signal and ended by itself.
int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The arguments pass through the shell, so '' in `args` makes an empty argument and paths must
// need no quoting. Standard error is merged into the output. When timeout has to stop the program
// it exits with 124, which can't be mistaken for the 2 of a refused option.
std::string RunForOutput(const std::string& args, int& exitCode) {
  // A value wrongly taken would leave the server listening: it is stopped, and the run fails.
  FILE* f = popen(("timeout 20 " + std::string(TB_SERVER_BIN) + " " + args + " 2>&1").c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  const int status = pclose(f);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

TEST(ServerProcess, HelpNamesEveryOption) {
  int code = -1;
  const std::string help = RunForOutput("--help", code);
  EXPECT_EQ(code, 0);
  for (const char* option : {"--port", "--data-dir", "--db", "--config", "--help", "--host",
                             "--bundles-dir", "--public-url", "postgresql://"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Exit code 2 stands for a refused command line: an unknown option, a port above 65535, or a
  // config file that can't be read, which is an error and not a reason to use defaults.
  RunForOutput("--no-such-option", code);
  EXPECT_EQ(code, 2);
  RunForOutput("--port 70000", code);
  EXPECT_EQ(code, 2);
  RunForOutput("--config /nonexistent/config.json", code);
  EXPECT_EQ(code, 2);
}

TEST(ServerProcess, PortZeroIsPrintedFirstAndConfigIsRead) {
  const fs::path dir = FreshDir("process");
  std::ofstream(dir / "config.json")
      << R"({"port": 1, "dataDir": ")" << (dir / "data").string() << R"(", "accessLog": false})";
  // The command line's --port 0 wins over the file's port.
  Process p = Spawn({"--config", (dir / "config.json").string(), "--port", "0"});
  ASSERT_GT(p.port, 0) << "first line: " << p.firstLine;
  httplib::Client c("127.0.0.1", p.port);
  auto res = c.Get("/store/products");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // No option names a database or data directory here, so this file can only be in this place if
  // dataDir was read from the config.
  EXPECT_TRUE(fs::exists(dir / "data" / "server.sqlite3"));
  // The mask drops the set-id and sticky bits. The rest must be exactly 0700: nothing for group or
  // others.
  EXPECT_EQ(fs::status(dir / "data").permissions() & fs::perms::all, fs::perms::owner_all)
      << "the data directory holds the receipt key";
  kill(p.pid, SIGTERM);
  EXPECT_EQ(WaitExit(p.pid), 0);
  fs::remove_all(dir);
}

TEST(ServerProcess, OddConfigValuesAndDirectoriesAreRefusedBeforeListening) {
  const fs::path dir = FreshDir("odd-config");
  std::ofstream(dir / "file") << "x";
  // Each case is one bad value and the exact output it must cause. Some are picked for
  // conversions: 4294967297 is 2^32 + 1 and would become a valid 1 if cut to 32 bits before the
  // range check, and 18446744073709551615 would become -1 as a signed 64-bit number. 1e400 is too
  // big for a double, so it fails as JSON and gets the parse message instead of the port one.
  const struct {
    std::string config;  // empty: none
    std::string args;
    std::string message;
  } cases[] = {
      {R"({"port": 1e99})", "", "tollivar-server: config file: port takes 0 to 65535\n"},
      {R"({"port": -1})", "", "tollivar-server: config file: port takes 0 to 65535\n"},
      {R"({"port": 2.5})", "", "tollivar-server: config file: port takes 0 to 65535\n"},
      {R"({"threads": 0})", "", "tollivar-server: config file: threads takes 2 to 4096\n"},
      {R"({"threads": 18446744073709551615})", "",
       "tollivar-server: config file: threads takes 2 to 4096\n"},
      {R"({"dbConnections": -3})", "",
       "tollivar-server: config file: dbConnections takes 1 to 4096\n"},
      {R"({"rateLimitBurst": -1})", "",
       "tollivar-server: config file: rateLimitBurst takes a number from 0 up\n"},
      {R"({"pollIntervalSeconds": 4294967297})", "",
       "tollivar-server: config file: pollIntervalSeconds takes 1 to 60\n"},
      {R"({"pollIntervalSeconds": 2.5})", "",
       "tollivar-server: config file: pollIntervalSeconds takes 1 to 60\n"},
      {R"({"pollIntervalSeconds": 1e10})", "",
       "tollivar-server: config file: pollIntervalSeconds takes 1 to 60\n"},
      {R"({"pollIntervalSeconds": "5"})", "",
       "tollivar-server: config file: pollIntervalSeconds takes 1 to 60\n"},
      {R"({"rateLimitPerSecond": "10"})", "",
       "tollivar-server: config file: rateLimitPerSecond takes a number from 0 up\n"},
      {R"({"accessLog": "yes"})", "",
       "tollivar-server: config file: accessLog takes true or false\n"},
      {R"({"sqliteFullSync": 1})", "",
       "tollivar-server: config file: sqliteFullSync takes true or false\n"},
      {R"({"host": 5})", "", "tollivar-server: config file: host takes a text\n"},
      {R"({"db": null})", "", "tollivar-server: config file: db takes a text\n"},
      {R"({"port": 1e400})", "", "tollivar-server: the config file is not a JSON object\n"},
      {"[]", "", "tollivar-server: the config file is not a JSON object\n"},
      {"", "--port", "tollivar-server: --port needs a value\n"},
      {"", "--port ''", "tollivar-server: --port takes 0 to 65535\n"},
      {"", "--port -1", "tollivar-server: --port takes 0 to 65535\n"},
      {"", "--port 80x", "tollivar-server: --port takes 0 to 65535\n"},
      {"", "--port 99999999999999999999", "tollivar-server: --port takes 0 to 65535\n"},
      {"", "--threads 1", "tollivar-server: --threads takes 2 to 4096\n"},
      {"", "--threads 4097", "tollivar-server: --threads takes 2 to 4096\n"},
      {"", "--port=0", "tollivar-server: unknown option --port=0 (see --help)\n"},
      {"", "stray", "tollivar-server: unknown option stray (see --help)\n"},
      {"", "--data-dir ''", "tollivar-server: --data-dir needs a directory\n"},
      {"", "--data-dir " + (dir / "file").string(),
       "tollivar-server: --data-dir: " + (dir / "file").string() + " is not a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config + c.args);
    // Port 0 comes first, so a value wrongly accepted from the config would listen on a free port
    // and not clash with a running server. It does not hide the config's own port: {"port": -1} is
    // still refused.
    std::string args = "--port 0 " + c.args;
    if (!c.config.empty()) {
      // The temporary stream closes at the end of this statement, so the file is complete before
      // the server reads it.
      std::ofstream(dir / "config.json", std::ios::trunc) << c.config;
      args +=
          " --data-dir " + (dir / "data").string() + " --config " + (dir / "config.json").string();
    }
    int code = -1;
    // The whole output is compared, so a port line printed before the refusal would fail the case
    // too.
    EXPECT_EQ(RunForOutput(args, code), c.message);
    EXPECT_EQ(code, 2);
  }
  fs::remove_all(dir);
}

// The load tool's numbers are checked whole: each odd one gets the usage and exit 2 before
// any player starts (a letter used to end the tool with an uncaught exception).
TEST(ServerProcess, LoadToolRefusesOddArgumentsWithItsUsage) {
  // The later cases carry a well-formed URL, so only the last argument can be at fault. "nan" and
  // "inf" are there because the usual floating-point parsers accept them, and "5x" because a
  // parser that stops at the first odd letter would read 5.
  for (const std::string args : {"",
                                 "--url",
                                 "--url http://127.0.0.1:abc",
                                 "--url http://127.0.0.1:99999999999999999999",
                                 "--url http://127.0.0.1:70000",
                                 "--url http://127.0.0.1:",
                                 "--url http://:8640",
                                 "--url https://127.0.0.1:8640",
                                 "--url 127.0.0.1:8640",
                                 "--url http://127.0.0.1:1 --players abc",
                                 "--url http://127.0.0.1:1 --players 5x",
                                 "--url http://127.0.0.1:1 --players -5",
                                 "--url http://127.0.0.1:1 --players 1",
                                 "--url http://127.0.0.1:1 --players 99999999999",
                                 "--url http://127.0.0.1:1 --seconds x",
                                 "--url http://127.0.0.1:1 --seconds nan",
                                 "--url http://127.0.0.1:1 --seconds 1e400",
                                 "--url http://127.0.0.1:1 --seconds 0",
                                 "--url http://127.0.0.1:1 --rate inf",
                                 "--url http://127.0.0.1:1 --rate ''",
                                 "--url http://127.0.0.1:1 --bogus 1"}) {
    SCOPED_TRACE(args);
    FILE* f = popen(("timeout 20 " + std::string(TB_LOAD_BIN) + " " + args + " 2>&1").c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    const int status = pclose(f);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << ": " << out;
    // Searching backwards from position 0 can only match at the start, so the usage must be the
    // first thing printed.
    EXPECT_EQ(out.rfind("usage: tollivar-load --url http://HOST:PORT", 0), 0u) << out;
  }
}

// The parameter is the engine's name. The server has to be a separate process here: with the
// in-process TestServer, a SIGKILL would end the test as well.
class KillTest : public ::testing::TestWithParam<std::string> {};

TEST_P(KillTest, SigkillLosesNoAcknowledgedSave) {
  const fs::path dir = FreshDir("kill");
  // Both starts use these same arguments, so the second server finds the first one's data. Port 0
  // may give it another port, which is why the clients after the restart use again.port.
  std::vector<std::string> args = {"--port", "0", "--data-dir", (dir / "data").string(), "--quiet"};
  if (GetParam() == "postgresql") {
    args.push_back("--db");
    args.push_back(PostgresUrl());
  }
  Process p = Spawn(args);
  ASSERT_GT(p.port, 0);

  // Players log in through the running process (the approval page as a browser).
  constexpr int kPlayers = 4;
  std::vector<std::string> tokens;
  {
    httplib::Client c("127.0.0.1", p.port);
    // The client keeps no cookies between requests, so each round fetches the page as a new
    // browser and logs in another player.
    for (int i = 0; i < kPlayers; ++i) {
      auto start = nlohmann::json::parse(
          c.Post("/graph/oauth/device_authorization", "", "application/x-www-form-urlencoded")
              ->body);
      auto page = c.Get("/device");
      std::string cookies;
      TestServer::MergeCookies(*page, cookies);
      // The form's hidden value equals the cookie's, so it is taken from there: 64 characters
      // after the 8 of "tb_csrf=".
      const std::string csrf = cookies.substr(cookies.find("tb_csrf=") + 8, 64);
      c.Post("/device", {{"Cookie", cookies}},
             "csrf=" + csrf + "&user_code=" + std::string(start["user_code"]) + "&name=P" +
                 std::to_string(i),
             "application/x-www-form-urlencoded");
      auto token =
          c.Post("/graph/oauth/token",
                 "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&device_code=" +
                     std::string(start["device_code"]),
                 "application/x-www-form-urlencoded");
      ASSERT_EQ(token->status, 200);
      tokens.push_back(nlohmann::json::parse(token->body)["access_token"]);
    }
  }

  // Saves come faster than the per-token limit: most are refused with 429 and store nothing, so
  // the save in flight at the kill can be many levels past the last acknowledged one.
  std::vector<std::atomic<int>> acknowledged(kPlayers);
  std::vector<std::atomic<int>> unanswered(kPlayers);
  std::vector<std::atomic<int>> oddStatus(kPlayers);
  std::atomic<bool> stop{false};
  std::vector<std::thread> players;
  for (int i = 0; i < kPlayers; ++i) {
    players.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", p.port);
      // Bounds the wait for an answer that never comes, so that the join below ends.
      c.set_read_timeout(2);
      // The level rises with every attempt, refused ones included, so a stored level names exactly
      // one request.
      for (int level = 1; !stop; ++level) {
        auto res = c.Post(
            "/save", SaveHeader(tokens[i]),
            "GameStats=" + UrlEncode(R"({"Stats":{"Level":)" + std::to_string(level) + "}}") +
                "&LastFreeCreditsTime=x",
            "JSON");
        if (!res) {  // the server is gone, perhaps after storing this one
          unanswered[i] = level;
          break;
        }
        // If level 3 got 200, levels 4 to 9 got 429 and level 10 got no answer, then 3 and 10 are
        // the only levels that may be found after the restart.
        if (res->status == 200) {
          acknowledged[i] = level;
        } else if (res->status != 429) {
          oddStatus[i] = res->status;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // The kill must come before stop is set: the other way round, the threads could finish their
  // saves and leave none in flight. Waiting for the dead process makes sure that it has released
  // its files before the second server opens them.
  kill(p.pid, SIGKILL);
  WaitExit(p.pid);
  stop = true;
  // The threads hold references to these locals, and the levels are final only once they have
  // ended.
  for (auto& t : players) t.join();

  Process again = Spawn(args);
  ASSERT_GT(again.port, 0);
  httplib::Client c("127.0.0.1", again.port);
  for (int i = 0; i < kPlayers; ++i) {
    EXPECT_GT(acknowledged[i].load(), 0) << "player " << i << " saved nothing before the kill";
    auto res = c.Get("/load", SaveHeader(tokens[i]));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // GameData is JSON text inside a JSON answer, so it takes two parses to reach the level.
    std::string data = nlohmann::json::parse(res->body)["GameData"];
    const int level = nlohmann::json::parse(data)["Stats"]["Level"];
    // The acknowledged save, or the one that was in flight when the process died; never one
    // the server refused.
    EXPECT_TRUE(level == acknowledged[i].load() || level == unanswered[i].load())
        << "player " << i << ": stored " << level << ", acknowledged " << acknowledged[i].load()
        << ", unanswered " << unanswered[i].load();
    EXPECT_EQ(oddStatus[i].load(), 0) << "player " << i;
  }
  // A normal stop after the crash must still end with exit code 0.
  kill(again.pid, SIGTERM);
  EXPECT_EQ(WaitExit(again.pid), 0);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Engines, KillTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace tb::server::test

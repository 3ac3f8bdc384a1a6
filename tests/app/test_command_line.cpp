// The game's command line, run as the player runs it: every numeric option is range-checked
// with a plain message, a bad data directory is named without anything else, and a second
// game on one data directory says so and exits.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Outcome of one run: the exit code, or -1 when there was no normal exit, and everything written
// to the two output streams.
struct GameRun {
  int code = -1;
  std::string out, err;
};

// A file that is missing or cannot be opened reads as "", the same as an empty one. Tests that
// compare a file before and after must therefore check first that it held something.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test its own scratch directory with an empty "data" inside. The captured output goes
// beside "data", not into it, so tests can count the files in the data directory without seeing
// their own.
class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    dir_ =
        fs::temp_directory_path() / ("tb-cli-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process that was killed skips TearDown, and its id can come round again, so leftovers are
    // cleared before the directory is made.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game headless with `arguments` for a few frames.
  GameRun Game(const std::string& arguments) {
    // Paths are put in single quotes for the shell, but `arguments` goes in as it is. Callers
    // quote their own values, which is how "--cards ''" passes an empty argument.
    const fs::path game = fs::path(TB_BINARY_DIR) / "bin" / "tollivar-bingo";
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    // A hang fails the case (killed: exit 137) instead of holding the whole run.
    const std::string command = "timeout -s KILL 60 '" + game.string() + "' --headless " +
                                arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    // The command truncates both output files, so several runs in one test don't see each other's
    // text. The result is a wait status, not an exit code, and has to be unpacked.
    const int status = std::system(command.c_str());
    GameRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
  }

  fs::path dir_;
};

// Values just outside a range, and texts that a looser parser would accept in part.
// 18446744073709551616 is one more than 64 bits can hold and would wrap to 0; "1.5" and "1e3"
// would both read as 1 if parsing stopped at the first character that is no digit.
TEST_F(CommandLine, NumbersOutOfRangeAreRefusedWithAPlainMessage) {
  const std::string data = " --data-dir '" + (dir_ / "data").string() + "'";
  const struct {
    std::string args;
    const char* message;
  } cases[] = {
      {"--seed -1",
       "tollivar-bingo: --seed must be a whole number from 0 to 18446744073709551615 (got "
       "\"-1\")\n"},
      {"--seed 18446744073709551616",
       "tollivar-bingo: --seed must be a whole number from 0 to 18446744073709551615 (got "
       "\"18446744073709551616\")\n"},
      {"--seed 99999999999999999999999999",
       "tollivar-bingo: --seed must be a whole number from 0 to 18446744073709551615 (got "
       "\"99999999999999999999999999\")\n"},
      {"--seed 1.5",
       "tollivar-bingo: --seed must be a whole number from 0 to 18446744073709551615 (got "
       "\"1.5\")\n"},
      {"--rounds 0",
       "tollivar-bingo: --rounds must be a whole number from 1 to 2147483647 (got \"0\")\n"},
      {"--frames -1",
       "tollivar-bingo: --frames must be a whole number from 0 to 2147483647 (got \"-1\")\n"},
      {"--frames 1e3",
       "tollivar-bingo: --frames must be a whole number from 0 to 2147483647 (got \"1e3\")\n"},
      {"--room 16", "tollivar-bingo: --room must be a whole number from 0 to 15 (got \"16\")\n"},
      {"--cards 11", "tollivar-bingo: --cards must be a whole number from 3 to 10 (got \"11\")\n"},
      {"--screenshot x.png --screenshot-at -2",
       "tollivar-bingo: --screenshot-at must be a number of seconds from 0 to 86400 (got "
       "\"-2\")\n"},
      {"--screenshot x.png --screenshot-at nan",
       "tollivar-bingo: --screenshot-at must be a number of seconds from 0 to 86400 (got "
       "\"nan\")\n"},
  };
  // Standard error is compared whole, so a log line before or after the message fails the case.
  // Exit code 2 stands for a refused command line throughout these tests.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const GameRun r = Game(c.args + data);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

// The counterpart of the refusals above: both ends of the seed, room and card ranges must be
// accepted. The small frame counts make the runs end by themselves, and zero frames must also
// count as a good run.
TEST_F(CommandLine, LargestSeedAndBoundsAreTaken) {
  const std::string data = " --data-dir '" + (dir_ / "data").string() + "'";
  for (const std::string args :
       {"--seed 18446744073709551615 --frames 2", "--seed 0 --frames 0 --room 15 --cards 3",
        "--room 0 --cards 10 --frames 1"}) {
    SCOPED_TRACE(args);
    // All three runs use one data directory, so the later ones start with whatever the earlier
    // ones saved.
    const GameRun r = Game(args + data);
    EXPECT_EQ(r.code, 0) << r.err;
  }
}

TEST_F(CommandLine, ADataDirectoryThatIsAFileIsNamedAndNothingElse) {
  std::ofstream(dir_ / "file") << "x";
  const GameRun file = Game("--frames 2 --data-dir '" + (dir_ / "file").string() + "'");
  EXPECT_EQ(file.code, 2);
  EXPECT_EQ(file.err,
            "tollivar-bingo: --data-dir: " + (dir_ / "file").string() + " is not a directory\n");
  // Here the missing part is "sub", but the message must name "file", the part of the path that
  // stands in the way.
  const GameRun below = Game("--frames 2 --data-dir '" + (dir_ / "file" / "sub").string() + "'");
  EXPECT_EQ(below.code, 2);
  EXPECT_EQ(below.err,
            "tollivar-bingo: --data-dir: " + (dir_ / "file").string() + " is not a directory\n");
}

// What a running game holds on its data directory (an flock on the directory itself).
class HeldDirectory {
 public:
  // O_DIRECTORY makes the open fail on anything but a directory. O_CLOEXEC keeps the descriptor
  // from reaching the game, which is started through a shell while this object holds the lock.
  explicit HeldDirectory(const fs::path& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // LOCK_NB makes a lock held elsewhere show up as locked() == false; without it the test would
    // block until the other holder let go.
    locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~HeldDirectory() {
    // Closing the descriptor also gives up the lock, as no other descriptor shares this open.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

TEST_F(CommandLine, ASecondGameOnOneDataDirectorySaysSoAndExits) {
  const fs::path data = dir_ / "data";
  {
    // The lock stands in for a first game, so the test needs no second process and no timing. The
    // block's end releases it before the next run.
    HeldDirectory running(data);
    // Without the lock the game below would simply start, and the failure would point at the wrong
    // thing.
    ASSERT_TRUE(running.locked());
    const GameRun second = Game("--frames 2 --data-dir '" + data.string() + "'");
    // Exit code 1, unlike the 2 of a bad command line: the arguments are fine and the same command
    // works later.
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.err, "tollivar-bingo: another Tollivar Bingo is already running with " +
                              data.string() + "; close it first\n");
    EXPECT_TRUE(second.out.empty());
  }
  // Once the first has gone, the directory is free again; the game holds it while it runs.
  const GameRun alone = Game("--frames 2 --data-dir '" + data.string() + "'");
  EXPECT_EQ(alone.code, 0) << alone.err;
  // Taking the lock here shows that the game gave it up when it ended.
  HeldDirectory after(data);
  EXPECT_TRUE(after.locked());
}

// A refused start leaves even what a killed save left behind: it has not touched the directory.
TEST_F(CommandLine, ARefusedStartLeavesTheDataDirectoryAlone) {
  const fs::path data = dir_ / "data";
  // A successful start deletes this file, as the next test checks, so finding it afterwards shows
  // that the refusal came before the clean-up.
  std::ofstream(data / "gamedata.bin.tmp") << "partial";
  // Two kinds of refusal: a screenshot needs a renderer, which the --headless added by Game()
  // rules out, and 2 cards is below the minimum of 3.
  for (const std::string args : {"--screenshot x.png --frames 2", "--cards 2 --frames 2"}) {
    SCOPED_TRACE(args);
    const GameRun r = Game(args + " --data-dir '" + data.string() + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(fs::exists(data / "gamedata.bin.tmp"));
  }
}

// Two forms of leftover must go: the plain ".tmp" name, and the hidden name that carries a suffix
// after ".tmp-".
TEST_F(CommandLine, AStartingGameClearsWhatKilledSavesLeftBehind) {
  const fs::path data = dir_ / "data";
  std::ofstream(data / ".gamedata.bin.tmp-k1lled") << "partial";
  std::ofstream(data / "gamedata.bin.tmp") << "partial";
  const GameRun r = Game("--frames 2 --data-dir '" + data.string() + "'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(fs::exists(data / ".gamedata.bin.tmp-k1lled"));
  EXPECT_FALSE(fs::exists(data / "gamedata.bin.tmp"));
}

// Odd values of every option: each refused with its own message before the game touches the
// data directory, so the player's record stays exactly as it was.
TEST_F(CommandLine, OddValuesAreRefusedAndTheRecordIsLeftAsItWas) {
  const fs::path data = dir_ / "data";
  // A filled record gives a stray save something to change; in an empty directory only a new file
  // could give it away.
  fs::copy_file(fs::path(TB_FIXTURES_DIR) / "nrbf" / "rich1.gamedata.bin", data / "gamedata.bin");
  const std::string record = ReadText(data / "gamedata.bin");
  // If the copy could not be read, both readings would be "" and the comparison below would pass
  // without testing anything.
  ASSERT_FALSE(record.empty());
  const std::string dataArg = " --data-dir '" + data.string() + "'";
  // Some cases also pin the order of the checks. "--rounds -1" is refused for its range, while
  // "--rounds 1" gets as far as the missing --autoplay. The --powerup-at values come with
  // --powerup, because without it the option is refused whatever its value. "1e308" is still a
  // finite double, so it tests the upper limit and not overflow.
  const struct {
    std::string args;
    std::string message;  // the whole of standard error, or a part of it when `partOnly`
    // Cases that leave this out are compared in full, the stricter check.
    bool partOnly = false;
  } cases[] = {
      {"--cards 0", "tollivar-bingo: --cards must be a whole number from 3 to 10 (got \"0\")\n"},
      {"--cards 2", "tollivar-bingo: --cards must be a whole number from 3 to 10 (got \"2\")\n"},
      {"--cards -1", "tollivar-bingo: --cards must be a whole number from 3 to 10 (got \"-1\")\n"},
      {"--cards 999999",
       "tollivar-bingo: --cards must be a whole number from 3 to 10 (got \"999999\")\n"},
      {"--cards ''", "tollivar-bingo: --cards must be a whole number from 3 to 10 (got \"\")\n"},
      {"--rounds -1",
       "tollivar-bingo: --rounds must be a whole number from 1 to 2147483647 (got \"-1\")\n"},
      {"--rounds 99999999999999999999",
       "tollivar-bingo: --rounds must be a whole number from 1 to 2147483647 (got "
       "\"99999999999999999999\")\n"},
      {"--room x", "tollivar-bingo: --room must be a whole number from 0 to 15 (got \"x\")\n"},
      {"--window 0x0",
       "tollivar-bingo: --window must be WIDTHxHEIGHT with each side from 64 to 16384 (got "
       "\"0x0\")\n"},
      {"--window 1x1",
       "tollivar-bingo: --window must be WIDTHxHEIGHT with each side from 64 to 16384 (got "
       "\"1x1\")\n"},
      {"--window 99999x99999",
       "tollivar-bingo: --window must be WIDTHxHEIGHT with each side from 64 to 16384 (got "
       "\"99999x99999\")\n"},
      {"--window abc",
       "tollivar-bingo: --window must be WIDTHxHEIGHT with each side from 64 to 16384 (got "
       "\"abc\")\n"},
      {"--powerup TimeWarp --powerup-at nan",
       "tollivar-bingo: --powerup-at must be a number of seconds from 0 to 86400 (got \"nan\")\n"},
      {"--powerup TimeWarp --powerup-at 1e308",
       "tollivar-bingo: --powerup-at must be a number of seconds from 0 to 86400 (got "
       "\"1e308\")\n"},
      {"--powerup TimeWarp --powerup-at -1",
       "tollivar-bingo: --powerup-at must be a number of seconds from 0 to 86400 (got \"-1\")\n"},
      {"--powerup ''", "tollivar-bingo: --powerup needs a name (got \"\")\n"},
      {"--scene ''", "tollivar-bingo: --scene needs a name (got \"\")\n"},
      {"--config ''", "tollivar-bingo: --config needs a name (got \"\")\n"},
      {"--screenshot ''", "tollivar-bingo: --screenshot needs a name (got \"\")\n"},
      {"--rounds 1", "tollivar-bingo: --rounds needs --autoplay\n"},
      {"--rounds=1", "tollivar-bingo: --rounds needs --autoplay\n"},
      {"--seed 1 --seed 1", "--seed: At Most 1 required but received 2", true},
      {"--log-level DEBUG", "--log-level: DEBUG not in {debug,info,warning,error}", true},
      {"--log-level ''", "--log-level:  not in {debug,info,warning,error}", true},
      {"--screenshot-at 5", "--screenshot-at requires --screenshot", true},
      {"--powerup-at 5", "--powerup-at requires --powerup", true},
      {"--powerup None", "tollivar-bingo: no powerup named 'None'\n", true},
      {"--scene game", "tollivar-bingo: no scene named 'game'\n", true},
      {"--version", "The following argument was not expected: --version", true},
      {"--powerup Nonsense", "tollivar-bingo: no powerup named 'Nonsense'\n", true},
      {"--scene Nonsense", "tollivar-bingo: no scene named 'Nonsense'\n", true},
      {"--rounds 1 --rounds 2", "--rounds: At Most 1 required but received 2", true},
      {"--bogus", "The following argument was not expected: --bogus", true},
      {"stray", "The following argument was not expected: stray", true},
      // An option left without its value does not take the next option as one.
      {"--config --offline", "tollivar-bingo: --config needs a value\n"},
      {"--scene --autoplay", "tollivar-bingo: --scene needs a value\n"},
      {"--seed", "tollivar-bingo: --seed needs a value\n"},
      {"--window --headless", "tollivar-bingo: --window needs a value\n"},
      {"--log-level --autoplay", "tollivar-bingo: --log-level needs a value\n"},
      // "--name=" is an empty value, not a request for the next argument.
      {"--config= --offline", "tollivar-bingo: --config needs a name (got \"\")\n"},
      {"--scene= --autoplay", "tollivar-bingo: --scene needs a name (got \"\")\n"},
      {"--seed=",
       "tollivar-bingo: --seed must be a whole number from 0 to 18446744073709551615 (got "
       "\"\")\n"},
      {"--window=",
       "tollivar-bingo: --window must be WIDTHxHEIGHT with each side from 64 to 16384 (got "
       "\"\")\n"},
      {"--autoplay --rounds= --cards 3",
       "tollivar-bingo: --rounds must be a whole number from 1 to 2147483647 (got \"\")\n"},
      {"--log-level=", "--log-level:  not in {debug,info,warning,error}", true},
      {"--powerup TimeWarp --powerup-at=",
       "tollivar-bingo: --powerup-at must be a number of seconds from 0 to 86400 (got \"\")\n"},
      {"--powerup TimeWarp --powerup-at inf",
       "tollivar-bingo: --powerup-at must be a number of seconds from 0 to 86400 (got \"inf\")\n"},
      {"--powerup TimeWarp --powerup-at +5",
       "tollivar-bingo: --powerup-at must be a number of seconds from 0 to 86400 (got \"+5\")\n"},
      {"--powerup TimeWarp --powerup-at 0x10",
       "tollivar-bingo: --powerup-at must be a number of seconds from 0 to 86400 (got "
       "\"0x10\")\n"},
      {"--window ' 640x480'",
       "tollivar-bingo: --window must be WIDTHxHEIGHT with each side from 64 to 16384 (got \" "
       "640x480\")\n"},
      {"--window -640x480",
       "tollivar-bingo: --window must be WIDTHxHEIGHT with each side from 64 to 16384 (got "
       "\"-640x480\")\n"},
      {"--headless --screenshot x.png",
       "tollivar-bingo: --screenshot needs a renderer; drop --headless\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // --frames 2 ends the run soon if a value is wrongly accepted. The data directory comes last
    // on purpose: a bare "--seed" is then followed by "--data-dir", which must not be taken as the
    // seed.
    const GameRun r = Game("--offline --frames 2 " + c.args + dataArg);
    EXPECT_EQ(r.code, 2);
    if (c.partOnly) {
      // Start-up log lines may come before the refusal.
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    } else {
      // An exact match also shows that nothing was logged before the refusal.
      EXPECT_EQ(r.err, c.message);
    }
    // Compared in full, so even a save that rewrote the record with small differences would show.
    EXPECT_EQ(ReadText(data / "gamedata.bin"), record);
    // The copied record is the one entry expected; a lock file, a temporary file or a new save
    // would raise the count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1)
        << "the refused start left files behind";
  }
}

// The bot finds a round only from the front end's way to one; from any other scene it would
// wait for its rounds for ever.
TEST_F(CommandLine, AutoplayStartsOnlyWhereItCanReachARound) {
  const fs::path data = dir_ / "data";
  fs::copy_file(fs::path(TB_FIXTURES_DIR) / "nrbf" / "rich1.gamedata.bin", data / "gamedata.bin");
  // The refused runs in the first loop are checked against this copy. The second loop plays rounds
  // on the same directory and makes no claim about the record.
  const std::string record = ReadText(data / "gamedata.bin");
  const std::string dataArg = " --data-dir '" + data.string() + "'";
  for (const std::string scene : {"Tutorial", "Credits", "Inbox", "Team", "Showcase", "CardTable",
                                  "CardTable5", "Inventory", "Achievements", "Collections"}) {
    SCOPED_TRACE(scene);
    // --rounds 1 lets a run that wrongly starts end by itself if it does reach a round; otherwise
    // the time limit in Game() stops it.
    const GameRun r = Game("--offline --autoplay --rounds 1 --seed 3 --scene " + scene + dataArg);
    EXPECT_EQ(r.code, 2);
    // Searched for rather than compared whole, so other lines on standard error don't fail the
    // case.
    EXPECT_NE(r.err.find("tollivar-bingo: --autoplay cannot play from the scene '" + scene +
                         "' (it starts from Boot, MainMenu, StageSelect, BuyCards, Game or "
                         "RoundOver)\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(ReadText(data / "gamedata.bin"), record);
  }
  // The same six scenes that the refusal message lists; the lists here and in the message must
  // change together.
  for (const std::string scene :
       {"Boot", "MainMenu", "StageSelect", "BuyCards", "Game", "RoundOver"}) {
    SCOPED_TRACE(scene);
    const GameRun r = Game("--offline --autoplay --rounds 1 --seed 3 --scene " + scene + dataArg);
    // A bot that never reached its round would be killed after 60 seconds and fail here with 137.
    EXPECT_EQ(r.code, 0) << r.err;
    // One settled round: one JSON line.
    EXPECT_EQ(r.out.rfind("{", 0), 0u) << r.out;
    // One newline in all also means that no log line went to standard output, which a script can
    // then read as JSON.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

// A config file that is none (missing, a directory, endless, not JSON) is reported and the
// game starts with the default addresses.
TEST_F(CommandLine, AConfigFileThatIsNoneKeepsTheDefaultAddresses) {
  const fs::path data = dir_ / "data";
  // The length is given because the text starts with a zero byte; taken as a C string it would be
  // empty.
  std::ofstream(dir_ / "binary.json", std::ios::binary) << std::string("\x00\xff\xfe{", 4);
  // The expected texts stop where the wording may vary, such as the reason after "cannot read ".
  // /dev/zero never ends, so the reader has to give up at its limit instead of waiting for the end
  // of the file.
  const struct {
    std::string path;
    std::string warning;
  } cases[] = {
      {"/dev/zero",
       "[warning] Config: /dev/zero is larger than 1 MiB; using the default server "
       "addresses"},
      {(dir_ / "missing.json").string(), "[warning] Config: cannot read "},
      {dir_.string(), "[warning] Config: " + dir_.string() + " cannot be read; using the default"},
      {(dir_ / "binary.json").string(), "[warning] Config: the file is not a JSON object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const GameRun r =
        Game("--offline --frames 2 --config '" + c.path + "' --data-dir '" + data.string() + "'");
    // A bad file is only worth a warning, so the game runs and exits with 0, whereas the empty
    // name in "--config ''" is refused with 2.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
  }
}

TEST_F(CommandLine, ADataDirectoryWhereNothingCanBeSavedIsRefused) {
  // Even root cannot create files in a process's /proc entry.
  const GameRun r = Game("--frames 2 --data-dir /proc/self");
  EXPECT_EQ(r.code, 2);
  // rfind with position 0 tests for a prefix, so the reason that follows the last colon is left
  // open.
  EXPECT_EQ(r.err.rfind("tollivar-bingo: --data-dir: cannot save in /proc/self: ", 0), 0u) << r.err;
  // Spaces and letters outside ASCII are an ordinary place to save.
  const fs::path odd = dir_ / "with space" / "d\xc3\xa9j\xc3\xa0 \xe2\x8c\x98";
  // Neither level of this path exists yet, as SetUp makes only "data", so the game has to create
  // both.
  const GameRun ok = Game("--offline --frames 2 --data-dir '" + odd.string() + "'");
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_TRUE(fs::is_directory(odd));
}

}  // namespace

// The save files in the data directory: all-or-nothing saves, damaged files kept aside,
// unreadable ones left alone, savers racing and killed, and the directory's lock.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>

#include "catalogue/NrbfGameData.h"
#include "engine/Log.h"
#include "root/SaveFiles.h"
#include "test_nrbf_dump.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

class SaveFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("tb-savefiles-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Put(const std::string& name, std::span<const uint8_t> bytes) {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<fs::path> Damaged(const std::string& name) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind(name + ".damaged-", 0) == 0) found.push_back(e.path());
    }
    return found;
  }

  fs::path dir_;
  engine::ScopedLogCapture log_;
};

GameData Changed() {
  GameData g;
  g.Stats.Level = 17;
  g.Stats.Credits = 1234;
  g.PlayTime = 99.5f;
  g.SetOption("tutorial", 1);
  return g;
}

TEST_F(SaveFilesTest, NoFileIsAFirstRunWithoutError) {
  SaveFiles files(dir_);
  const auto g = files.LoadGameData();
  EXPECT_EQ(g.status, SaveFiles::Status::Missing);
  EXPECT_EQ(g.record, GameData{});
  EXPECT_EQ(files.LoadFacebookData().status, SaveFiles::Status::Missing);
  for (const auto& line : log_.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(SaveFilesTest, SavedRecordsLoadBack) {
  SaveFiles files(dir_ / "not" / "there" / "yet");
  ASSERT_TRUE(files.SaveGameData(Changed()));
  ASSERT_TRUE(files.SaveFacebookData(FacebookData{true}));
  const auto g = files.LoadGameData();
  ASSERT_EQ(g.status, SaveFiles::Status::Loaded) << g.message;
  EXPECT_EQ(g.record, Changed());
  const auto f = files.LoadFacebookData();
  ASSERT_EQ(f.status, SaveFiles::Status::Loaded);
  EXPECT_TRUE(f.record.LoggedInBefore);
  // A shorter record over a longer one: the file holds exactly the new message.
  GameData small;
  small.Stats.ResetPowerups();
  ASSERT_TRUE(files.SaveGameData(small));
  EXPECT_EQ(test::ReadBytes(files.Directory() / "gamedata.bin"), NrbfGameData::Write(small));
  EXPECT_FALSE(fs::exists(files.Directory() / "gamedata.bin.tmp"));
}

TEST_F(SaveFilesTest, ADamagedFileIsKeptAsideAndNeverOverwritten) {
  const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
  Put("gamedata.bin", garbage);
  SaveFiles files(dir_);
  const auto g = files.LoadGameData();
  EXPECT_EQ(g.status, SaveFiles::Status::Damaged);
  EXPECT_EQ(g.record, GameData{});
  EXPECT_NE(g.message.find("no stream header"), std::string::npos) << g.message;
  const auto aside = Damaged("gamedata.bin");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0], g.moved_to);
  EXPECT_TRUE(log_.Contains("kept as " + aside[0].filename().string()));
  // The name carries the time: gamedata.bin.damaged-YYYYMMDD-HHMMSS.
  EXPECT_EQ(aside[0].filename().string().size(), std::string("gamedata.bin.damaged-").size() + 15);
  EXPECT_FALSE(fs::exists(dir_ / "gamedata.bin"));
  ASSERT_TRUE(files.SaveGameData(Changed()));
  EXPECT_EQ(test::ReadBytes(aside[0]), garbage);
  EXPECT_EQ(files.LoadGameData().record, Changed());

  // A second damaged file in the same second gets a name of its own.
  Put("gamedata.bin", garbage);
  Put("facebook.bin", garbage);
  files.LoadGameData();
  EXPECT_EQ(Damaged("gamedata.bin").size(), 2u);
  EXPECT_EQ(files.LoadFacebookData().status, SaveFiles::Status::Damaged);
  EXPECT_EQ(Damaged("facebook.bin").size(), 1u);
}

TEST_F(SaveFilesTest, EmptyOrWrongKindOfFileIsDamaged) {
  SaveFiles files(dir_);
  Put("gamedata.bin", {});
  EXPECT_EQ(files.LoadGameData().status, SaveFiles::Status::Damaged);
  // The social record where the player record belongs.
  Put("gamedata.bin", NrbfGameData::Write(FacebookData{true}));
  const auto g = files.LoadGameData();
  EXPECT_EQ(g.status, SaveFiles::Status::Damaged);
  EXPECT_NE(g.message.find("no member MusicOn"), std::string::npos) << g.message;
}

TEST_F(SaveFilesTest, EveryTruncationOfASaveIsRefusedAndKept) {
  const auto full = test::ReadBytes(test::Fixture("rich1.gamedata.bin"));
  ASSERT_FALSE(full.empty());
  SaveFiles files(dir_);
  for (size_t length = 0; length < full.size(); ++length) {
    Put("gamedata.bin", std::span(full.data(), length));
    const auto g = files.LoadGameData();
    ASSERT_EQ(g.status, SaveFiles::Status::Damaged) << length;
    ASSERT_FALSE(g.moved_to.empty()) << length;
    ASSERT_EQ(fs::file_size(g.moved_to), length);
    fs::remove(g.moved_to);
  }
  Put("gamedata.bin", full);
  EXPECT_EQ(files.LoadGameData().status, SaveFiles::Status::Loaded);
}

TEST_F(SaveFilesTest, AFailedWriteLeavesThePreviousSaveWhole) {
  const GameData before = Changed();
  ASSERT_TRUE(SaveFiles(dir_).SaveGameData(before));
  const auto old_bytes = test::ReadBytes(dir_ / "gamedata.bin");

  // The disk fills up half-way through the new file.
  SaveFiles failing(dir_, [](int fd, std::span<const uint8_t> bytes) {
    if (::write(fd, bytes.data(), bytes.size() / 2) < 0) return false;
    return false;  // ENOSPC after half the file
  });
  GameData after = before;
  after.Stats.Level = 18;
  log_.Clear();
  EXPECT_FALSE(failing.SaveGameData(after));
  EXPECT_TRUE(log_.Contains("Saving gamedata.bin failed"));
  EXPECT_EQ(test::ReadBytes(dir_ / "gamedata.bin"), old_bytes);
  EXPECT_FALSE(fs::exists(dir_ / "gamedata.bin.tmp"));
  EXPECT_EQ(SaveFiles(dir_).LoadGameData().record, before);
}

TEST_F(SaveFilesTest, LeftoverTemporaryFilesDoNotMatterAndAreCleanedUp) {
  SaveFiles files(dir_);
  ASSERT_TRUE(files.SaveGameData(Changed()));
  // What a crash in the middle of a save leaves behind: ours, and an older version's.
  const std::vector<uint8_t> partial(100, 0xAB);
  Put(".gamedata.bin.tmp-Ab3xYz", partial);
  Put("gamedata.bin.tmp", partial);
  Put("notes.txt", partial);
  EXPECT_EQ(files.LoadGameData().record, Changed());
  GameData next = Changed();
  next.Stats.Coins = 5;
  ASSERT_TRUE(files.SaveGameData(next));
  EXPECT_EQ(files.LoadGameData().record, next);
  files.RemoveStaleTemporaries();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"gamedata.bin", "notes.txt"}));
}

TEST_F(SaveFilesTest, ASaveThatCannotStartKeepsTheOldFile) {
  SaveFiles files(dir_);
  ASSERT_TRUE(files.SaveFacebookData(FacebookData{true}));
  const auto old_bytes = test::ReadBytes(dir_ / "facebook.bin");
  // No descriptor left for the temporary file.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  const int lowest = ::dup(0);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  rlimit tight = before;
  tight.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  const bool saved = files.SaveFacebookData(FacebookData{false});
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(log_.Contains("Saving facebook.bin failed"));
  EXPECT_EQ(test::ReadBytes(dir_ / "facebook.bin"), old_bytes);
}

TEST_F(SaveFilesTest, ASymlinkInTheWayIsNeverFollowed) {
  // A link where the temporary file used to be, and links named like ours, to a file elsewhere.
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, dir_ / "gamedata.bin.tmp");
  for (const char* name : {".gamedata.bin.tmp-", ".gamedata.bin.tmp-XXXXXX"}) {
    fs::create_symlink(victim, dir_ / name);
  }
  SaveFiles files(dir_);
  ASSERT_TRUE(files.SaveGameData(Changed()));
  EXPECT_EQ(test::ReadText(victim), "precious");
  EXPECT_EQ(files.LoadGameData().record, Changed());
  EXPECT_FALSE(fs::is_symlink(dir_ / "gamedata.bin"));
  // Cleaning up removes the links, not what they point at.
  files.RemoveStaleTemporaries();
  EXPECT_EQ(test::ReadText(victim), "precious");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "gamedata.bin.tmp")));
}

TEST_F(SaveFilesTest, AFileThatCannotBeReadIsKeptAndNotSavedOver) {
  // An I/O error while reading: not damage, so the file stays, and this run never saves over it.
  Put("gamedata.bin", NrbfGameData::Write(Changed()));
  const auto bytes = test::ReadBytes(dir_ / "gamedata.bin");
  SaveFiles failing(dir_, {}, [](int, void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  });
  const auto g = failing.LoadGameData();
  EXPECT_EQ(g.status, SaveFiles::Status::Unreadable);
  EXPECT_NE(g.message.find("Input/output error"), std::string::npos) << g.message;
  EXPECT_EQ(g.record, GameData{});
  EXPECT_TRUE(g.moved_to.empty());
  EXPECT_TRUE(Damaged("gamedata.bin").empty());
  EXPECT_TRUE(log_.Contains("it is left as it is"));
  EXPECT_FALSE(failing.SaveGameData(GameData{}));
  EXPECT_EQ(test::ReadBytes(dir_ / "gamedata.bin"), bytes);
  // Once it reads again (next run), the record is all there.
  EXPECT_EQ(SaveFiles(dir_).LoadGameData().record, Changed());

  // A directory in the file's place: left alone too.
  fs::create_directories(dir_ / "facebook.bin" / "inside");
  SaveFiles files(dir_);
  EXPECT_EQ(files.LoadFacebookData().status, SaveFiles::Status::Unreadable);
  EXPECT_FALSE(files.SaveFacebookData(FacebookData{true}));
  EXPECT_TRUE(fs::is_directory(dir_ / "facebook.bin" / "inside"));
  EXPECT_TRUE(Damaged("facebook.bin").empty());
}

// Two processes saving to one directory as fast as they can: every save reports what happened
// and the file always holds one whole record of the two.
TEST_F(SaveFilesTest, TwoSaversRacingAlwaysLeaveOneWholeRecord) {
  GameData a = Changed(), b = Changed();
  a.Stats.Coins = 111;
  b.Stats.Coins = 222;
  b.Stats.SetCollectionItemEntries(std::vector<GameData::OwnedCollectionItem>(
      300, GameData::OwnedCollectionItem{eCollectionItem::Opal, 1}));  // a longer file
  auto saver = [&](const GameData& record) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      SaveFiles files(dir_);
      int failed = 0;
      for (int i = 0; i < 60; ++i) failed += files.SaveGameData(record) ? 0 : 1;
      ::_exit(failed == 0 ? 0 : 1);
    }
    return pid;
  };
  const pid_t first = saver(a), second = saver(b);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  for (pid_t pid : {first, second}) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save reported failure";
  }
  const auto g = SaveFiles(dir_).LoadGameData();
  ASSERT_EQ(g.status, SaveFiles::Status::Loaded) << g.message;
  EXPECT_TRUE(g.record == a || g.record == b);
}

// Savers killed at any moment, two at a time: the file is a whole record after every kill.
// TB_KILL_ROUNDS sets the number of rounds (the default keeps the suite fast).
TEST_F(SaveFilesTest, SaversKilledMidSaveLeaveAReadableRecord) {
  const char* rounds_text = std::getenv("TB_KILL_ROUNDS");
  const int rounds = rounds_text != nullptr ? std::atoi(rounds_text) : 25;
  GameData a = Changed(), b = Changed();
  a.Stats.Coins = 1;
  b.Stats.SetCollectionItemEntries(std::vector<GameData::OwnedCollectionItem>(
      500, GameData::OwnedCollectionItem{eCollectionItem::Opal, 2}));
  ASSERT_TRUE(SaveFiles(dir_).SaveGameData(a));
  std::mt19937 random(7);
  int readable = 0;
  for (int round = 0; round < rounds; ++round) {
    pid_t pids[2] = {};
    for (int k = 0; k < 2; ++k) {
      pids[k] = ::fork();
      if (pids[k] == 0) {
        SaveFiles files(dir_);
        for (;;) files.SaveGameData(k == 0 ? a : b);
      }
      ASSERT_GT(pids[k], 0);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(200, 8000)(random));
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
    const auto g = SaveFiles(dir_).LoadGameData();
    ASSERT_EQ(g.status, SaveFiles::Status::Loaded) << "round " << round << ": " << g.message;
    ASSERT_TRUE(g.record == a || g.record == b) << "round " << round;
    ++readable;
  }
  EXPECT_EQ(readable, rounds);
  std::printf("[ kill ] %d of %d rounds left a readable record\n", readable, rounds);
}

TEST_F(SaveFilesTest, TheDirectoryLockIsHeldUntilReleasedOrTheProcessEnds) {
  DirectoryLock first;
  ASSERT_EQ(DirectoryLock::Acquire(dir_, first), DirectoryLock::Result::Acquired);
  EXPECT_TRUE(first.held());
  DirectoryLock second;
  std::string why;
  EXPECT_EQ(DirectoryLock::Acquire(dir_, second, &why), DirectoryLock::Result::Busy);
  EXPECT_FALSE(second.held());
  EXPECT_NE(why.find("in use"), std::string::npos) << why;
  first.Release();
  EXPECT_EQ(DirectoryLock::Acquire(dir_, second), DirectoryLock::Result::Acquired);
  second.Release();

  // A holder killed outright lets go.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    DirectoryLock lock;
    const bool ok = DirectoryLock::Acquire(dir_, lock) == DirectoryLock::Result::Acquired;
    (void)!::write(ready[1], ok ? "y" : "n", 1);
    for (;;) ::pause();
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(DirectoryLock::Acquire(dir_, second), DirectoryLock::Result::Busy);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(DirectoryLock::Acquire(dir_, second), DirectoryLock::Result::Acquired);
  ::close(ready[0]);
  ::close(ready[1]);

  EXPECT_EQ(DirectoryLock::Acquire(dir_ / "absent", second, &why), DirectoryLock::Result::Failed);
  EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
}

// ---- Background saves

// A write that waits until the test lets it go, so a save can be caught while it is written.
struct HeldWrites {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int started = 0;
  SaveFiles::WriteFunction Function() {
    return [this](int fd, std::span<const uint8_t> bytes) {
      std::unique_lock lock(mutex);
      ++started;
      changed.notify_all();
      changed.wait(lock, [this] { return open; });
      return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    };
  }
  void WaitForStart(int n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return started >= n; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

GameData AtLevel(int level) {
  GameData g = Changed();
  g.Stats.Level = level;
  return g;
}

TEST_F(SaveFilesTest, ABackgroundSaveReturnsBeforeItsWriteAndIsOnDiskAfterFlush) {
  HeldWrites held;
  SaveFiles files(dir_, held.Function());
  ASSERT_TRUE(files.SaveGameDataInBackground(AtLevel(5)));
  held.WaitForStart(1);  // the writer is stuck in the write; the caller already went on
  EXPECT_FALSE(fs::exists(dir_ / "gamedata.bin"));
  held.Open();
  EXPECT_TRUE(files.Flush());
  EXPECT_EQ(SaveFiles(dir_).LoadGameData().record, AtLevel(5));
}

TEST_F(SaveFilesTest, TheNewestWaitingBackgroundSaveReplacesOlderOnes) {
  HeldWrites held;
  {
    SaveFiles files(dir_, held.Function());
    files.SaveGameDataInBackground(AtLevel(2));
    held.WaitForStart(1);
    // Level 2 is being written; 3 and 4 wait, and 4 holds everything 3 did.
    files.SaveGameDataInBackground(AtLevel(3));
    files.SaveGameDataInBackground(AtLevel(4));
    held.Open();
  }  // the destructor waits for the saves
  EXPECT_EQ(held.started, 2);
  EXPECT_EQ(SaveFiles(dir_).LoadGameData().record, AtLevel(4));
}

TEST_F(SaveFilesTest, ABackgroundSaveKeepsTheRecordAsItWasWhenHandedOver) {
  // The writer encodes later, on its own thread: what the game changes meanwhile is not saved.
  HeldWrites held;
  SaveFiles files(dir_, held.Function());
  GameData live = AtLevel(2);
  ASSERT_TRUE(files.SaveGameDataInBackground(live));
  held.WaitForStart(1);
  ASSERT_TRUE(files.SaveGameDataInBackground(live));  // waits behind the held write
  live = AtLevel(7);
  held.Open();
  EXPECT_TRUE(files.Flush());
  EXPECT_EQ(SaveFiles(dir_).LoadGameData().record, AtLevel(2));
}

TEST_F(SaveFilesTest, ALoadReadsTheBackgroundSavesMadeBeforeIt) {
  SaveFiles files(dir_);
  ASSERT_TRUE(files.SaveGameData(AtLevel(1)));
  for (int level = 2; level <= 9; ++level) files.SaveGameDataInBackground(AtLevel(level));
  EXPECT_EQ(files.LoadGameData().record, AtLevel(9));
}

TEST_F(SaveFilesTest, AFailedBackgroundSaveIsLoggedAndKeepsThePreviousFile) {
  ASSERT_TRUE(SaveFiles(dir_).SaveGameData(AtLevel(1)));
  const auto old_bytes = test::ReadBytes(dir_ / "gamedata.bin");
  SaveFiles failing(dir_, [](int, std::span<const uint8_t>) { return false; });
  log_.Clear();
  ASSERT_TRUE(failing.SaveGameDataInBackground(AtLevel(2)));
  EXPECT_FALSE(failing.Flush());
  EXPECT_TRUE(log_.Contains("Saving gamedata.bin failed")) << log_.Lines().size();
  EXPECT_EQ(test::ReadBytes(dir_ / "gamedata.bin"), old_bytes);
  EXPECT_EQ(SaveFiles(dir_).LoadGameData().record, AtLevel(1));
}

TEST_F(SaveFilesTest, ABackgroundSaveIsRefusedOverAFileThatCouldNotBeRead) {
  fs::create_directories(dir_ / "gamedata.bin");  // a directory where the file should be
  SaveFiles files(dir_);
  EXPECT_EQ(files.LoadGameData().status, SaveFiles::Status::Unreadable);
  EXPECT_FALSE(files.SaveGameDataInBackground(AtLevel(3)));
  EXPECT_TRUE(files.Flush());
  EXPECT_TRUE(fs::is_directory(dir_ / "gamedata.bin"));
}

// Counts the writes that reach the file.
struct CountedWrites {
  std::atomic<int> count{0};
  SaveFiles::WriteFunction Function() {
    return [this](int fd, std::span<const uint8_t> bytes) {
      ++count;
      return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    };
  }
};

TEST_F(SaveFilesTest, BackgroundSavesCloseTogetherGoToDiskAsOneWrite) {
  CountedWrites writes;
  SaveFiles files(dir_, writes.Function());
  files.SetGatherTime(std::chrono::hours(1));  // nothing is written before a flush asks
  for (int level = 2; level <= 6; ++level)
    ASSERT_TRUE(files.SaveGameDataInBackground(AtLevel(level)));
  EXPECT_FALSE(fs::exists(dir_ / "gamedata.bin"));
  EXPECT_TRUE(files.Flush());  // does not wait out the hour
  EXPECT_EQ(writes.count, 1);
  EXPECT_EQ(SaveFiles(dir_).LoadGameData().record, AtLevel(6));
  // A later one is a write of its own.
  ASSERT_TRUE(files.SaveGameDataInBackground(AtLevel(7)));
  EXPECT_TRUE(files.Flush());
  EXPECT_EQ(writes.count, 2);
  EXPECT_EQ(SaveFiles(dir_).LoadGameData().record, AtLevel(7));
}

TEST_F(SaveFilesTest, WaitingSavesAreWrittenAtOnceForALoadAndOnTheWayOut) {
  CountedWrites writes;
  {
    SaveFiles files(dir_, writes.Function());
    files.SetGatherTime(std::chrono::hours(1));
    ASSERT_TRUE(files.SaveGameDataInBackground(AtLevel(3)));
    EXPECT_EQ(files.LoadGameData().record, AtLevel(3));
    ASSERT_TRUE(files.SaveGameDataInBackground(AtLevel(4)));
  }
  EXPECT_EQ(writes.count, 2);
  EXPECT_EQ(SaveFiles(dir_).LoadGameData().record, AtLevel(4));
}

}  // namespace
}  // namespace tb

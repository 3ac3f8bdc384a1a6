// The save files in the data directory: all-or-nothing saves, damaged files kept aside.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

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
  // A directory in its place.
  fs::create_directories(dir_ / "facebook.bin");
  EXPECT_EQ(files.LoadFacebookData().status, SaveFiles::Status::Damaged);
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

TEST_F(SaveFilesTest, ALeftoverTemporaryFileDoesNotMatter) {
  SaveFiles files(dir_);
  ASSERT_TRUE(files.SaveGameData(Changed()));
  // What a crash in the middle of a save leaves behind.
  const std::vector<uint8_t> partial(100, 0xAB);
  Put("gamedata.bin.tmp", partial);
  EXPECT_EQ(files.LoadGameData().record, Changed());
  GameData next = Changed();
  next.Stats.Coins = 5;
  ASSERT_TRUE(files.SaveGameData(next));
  EXPECT_FALSE(fs::exists(dir_ / "gamedata.bin.tmp"));
  EXPECT_EQ(files.LoadGameData().record, next);
}

TEST_F(SaveFilesTest, ASaveThatCannotStartKeepsTheOldFile) {
  SaveFiles files(dir_);
  ASSERT_TRUE(files.SaveFacebookData(FacebookData{true}));
  const auto old_bytes = test::ReadBytes(dir_ / "facebook.bin");
  fs::create_directories(dir_ / "facebook.bin.tmp" / "in-the-way");
  EXPECT_FALSE(files.SaveFacebookData(FacebookData{false}));
  EXPECT_TRUE(log_.Contains("Saving facebook.bin failed"));
  EXPECT_EQ(test::ReadBytes(dir_ / "facebook.bin"), old_bytes);
}

}  // namespace
}  // namespace tb

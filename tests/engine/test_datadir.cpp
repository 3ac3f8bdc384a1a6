/*
 * Checks which directory the engine picks for its data, how it creates it and what it reports when
 * it can't. A table runs Resolve on plain arguments, while the fixture tests work on the real
 * environment and file system inside a fresh temporary directory. Before such a test asks for
 * path(), it points the variables into that directory or sets an override. Overrides and variables
 * belong to the whole process, so the fixture calls Reset around each test and ScopedEnv puts
 * variables back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/DataDirectory.h"
#include "engine/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct ResolveCase {
  const char* name;
  const char* overrideDir;
  // For xdg and home, null stands for an unset variable and "" for one that is set but empty; both
  // cases are in the table.
  const char* xdg;
  const char* home;
  // An empty string means that no directory could be resolved.
  const char* expected;
};

class DataDirectoryResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(DataDirectoryResolve, PicksTheRightDirectory) {
  const auto& c = GetParam();
  EXPECT_EQ(DataDirectory::Resolve(c.overrideDir, c.xdg, c.home), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryResolve,
    ::testing::Values(
        ResolveCase{"override_wins", "/srv/data", "/x", "/home/u", "/srv/data"},
        ResolveCase{"xdg", "", "/x/share", "/home/u", "/x/share/tollivar-bingo"},
        ResolveCase{"home", "", nullptr, "/home/u", "/home/u/.local/share/tollivar-bingo"},
        ResolveCase{"empty_xdg", "", "", "/home/u", "/home/u/.local/share/tollivar-bingo"},
        ResolveCase{"relative_xdg_ignored", "", "rel/share", "/home/u",
                    "/home/u/.local/share/tollivar-bingo"},
        ResolveCase{"relative_home_ignored", "", nullptr, "home", ""},
        ResolveCase{"nothing", "", nullptr, nullptr, ""}),
    [](const auto& tp) { return std::string(tp.param.name); });

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // a change to the environment.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty old_ means the variable was not set before, which differs from being set to "", so
    // it is removed again.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Borrowed, not copied: the name must outlive this object, as the string literals used here do.
  const char* name_;
  std::optional<std::string> old_;
};

class DataDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so it needs a writable string, which then
    // holds the real path.
    std::string pattern = (fs::temp_directory_path() / "tb-datadir-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    tmp = pattern;
    DataDirectory::Reset();
  }
  void TearDown() override {
    DataDirectory::Reset();
    std::error_code ec;
    // With an error code, a failed clean-up does not throw out of TearDown.
    fs::remove_all(tmp, ec);
  }
  static unsigned Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Drops the file type bits but keeps setuid, setgid and sticky, so a directory with one of
    // those would not equal 0700.
    return st.st_mode & 07777;
  }
  fs::path tmp;
};

TEST_F(DataDirectoryTest, FromXdgDataHomeCreatedPrivateOnFirstUse) {
  ScopedEnv xdg("XDG_DATA_HOME", (tmp / "xdg").c_str());
  ScopedEnv home("HOME", (tmp / "home").c_str());
  const fs::path expected = tmp / "xdg" / "tollivar-bingo";
  EXPECT_EQ(DataDirectory::path(), expected);
  EXPECT_TRUE(fs::is_directory(expected));
  EXPECT_EQ(Mode(expected), 0700u);
  EXPECT_EQ(Mode(tmp / "xdg"), 0700u);  // a missing parent is created private too
  EXPECT_EQ(DataDirectory::persistentDataPath(), expected.string());
  EXPECT_EQ(DataDirectory::File("gamedata.bin"), expected / "gamedata.bin");
}

TEST_F(DataDirectoryTest, FromHomeWhenXdgIsUnset) {
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", (tmp / "home").c_str());
  EXPECT_EQ(DataDirectory::path(), tmp / "home" / ".local" / "share" / "tollivar-bingo");
  EXPECT_TRUE(fs::is_directory(tmp / "home" / ".local" / "share" / "tollivar-bingo"));
}

TEST_F(DataDirectoryTest, OverrideWinsAndRelativeOverridesBecomeAbsolute) {
  ScopedEnv xdg("XDG_DATA_HOME", (tmp / "xdg").c_str());
  DataDirectory::SetOverride(tmp / "mine");
  EXPECT_EQ(DataDirectory::path(), tmp / "mine");
  EXPECT_FALSE(fs::exists(tmp / "xdg"));

  const fs::path cwd = fs::current_path();
  // The working directory is tmp only while the override is set. path() is asked after the move
  // back, so getting tmp/rel/data shows that the relative path was fixed at SetOverride.
  fs::current_path(tmp);
  DataDirectory::SetOverride("rel/data");
  fs::current_path(cwd);
  EXPECT_EQ(DataDirectory::path(), tmp / "rel" / "data");
  EXPECT_TRUE(fs::is_directory(tmp / "rel" / "data"));

  DataDirectory::SetOverride({});  // back to the environment
  EXPECT_EQ(DataDirectory::path(), tmp / "xdg" / "tollivar-bingo");
}

TEST_F(DataDirectoryTest, ExistingDirectoryKeepsItsMode) {
  fs::create_directories(tmp / "shared");
  // Set explicitly because the umask affects the mode create_directories gives.
  fs::permissions(tmp / "shared", fs::perms(0755));
  DataDirectory::SetOverride(tmp / "shared");
  EXPECT_EQ(DataDirectory::path(), tmp / "shared");
  EXPECT_EQ(Mode(tmp / "shared"), 0755u);
}

TEST_F(DataDirectoryTest, UnusableDirectoryIsLoggedOnceAndStillReturned) {
  // A regular file stands where a parent directory is needed, so "data" can't be created below it.
  std::ofstream(tmp / "file") << "x";
  ScopedLogCapture log;
  DataDirectory::SetOverride(tmp / "file" / "data");
  EXPECT_EQ(DataDirectory::path(), tmp / "file" / "data");
  EXPECT_EQ(DataDirectory::path(), tmp / "file" / "data");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(log.Contains("not a directory"));
}

TEST_F(DataDirectoryTest, CreatePrivateReportsWhy) {
  std::string why;
  EXPECT_FALSE(DataDirectory::CreatePrivate({}, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(DataDirectory::CreatePrivate(tmp / "a" / "b" / "c", &why));
  // The failed call left text in the same string, so this also shows that success clears it.
  EXPECT_TRUE(why.empty());
  EXPECT_EQ(Mode(tmp / "a" / "b"), 0700u);
  EXPECT_TRUE(DataDirectory::CreatePrivate(tmp / "a" / "b" / "c"));  // exists: fine
}

}  // namespace

/*
 * Checks the settings store against real files in a temporary directory made for each test. Most
 * tests write through one Settings object and read through a second on the same path, so the
 * values have to pass through the disk. Constructing a Settings loads the file at once, and with
 * it come the repairs, the moving aside of bad files and the log lines. A test therefore prepares
 * the file and opens its ScopedLogCapture before it constructs the store.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/DataDirectory.h"
#include "engine/Log.h"
#include "engine/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A value easy to search for: tests look for it in the captured log to show that stored values are
// not written there.
constexpr const char* kToken = "EAAB-secret-token-value-0123456789";

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tb-settings-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer,
    // and `dir` can be set only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "settings.json";
  }
  void TearDown() override {
    // The override is shared by the whole process and would reach into the next test if it stayed.
    DataDirectory::Reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  static unsigned Mode(const fs::path& p) {
    // lstat looks at the entry itself and does not follow a link. The mask drops the file type and
    // keeps the permission bits.
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const fs::path& p, const std::string& text, fs::perms perms) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the mode is set. Setting the mode explicitly makes it independent of the umask.
    std::ofstream(p, std::ios::binary) << text;
    fs::permissions(p, perms);
  }
  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted for comparing.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  fs::path file;
};

TEST_F(SettingsTest, RoundTripKeepsValuesAndTheirTypes) {
  {
    Settings s(file);
    s.SetString("FacebookToken", kToken);
    s.SetInt("Count", -42);
    s.SetFloat("Volume", 0.25f);
    s.SetString("Empty", "");
    s.SetString("Gone", "x");
    s.DeleteKey("Gone");
    // Each change was saved as it was made, so nothing is pending even without a call to Save().
    EXPECT_FALSE(s.dirty());
  }
  Settings s(file);
  EXPECT_EQ(s.GetString("FacebookToken"), kToken);
  EXPECT_EQ(s.GetInt("Count"), -42);
  EXPECT_FLOAT_EQ(s.GetFloat("Volume"), 0.25f);
  EXPECT_TRUE(s.HasKey("Empty"));
  // A stored empty string is a value, so the fallback is not used.
  EXPECT_EQ(s.GetString("Empty", "fallback"), "");
  EXPECT_FALSE(s.HasKey("Gone"));
  EXPECT_EQ(s.Keys(), (std::vector<std::string>{"Count", "Empty", "FacebookToken", "Volume"}));
  // A value of another type reads as the fallback, as a missing key does.
  EXPECT_EQ(s.GetInt("FacebookToken", 7), 7);
  // Numbers are not converted: Count holds the integer -42, and reading it as a float gives the
  // fallback.
  EXPECT_EQ(s.GetFloat("Count", 1.5f), 1.5f);
  EXPECT_EQ(s.GetString("Volume", "none"), "none");
  EXPECT_EQ(s.GetString("Missing", "dflt"), "dflt");
  // Only the settings file is left: no temporary files.
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsTest, DeleteAllEmptiesTheFile) {
  Settings s(file);
  s.SetInt("a", 1);
  s.DeleteAll();
  EXPECT_TRUE(Settings(file).Keys().empty());
}

TEST_F(SettingsTest, WithoutAutoSaveNothingReachesDiskUntilSave) {
  Settings s(file);
  // From here changes stay in memory and mark the store dirty.
  s.SetAutoSave(false);
  s.SetString("FacebookToken", kToken);
  EXPECT_TRUE(s.dirty());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(Settings(file).GetString("FacebookToken"), kToken);
  s.SetInt("n", 3);
  EXPECT_TRUE(s.Load());  // drops the unsaved change
  EXPECT_FALSE(s.HasKey("n"));
}

TEST_F(SettingsTest, FileIsCreatedPrivateWhateverTheUmask) {
  // With an umask of 0 the system takes no permission bits away, so 0600 must come from the store
  // itself. The umask belongs to the process and is put back before the check.
  const mode_t old = ::umask(0);
  {
    Settings s(file);
    s.SetString("FacebookToken", kToken);
  }
  ::umask(old);
  EXPECT_EQ(Mode(file), 0600u);
}

TEST_F(SettingsTest, ExistingFileWithLooseModeIsMadePrivate) {
  Write(file, R"({"FacebookToken": "abc"})", fs::perms(0644));
  ScopedLogCapture log;
  Settings s(file);
  EXPECT_EQ(Mode(file), 0600u);
  EXPECT_EQ(s.GetString("FacebookToken"), "abc");
  // The log names the mode the file had before it was tightened.
  EXPECT_TRUE(log.Contains("0644"));
}

struct DamageCase {
  // The name becomes part of the test's name, so it may hold just letters, digits and underscores.
  const char* name;
  std::string content;
};

class SettingsDamage : public SettingsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SettingsDamage, IsKeptAsideAndDefaultsAreUsed) {
  const std::string content = GetParam().content;
  // The loose mode is deliberate: the copy set aside must end up at 0600 and not keep 0644.
  Write(file, content, fs::perms(0644));
  ScopedLogCapture log;
  Settings s(file);
  EXPECT_TRUE(s.Keys().empty());
  EXPECT_EQ(s.GetString("FacebookToken", "none"), "none");
  EXPECT_TRUE(log.Contains("damaged")) << GetParam().name;
  // This matters for the truncated case, whose content holds the token; a parser message quoting
  // the text would put it in the log.
  EXPECT_FALSE(log.Contains(kToken));
  // The damaged bytes are kept, privately, next to the store.
  const fs::path aside = dir / "settings.json.damaged";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(Read(aside), content);
  EXPECT_EQ(Mode(aside), 0600u);
  // The store works on: a new value gives a fresh, readable file.
  s.SetString("FacebookToken", "new");
  EXPECT_EQ(Settings(file).GetString("FacebookToken"), "new");
  EXPECT_EQ(Read(aside), content);
}

// The cases fail in different ways: bytes that are not JSON, a string cut off before its closing
// quote, valid JSON whose root is not an object, no bytes at all, and a file ten bytes over the
// size limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsDamage,
    ::testing::Values(DamageCase{"garbage", "\x01\x02 not json at all"},
                      DamageCase{"truncated", std::string(R"({"FacebookToken": ")") + kToken},
                      DamageCase{"array", "[1, 2, 3]"}, DamageCase{"empty", ""},
                      DamageCase{"too_large", std::string(Settings::kMaxFileBytes + 10, ' ')}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(SettingsTest, SecondDamagedFileDoesNotOverwriteTheFirstAside) {
  // A bare word is not JSON. Constructing the store in its own block is enough to move the file
  // aside, and the second file finds the first name taken, so it gets a number.
  Write(file, "first", fs::perms(0600));
  { Settings s(file); }
  Write(file, "second", fs::perms(0600));
  { Settings s(file); }
  EXPECT_EQ(Read(dir / "settings.json.damaged"), "first");
  EXPECT_EQ(Read(dir / "settings.json.damaged-1"), "second");
}

TEST_F(SettingsTest, SymlinkOrDirectoryInPlaceOfTheFileIsNotFollowed) {
  const fs::path target = dir / "elsewhere.json";
  Write(target, R"({"FacebookToken": "planted"})", fs::perms(0644));
  fs::create_symlink(target, file);
  ScopedLogCapture log;
  Settings s(file);
  EXPECT_FALSE(s.HasKey("FacebookToken"));
  EXPECT_TRUE(log.Contains("symbolic link"));
  s.SetString("FacebookToken", kToken);
  // The token went into a real private file, not through the link.
  EXPECT_EQ(Read(target), R"({"FacebookToken": "planted"})");
  EXPECT_EQ(Mode(file), 0600u);
  // The link itself was moved aside, which freed the name for a real file.
  EXPECT_TRUE(fs::is_symlink(dir / "settings.json.damaged"));

  const fs::path asDir = dir / "sub" / "settings.json";
  // This makes settings.json itself a directory.
  fs::create_directories(asDir);
  Settings d(asDir);
  EXPECT_TRUE(d.Keys().empty());
  EXPECT_TRUE(log.Contains("not a regular file"));
}

TEST_F(SettingsTest, UnknownValueTypesAreDroppedAndOnlyKeysLogged) {
  // The value of big is the largest unsigned 64-bit number, too large for a signed one. It is
  // dropped like the object, list, flag and null, not cut down to fit.
  Write(file, R"({"ok": "yes", "obj": {"a": 1}, "list": [1], "flag": true, "n": null,
                  "big": 18446744073709551615, "int": 5, "real": 2.5})",
        fs::perms(0600));
  ScopedLogCapture log;
  Settings s(file);
  EXPECT_EQ(s.Keys(), (std::vector<std::string>{"int", "ok", "real"}));
  EXPECT_EQ(s.GetInt("int"), 5);
  EXPECT_FLOAT_EQ(s.GetFloat("real"), 2.5f);
  EXPECT_TRUE(log.Contains("'obj'"));
  EXPECT_TRUE(log.Contains("'big'"));
}

TEST_F(SettingsTest, FailedSaveIsLoggedWithoutTheValue) {
  // A regular file where the store's directory should be: nothing can be written there.
  Write(dir / "blocker", "x", fs::perms(0600));
  ScopedLogCapture log;
  Settings s(dir / "blocker" / "settings.json");
  s.SetString("FacebookToken", kToken);
  EXPECT_FALSE(s.Save());
  EXPECT_TRUE(log.Contains("cannot save"));
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(kToken), std::string::npos);
  EXPECT_EQ(s.GetString("FacebookToken"), kToken);  // still there in memory
}

TEST_F(SettingsTest, NonFiniteFloatsAndOddStringsDoNotBreakTheFile) {
  Settings s(file);
  // JSON has no way to write NaN or infinity, so these two are refused when set.
  s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  s.SetFloat("inf", std::numeric_limits<float>::infinity());
  // The length is given because the text has a zero byte inside, where a plain C string would end.
  // The first two bytes are not valid UTF-8; the test asks that the key survives and the file
  // still parses, not that the bytes come back unchanged.
  s.SetString("bytes", std::string("\xff\xfe ok \0 end", 11));
  s.SetString("quote", "\"}\n{");
  EXPECT_FALSE(s.HasKey("nan"));
  EXPECT_FALSE(s.HasKey("inf"));
  Settings back(file);
  EXPECT_EQ(back.GetString("quote"), "\"}\n{");
  EXPECT_TRUE(back.HasKey("bytes"));
  EXPECT_TRUE(nlohmann::json::accept(Read(file)));
}

TEST_F(SettingsTest, GlobalStoreFollowsTheDataDirectory) {
  DataDirectory::SetOverride(dir / "one");
  Settings::Global().SetString("FacebookToken", "first");
  DataDirectory::SetOverride(dir / "two");
  // Global() is called afresh after each override, because the store it gives depends on the
  // directory set at that moment.
  EXPECT_FALSE(Settings::Global().HasKey("FacebookToken"));
  Settings::Global().SetInt("x", 1);
  DataDirectory::SetOverride(dir / "one");
  EXPECT_EQ(Settings::Global().GetString("FacebookToken"), "first");
  EXPECT_EQ(Settings::Global().file(), dir / "one" / "settings.json");
  EXPECT_EQ(Mode(dir / "one" / "settings.json"), 0600u);
  // A separate store reads the second directory's file, which shows that the value was saved there
  // and not just held in memory.
  EXPECT_EQ(Settings(dir / "two" / "settings.json").GetInt("x"), 1);
}

}  // namespace

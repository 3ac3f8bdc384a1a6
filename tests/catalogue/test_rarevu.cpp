// The game root: local load and save with play-time accounting, the server reconciliation, the
// sound switches, and the shared utilities.
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "root/AssetManagement.h"
#include "root/Rarevu.h"
#include "root/Utils.h"
#include "round/AudioManager.h"

using namespace tb;

namespace {

// Save and Load call back before they return, so tests can check the outcome at once. An empty
// copy plays the part of a failed download.
class FakeServer : public SaveGameClient {
 public:
  std::optional<GameData> copy;
  int saves = 0;
  // Starts at a value no play time has, so an upload that never happened cannot pass for one of 0
  // seconds.
  float savedPlayTime = -1;
  void Save(const GameData& data, std::function<void(bool)> done) override {
    ++saves;
    savedPlayTime = data.PlayTime;
    if (done) done(true);
  }
  void Load(std::function<void(std::optional<GameData>)> done) override { done(copy); }
};

class RarevuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path keeps the tests of one run apart. Anything left there by an
    // earlier run is removed first, so tests that expect no save file start without one.
    dir = std::filesystem::temp_directory_path() /
          ("tb-rarevu-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    root = &Rarevu::Instance();
    root->SetDataDirectory(dir.string());
    // The lambda reads the fixture's clock member at each call, so a test moves the wall clock by
    // assigning to it.
    root->SetClock([this] { return clock; });
    server = std::make_shared<FakeServer>();
    root->SetSaveGameClient(server);
  }
  void TearDown() override {
    // Pending saves are written while the directory still exists. TryInstance is used so that the
    // teardown also copes with there being no root.
    if (Rarevu* r = Rarevu::TryInstance()) r->FlushSaves();
    std::filesystem::remove_all(dir);
  }

  // As a member, the engine exists before SetUp asks for the root and outlives TearDown.
  engine::Engine engine;
  std::filesystem::path dir;
  Rarevu* root = nullptr;
  std::shared_ptr<FakeServer> server;
  DateTime clock = *DateTime::FromCivil(2026, 12, 23, 12, 0, 0, 0, DateTimeKind::Local);
};

TEST_F(RarevuTest, InstanceIsUniqueAndSurvivesSceneLoads) {
  engine::SceneManager::Register("Other", [] {});
  engine::SceneManager::LoadScene("Other");
  engine.RunFrames(1);
  EXPECT_EQ(&Rarevu::Instance(), root);
}

TEST_F(RarevuTest, NoFileKeepsTheDefaultRecord) {
  root->LoadGame();
  EXPECT_TRUE(root->GameDataLoaded());
  EXPECT_EQ(root->GameData().Stats.Level, 1);
  EXPECT_EQ(root->GameData().Stats.Credits, 60);
  EXPECT_EQ(root->GameData().Stats.CountOwnedPowerups(ePowerupType::Any), 50);
}

TEST_F(RarevuTest, SaveThenLoadInANewRunRestoresTheRecord) {
  root->GameData().Stats.Credits = 1234;
  root->GameData().SetOption("tutorial", 1);
  root->SaveGame(false);
  // Passing false keeps the save local; passing true also sends it to the server.
  EXPECT_EQ(server->saves, 0);
  // SaveGame may only queue the write, so without this flush the second root below could find no
  // file.
  EXPECT_TRUE(root->FlushSaves());  // the run ends: its saves are on disk
  // A new run: a fresh record read from the file.
  root->GameData() = GameData{};
  Rarevu other;  // not attached: only its file operations are used
  other.SetDataDirectory(dir.string());
  other.LoadGame();
  EXPECT_EQ(other.GameData().Stats.Credits, 1234);
  EXPECT_EQ(other.GameData().GetOption("tutorial"), 1);
  other.LoadGame();  // at most once per run
  EXPECT_EQ(other.GameData().Stats.Credits, 1234);
}

// What is shown as done is on disk first when someone watches; a run nobody watches leaves
// those saves to the next flush.
TEST_F(RarevuTest, SavesBeforeShowingWaitForTheDiskOnlyWhenWatched) {
  root->SetSaveGatherTime(std::chrono::hours(1));  // written only when a flush asks
  // Uses a new root for each look, because LoadGame reads the file at most once for each root.
  auto onDisk = [&] {
    Rarevu other;
    other.SetDataDirectory(dir.string());
    other.LoadGame();
    return other.GameData().Stats.Credits;
  };
  root->GameData().Stats.Credits = 111;
  root->SaveGame(false);
  EXPECT_TRUE(root->FlushSavesBeforeShowing());
  EXPECT_EQ(onDisk(), 111);

  root->SetWatched(false);
  root->GameData().Stats.Credits = 222;
  root->SaveGame(false);
  EXPECT_TRUE(root->FlushSavesBeforeShowing());
  // The flush reported success but wrote nothing, so the disk still holds the watched save and not
  // 222.
  EXPECT_EQ(onDisk(), 111);
  root->GameData().Stats.Credits = 333;
  root->SaveGame(false);
  EXPECT_TRUE(root->FlushSaves());  // the durable point
  // The newest record is what reaches the disk; 222 was saved but is not what a reader finds.
  EXPECT_EQ(onDisk(), 333);
}

// Two clocks are at work: the monotonic one measures the play time added by a save, and the wall
// clock gives LastSaveTime. Both are moved by 30 seconds here.
TEST_F(RarevuTest, SavesThirtySecondsApartAddThirtySecondsOfPlay) {
  double steady = 5000;
  // Counting starts from the reading at the time the clock is installed. Measuring from zero would
  // make the first save add 5000 seconds.
  root->SetMonotonicClock([&] { return steady; });
  root->SaveGame(false);
  const float first = root->GameData().PlayTime;
  EXPECT_EQ(first, 0.0f);  // nothing has passed since the root was made
  clock = clock.AddSeconds(30);
  steady += 30;
  root->SaveGame(true);
  EXPECT_NEAR(root->GameData().PlayTime - first, 30.0f, 1e-3);
  EXPECT_EQ(root->LastSaveTime(), clock);
  EXPECT_EQ(server->saves, 1);
  EXPECT_NEAR(server->savedPlayTime, root->GameData().PlayTime, 1e-3);
}

TEST_F(RarevuTest, AWallClockSetBackTakesNoPlayTimeAway) {
  root->GameData().PlayTime = 100;
  // No monotonic clock is injected in this test, so a little real time may be added. That is why
  // the checks are ranges and not exact values.
  root->SaveGame(false);
  const float first = root->GameData().PlayTime;
  EXPECT_GE(first, 100.0f);
  clock = clock.AddSeconds(-3600);  // the clock is set back an hour (or summer time ends)
  root->SaveGame(false);
  EXPECT_GE(root->GameData().PlayTime, first);
  // The small upper bound also catches the hour being added instead of taken away.
  EXPECT_LT(root->GameData().PlayTime - first, 60.0f);
}

TEST_F(RarevuTest, PlayTimeFollowsTheMonotonicClockAndNeverFalls) {
  double steady = 100;
  root->SetMonotonicClock([&] { return steady; });
  // The reading goes from 100 to 112.5, which gives 12.5 seconds of play although the wall clock
  // falls by two hours.
  steady += 12.5;
  clock = clock.AddSeconds(-7200);
  root->SaveGame(false);
  EXPECT_NEAR(root->GameData().PlayTime, 12.5f, 1e-4);
  steady -= 50;  // a clock that went back: nothing is taken away
  root->SaveGame(false);
  EXPECT_NEAR(root->GameData().PlayTime, 12.5f, 1e-4);
  // The reading went from 112.5 down to 62.5 and is now 64.5. The expected 14.5 shows that the
  // save at 62.5 became the new starting point; measuring from the highest reading would add
  // nothing until 112.5 was passed again.
  steady += 2;
  root->SaveGame(false);
  EXPECT_NEAR(root->GameData().PlayTime, 14.5f, 1e-4);
}

TEST_F(RarevuTest, DamagedFileIsKeptAsideAndNotOverwritten) {
  engine::ScopedLogCapture log;
  {
    std::ofstream f(dir / "gamedata.bin", std::ios::binary);
    f << "not a save file";
  }
  root->LoadGame();
  // 60 credits is the default, so the unreadable file left the record as it was.
  EXPECT_EQ(root->GameData().Stats.Credits, 60);
  EXPECT_TRUE(log.Contains("could not be read"));
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().find("damaged") != std::string::npos) {
      ++aside;
      std::ifstream f(e.path());
      std::string content((std::istreambuf_iterator<char>(f)), {});
      EXPECT_EQ(content, "not a save file");
    }
  }
  // Exactly one copy is set aside, and its bytes were checked above to be the original ones.
  EXPECT_EQ(aside, 1);
  root->SaveGame(false);
  EXPECT_TRUE(root->FlushSaves());
  // The usual name is free again once the damaged file has been moved, so the next save can take
  // it.
  EXPECT_TRUE(std::filesystem::exists(dir / "gamedata.bin"));
}

TEST_F(RarevuTest, ServerCopyWithMorePlayTimeWinsAndReloadsTheMenu) {
  bool menuLoaded = false;
  engine::SceneManager::Register("MainMenu", [&] { menuLoaded = true; });
  root->GameData().PlayTime = 100;
  GameData copy;
  // One second more than the local record is enough: play time alone decides, whatever the credits
  // are.
  copy.PlayTime = 101;
  copy.Stats.Credits = 777;
  copy.Options.reset();
  server->copy = copy;
  bool called = false;
  root->LoadGameServer([&](bool) { called = true; });
  // When the server copy wins, the callback is not called; the reload of the menu takes its place.
  EXPECT_FALSE(called);
  EXPECT_TRUE(root->ServerDataLoaded);
  EXPECT_EQ(root->GameData().Stats.Credits, 777);
  // The copy came without options, so taking it over has to create them.
  EXPECT_TRUE(root->GameData().Options.has_value());
  // The menu scene is loaded during a frame and not inside LoadGameServer, so one has to run
  // before the check.
  engine.RunFrames(1);
  EXPECT_TRUE(menuLoaded);
}

TEST_F(RarevuTest, ServerCopyWithEqualPlayTimeKeepsTheLocalRecord) {
  root->GameData().PlayTime = 100;
  root->GameData().Stats.Credits = 5;
  GameData copy;
  // A tie goes to the local record, and the callback reports true.
  copy.PlayTime = 100;
  copy.Stats.Credits = 777;
  server->copy = copy;
  std::optional<bool> result;
  root->LoadGameServer([&](bool ok) { result = ok; });
  EXPECT_EQ(result, true);
  EXPECT_EQ(root->GameData().Stats.Credits, 5);
}

TEST_F(RarevuTest, FailedDownloadReportsFalseAndChangesNothing) {
  engine::ScopedLogCapture log;
  root->GameData().Stats.Credits = 5;
  // An optional tells a callback that never came from one that reported false.
  std::optional<bool> result;
  // The server's copy was left empty by SetUp, which is what makes this download fail.
  root->LoadGameServer([&](bool ok) { result = ok; });
  EXPECT_EQ(result, false);
  EXPECT_TRUE(log.Contains("Load from server failed"));
  EXPECT_FALSE(root->ServerDataLoaded);
  EXPECT_EQ(root->GameData().Stats.Credits, 5);
}

TEST_F(RarevuTest, FacebookRecordRoundTrips) {
  root->FacebookData().LoggedInBefore = true;
  root->SaveFacebookData();
  // The second root reads the file with no flush in between, unlike the game saves, so this record
  // has to be on disk when SaveFacebookData returns.
  Rarevu other;
  other.SetDataDirectory(dir.string());
  other.LoadFacebookData();
  EXPECT_TRUE(other.FacebookData().LoggedInBefore);
}

TEST_F(RarevuTest, SwitchesFlipSaveAndSilence) {
  auto& audio = AudioManager::Instance();
  // Every slot gets a silent clip, so music and sounds can play without any asset files.
  audio.AudioClips.assign(AudioManager::SFX_COUNT, engine::AudioClip::Silent("clip", 5));
  audio.PlayMusic(AudioManager::SFX_MAINMENU_MUSIC, AudioManager::MUSIC_VOLUME);
  EXPECT_TRUE(engine.audio().music().isPlaying());
  // Each toggle returns the new state of its switch, so false means now off.
  EXPECT_FALSE(root->ToggleMusic());
  EXPECT_FALSE(engine.audio().music().isPlaying());
  EXPECT_TRUE(root->ToggleMusic());
  // Switching music back on starts it again without a new PlayMusic call.
  EXPECT_TRUE(engine.audio().music().isPlaying());
  engine::AudioChannel* c = audio.PlaySound(AudioManager::SFX_DAUB, AudioManager::CHANNEL_DUAB);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(root->ToggleAudio());
  // The switch silences a sound that is already playing, not just later ones.
  EXPECT_FALSE(c->isPlaying());
  EXPECT_FALSE(root->ToggleVoice());
  // Two music toggles, one audio and one voice make the four uploads.
  EXPECT_EQ(server->saves, 4);  // every switch saves with upload
  EXPECT_TRUE(root->FlushSaves());
  EXPECT_TRUE(std::filesystem::exists(dir / "gamedata.bin"));
}

// What the root pushed, as the sound player would receive it.
struct SwitchRecorder : SoundSwitchListener {
  std::vector<std::pair<SoundSwitches, eChange>> pushed;
  void OnSoundSwitches(const SoundSwitches& s, eChange change) override {
    pushed.emplace_back(s, change);
  }
};

TEST_F(RarevuTest, LoadedSwitchesArePushedToTheListener) {
  root->GameData().VoiceOn = false;
  root->GameData().AudioOn = false;
  root->SaveGame(false);
  EXPECT_TRUE(root->FlushSaves());  // the run ends: its saves are on disk
  Rarevu other;
  other.SetDataDirectory(dir.string());
  SwitchRecorder recorder;
  other.SetSoundListener(&recorder);
  ASSERT_EQ(recorder.pushed.size(), 1u);  // told at once: the defaults before any load
  EXPECT_EQ(recorder.pushed[0].first, (SoundSwitches{true, true, true}));
  other.LoadGame();
  ASSERT_EQ(recorder.pushed.size(), 2u);
  // The fields are in the order music, audio, voice, so this is the saved record with only music
  // left on.
  EXPECT_EQ(recorder.pushed[1].first, (SoundSwitches{true, false, false}));
  EXPECT_EQ(recorder.pushed[1].second, SoundSwitchListener::eChange::Loaded);
  other.ToggleMusic();
  ASSERT_EQ(recorder.pushed.size(), 3u);
  EXPECT_EQ(recorder.pushed[2].first, (SoundSwitches{false, false, false}));
  EXPECT_EQ(recorder.pushed[2].second, SoundSwitchListener::eChange::Music);
  // The recorder is declared after the root and so destroyed before it; clearing it leaves the
  // root no pointer to a dead listener.
  other.ClearSoundListener(&recorder);
  other.ToggleVoice();
  EXPECT_EQ(recorder.pushed.size(), 3u);
}

struct HmsCase {
  float seconds;
  bool postfix;
  const char* text;
};

class TimeTexts : public ::testing::TestWithParam<HmsCase> {};

TEST_P(TimeTexts, Format) {
  EXPECT_EQ(Utils::TimeToHMSString(GetParam().seconds, GetParam().postfix), GetParam().text);
}

// 3725 seconds is 1 hour, 2 minutes and 5 seconds. Fractions are cut off, so 59.9 shows 59, while
// negative input and NaN show zero. Values too large for a 64-bit count stop at
// 9223372036854775807 seconds, which is 2562047788015215 hours, 30 minutes and 7 seconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeTexts,
    ::testing::Values(HmsCase{3725, false, "01:02:05"}, HmsCase{3725, true, "01 HRS 02 MIN 05 SEC"},
                      HmsCase{36000, false, "10:00:00"}, HmsCase{35999, false, "09:59:59"},
                      HmsCase{59, true, "00 HRS 00 MIN 59 SEC"}, HmsCase{59.9f, false, "00:00:59"},
                      HmsCase{0, false, "00:00:00"}, HmsCase{-5, true, "00 HRS 00 MIN 00 SEC"},
                      HmsCase{std::numeric_limits<float>::quiet_NaN(), false, "00:00:00"},
                      HmsCase{1e30f, false, "2562047788015215:30:07"},
                      HmsCase{std::numeric_limits<float>::infinity(), false,
                              "2562047788015215:30:07"}));

TEST(AssetManagementTest, BuiltInStagesAreTheSixEarlyRooms) {
  for (int r = 0; r < 16; ++r) {
    // The built-in room numbers have gaps, so they are listed one by one; the other ten of the 16
    // must come from the asset manager.
    const bool builtIn = r == 0 || r == 1 || r == 2 || r == 4 || r == 7 || r == 8;
    EXPECT_EQ(AssetManagement::IsStageInAssetManager(static_cast<eRoom>(r)), !builtIn) << r;
  }
}

TEST(UtilsTest, SetLayerRecurseReachesEveryDescendant) {
  engine::Engine engine;
  auto* a = engine::GameObject::Create("a");
  auto* b = engine::GameObject::Create("b", &a->transform());
  auto* c = engine::GameObject::Create("c", &b->transform());
  Utils::SetLayerRecurse(*a, 8);
  EXPECT_EQ(a->layer(), 8);
  // c is a grandchild of a, so setting only the direct children would fail here.
  EXPECT_EQ(c->layer(), 8);
}

}  // namespace

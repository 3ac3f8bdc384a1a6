// The options panel of a paused round: its three sound switches show the record and act at once.
#include <gtest/gtest.h>

#include "content/Scenes.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"
#include "screens/SettingsPanel.h"

using namespace tb;

namespace {

// Each test starts inside a running round, with a fresh engine of its own. Tests reach the panel
// through Open() and work its switches through Press().
class SettingsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Random::InitState(3);
    content::RegisterScenes();
    Rarevu::Instance().SetDataDirectory(::testing::TempDir());
    Rarevu::Instance().CurrentRoom = eRoom::AvalanceClub;
    RoundIntroState::CardCount = 3;
    engine::SceneManager::LoadScene("Game");
    // Steps one frame at a time and stops as soon as a play state exists. The limit of 1800 frames
    // turns a round that fails to start into a failed assertion below instead of an endless loop.
    for (int i = 0; i < 60 * 30 && !Play(); ++i) engine.RunFrames(1);
    ASSERT_NE(Play(), nullptr);
    engine.RunFrames(2);
  }
  // Looks the controller up afresh on each call and gives null while there is no main camera, so
  // SetUp can poll Play() before the round is ready.
  GameController* Controller() const {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->gameObject().GetComponent<GameController>() : nullptr;
  }
  GamePlayState* Play() const { return Controller() ? Controller()->GetGamePlayState() : nullptr; }
  // Opens the panel the way the pause button does.
  SettingsPanel& Open() {
    Controller()->OnPausePressed();
    engine.RunFrames(1);
    auto* p = dynamic_cast<SettingsPanel*>(Controller()->SettingsPanel.Get());
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(p->gameObject().activeInHierarchy());
    return *p;
  }
  static std::string Caption(const SettingsPanel::Switch& s) { return s.Caption.Get()->text; }
  // Presses a switch's own button, as a click would.
  void Press(const SettingsPanel::Switch& s) {
    // The button is found on the same game object as the switch's image, so invoking onClick runs
    // the handlers wired to it rather than calling the panel directly.
    engine::Button* b = s.Image.Get()->gameObject().GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr);
    b->onClick.Invoke();
  }
  engine::Engine engine;
};

TEST_F(SettingsPanelTest, SwitchesShowTheRecordWhenOpened) {
  // The record is changed before the panel opens, and for one switch only, so fixed captions could
  // not pass.
  Rarevu::Instance().GameData().VoiceOn = false;
  Rarevu::Instance().PushSoundSwitches();
  SettingsPanel& p = Open();
  EXPECT_EQ(Caption(p.FxButton), "SOUND ON");
  EXPECT_EQ(Caption(p.MusicButton), "MUSIC ON");
  EXPECT_EQ(Caption(p.VoiceButton), "VOICE OFF");
}

TEST_F(SettingsPanelTest, MusicSwitchStopsAndRestartsTheRoomsTrackAtOnce) {
  auto& music = engine.audio().music();
  ASSERT_TRUE(music.isPlaying());
  // Kept to compare after the second press: switching music back on must resume this clip, not
  // another one.
  const auto track = music.clip();
  EXPECT_EQ(AudioManager::Instance().GetCurrentMusic(), AudioManager::SFX_INGAME_MUSIC2);
  SettingsPanel& p = Open();
  Press(p.MusicButton);
  EXPECT_FALSE(Rarevu::Instance().IsMusicOn());
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(Caption(p.MusicButton), "MUSIC OFF");
  Press(p.MusicButton);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(music.clip(), track);
  EXPECT_EQ(Caption(p.MusicButton), "MUSIC ON");
}

TEST_F(SettingsPanelTest, SoundSwitchSilencesEffectsAtOnceAndVoiceSwitchTheCalls) {
  AudioManager& audio = AudioManager::Instance();
  // Started before the press, so the test covers both a sound already playing, which is cut, and a
  // new request, which gets null.
  engine::AudioChannel* pulse = audio.PlaySound(AudioManager::SFX_POWERUP_PULSE,
                                                AudioManager::CHANNEL_POWERUP_PULSE, 0, true);
  ASSERT_NE(pulse, nullptr);
  SettingsPanel& p = Open();
  Press(p.FxButton);
  EXPECT_FALSE(pulse->isPlaying());
  EXPECT_EQ(Caption(p.FxButton), "SOUND OFF");
  EXPECT_EQ(audio.PlaySound(AudioManager::SFX_DAUB), nullptr);
  Press(p.VoiceButton);
  EXPECT_EQ(Caption(p.VoiceButton), "VOICE OFF");
  EXPECT_EQ(audio.PlayVoice(AudioManager::SFX_BINGO_NUMBERS_START + 6), nullptr);
  // The record keeps what was chosen.
  EXPECT_FALSE(Rarevu::Instance().IsAudioOn());
  EXPECT_FALSE(Rarevu::Instance().IsVoiceOn());
  EXPECT_TRUE(Rarevu::Instance().IsMusicOn());
}

}  // namespace

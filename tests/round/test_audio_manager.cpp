// The sound player: switches, reserved and free channels, music.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"

using namespace tb;

namespace {

// Gives each test its own engine, built before SetUp runs, with the Rarevu and AudioManager
// instances fetched afterwards. Both pointers are borrowed and the fixture deletes neither.
class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = &Rarevu::Instance();
    root->SetDataDirectory(::testing::TempDir());
    audio = &AudioManager::Instance();
    // Clips are appended in SFX order, so a clip's index equals its SFX number; the tests rely on
    // this when they look up AudioClips[SFX_DAUB]. Every clip is silent and two seconds long,
    // which the timing below depends on.
    for (int i = 0; i < AudioManager::SFX_COUNT; ++i) {
      audio->AudioClips.push_back(engine::AudioClip::Silent("clip" + std::to_string(i), 2));
    }
  }
  engine::Engine engine;
  Rarevu* root = nullptr;
  AudioManager* audio = nullptr;
};

TEST_F(AudioManagerTest, StartsWithReservedAndFreeChannels) {
  EXPECT_EQ(audio->GetChannelCount(), AudioManager::MAX_CHANNELS);
  EXPECT_EQ(audio->GetReserve(), AudioManager::MAX_RESERVED_CHANNELS);
  EXPECT_EQ(audio->GetMusicForStage(eRoom::KittehKatz), AudioManager::SFX_INGAME_MUSIC8);
  EXPECT_EQ(audio->GetMusicForStage(eRoom::JewelMine), AudioManager::SFX_INGAME_MUSIC1);
  EXPECT_EQ(audio->GetMusicByRoom().size(), 17u);
  // Pins the numeric values at two places in the list, because an entry inserted earlier would
  // shift every later sound onto another clip.
  EXPECT_EQ(AudioManager::SFX_BUTTON_PRESS, 128);
  EXPECT_EQ(AudioManager::SFX_INGAME_MUSIC4C, 143);
}

TEST_F(AudioManagerTest, EveryRoomHasItsOwnMusic) {
  using A = AudioManager;
  // Pairs a room's number with the track it must play. Several rooms share SFX_INGAME_MUSIC1, so
  // the table cannot be checked by uniqueness.
  struct Case {
    int room;
    int music;
  };
  // Rooms in value order, then the count marker.
  const Case cases[] = {
      {0, A::SFX_INGAME_MUSIC1},  {1, A::SFX_INGAME_MUSIC2},   {2, A::SFX_INGAME_MUSIC3},
      {3, A::SFX_INGAME_MUSIC3B}, {4, A::SFX_INGAME_MUSIC4},   {5, A::SFX_INGAME_MUSIC4B},
      {6, A::SFX_INGAME_MUSIC4C}, {7, A::SFX_INGAME_MUSIC1},   {8, A::SFX_INGAME_MUSIC5},
      {9, A::SFX_INGAME_MUSIC1},  {10, A::SFX_INGAME_MUSIC6B}, {11, A::SFX_INGAME_MUSIC1},
      {12, A::SFX_INGAME_MUSIC8}, {13, A::SFX_INGAME_MUSIC9},  {14, A::SFX_INGAME_MUSIC1},
      {15, A::SFX_INGAME_MUSIC1}, {16, A::SFX_INGAME_MUSIC1},
  };
  // A fatal check, so the loop below never indexes past a shorter table: 17 entries cover rooms 0
  // to 16.
  ASSERT_EQ(audio->GetMusicByRoom().size(), std::size(cases));
  for (const Case& c : cases) {
    EXPECT_EQ(audio->GetMusicByRoom()[static_cast<size_t>(c.room)], c.music) << c.room;
    EXPECT_EQ(audio->GetMusicForStage(static_cast<eRoom>(c.room)), c.music) << c.room;
  }
  // A value past the table plays the first room's music rather than reading beyond it.
  EXPECT_EQ(audio->GetMusicForStage(static_cast<eRoom>(17)), A::SFX_INGAME_MUSIC1);
  // A negative room gets the same fallback as one past the end.
  EXPECT_EQ(audio->GetMusicForStage(static_cast<eRoom>(-1)), A::SFX_INGAME_MUSIC1);
}

// A refused effect shows as a null channel, while PlayVoice still returns a playing one under the
// same switch.
TEST_F(AudioManagerTest, SoundSwitchOffSilencesEffectsButNotVoices) {
  root->GameData().AudioOn = false;
  // The flag is written first and pushed second, so that the manager receives the new value.
  root->PushSoundSwitches();
  EXPECT_EQ(audio->PlaySound(AudioManager::SFX_DAUB), nullptr);
  engine::AudioChannel* voice =
      audio->PlayVoice(AudioManager::SFX_BINGO, AudioManager::CHANNEL_BINGO);
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(voice->isPlaying());
}

// PlaySound on a busy channel returns that same channel with its old clip untouched, so a non-null
// result does not prove that the requested sound started. ForcePlayVoice replaces the clip and
// begins again from time zero.
TEST_F(AudioManagerTest, BusyReservedChannelIsNotRestartedUnlessForced) {
  engine::AudioChannel* c = audio->PlaySound(AudioManager::SFX_DAUB, AudioManager::CHANNEL_DUAB);
  ASSERT_NE(c, nullptr);
  engine.RunFrames(60);  // 1 s into a 2 s clip
  EXPECT_EQ(audio->PlaySound(AudioManager::SFX_COIN_SQUARE_DAUB, AudioManager::CHANNEL_DUAB), c);
  EXPECT_EQ(c->clip(), audio->AudioClips[AudioManager::SFX_DAUB]);
  audio->PlayVoice(AudioManager::SFX_BINGO, AudioManager::CHANNEL_BINGO);
  engine::AudioChannel* v =
      audio->ForcePlayVoice(AudioManager::SFX_BLACKOUT_BINGO, AudioManager::CHANNEL_BINGO);
  EXPECT_EQ(v->clip(), audio->AudioClips[AudioManager::SFX_BLACKOUT_BINGO]);
  EXPECT_LT(v->time(), 0.001);
}

// No channel is named here, so the effects take unreserved ones. Fourteen fit while the count
// stays at 27; the fifteenth finds none idle and appends a channel at index 27, making 28.
TEST_F(AudioManagerTest, AllFreeChannelsBusyGrowsTheList) {
  for (int i = 0; i < 14; ++i) ASSERT_NE(audio->PlaySound(AudioManager::SFX_DAUB), nullptr);
  EXPECT_EQ(audio->GetChannelCount(), 27);
  engine::AudioChannel* extra = audio->PlaySound(AudioManager::SFX_DAUB);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(audio->GetChannelCount(), 28);
  EXPECT_EQ(extra, audio->GetChannel(27));
}

// The channel is handed out at once but stays silent through the delay. At 60 frames a second,
// frame 30 is half way through the 1 s wait, and frame 61 is just past it, which avoids testing on
// the exact boundary.
TEST_F(AudioManagerTest, DelayedSoundStartsLater) {
  engine::AudioChannel* c = audio->PlaySound(AudioManager::SFX_GO, -1, 1.0f);
  ASSERT_NE(c, nullptr);
  engine.RunFrames(30);
  EXPECT_FALSE(c->isSounding());
  engine.RunFrames(31);
  EXPECT_TRUE(c->isSounding());
}

// With no track chosen, the current music is -1. Switching music on must leave it so and not use
// -1 as a clip index.
TEST_F(AudioManagerTest, MusicOnBeforeAnyChoicePlaysNothing) {
  root->GameData().MusicOn = false;
  root->PushSoundSwitches();
  root->ToggleMusic();
  EXPECT_FALSE(engine.audio().music().isPlaying());
  EXPECT_EQ(audio->GetCurrentMusic(), -1);
}

// PlayMusic records the track and volume even when it may not sound, and ToggleMusic later starts
// that stored choice. Without the record, turning music on in mid-round would give silence.
TEST_F(AudioManagerTest, MusicChoiceIsKeptWhileMusicIsOff) {
  root->GameData().MusicOn = false;
  root->PushSoundSwitches();
  audio->PlayMusic(AudioManager::SFX_INGAME_MUSIC2, AudioManager::MUSIC_VOLUME);
  EXPECT_FALSE(engine.audio().music().isPlaying());
  EXPECT_EQ(audio->GetCurrentMusic(), AudioManager::SFX_INGAME_MUSIC2);
  root->ToggleMusic();
  EXPECT_TRUE(engine.audio().music().isPlaying());
  EXPECT_EQ(engine.audio().music().clip(), audio->AudioClips[AudioManager::SFX_INGAME_MUSIC2]);
  EXPECT_FLOAT_EQ(engine.audio().music().volume(), AudioManager::MUSIC_VOLUME);
}

// StopMusic has to leave the manager able to accept the track it just stopped; a check for "same
// track as before" alone would swallow the second request.
TEST_F(AudioManagerTest, SameTrackAfterStopStartsAgain) {
  audio->PlayMusic(AudioManager::SFX_INGAME_MUSIC1, AudioManager::MUSIC_VOLUME);
  audio->StopMusic();  // the round intro
  audio->PlayMusic(AudioManager::SFX_INGAME_MUSIC1, AudioManager::MUSIC_VOLUME);
  EXPECT_TRUE(engine.audio().music().isPlaying());
}

}  // namespace

#pragma once
// AudioManager: the game's one sound player. Music, spoken voices and sound effects, named by
// clip index constants and played on channels, some of which are reserved for one purpose. The
// player record's three switches decide what is heard; the root pushes them here.

#include <memory>
#include <vector>

#include "catalogue/Enums.h"
#include "catalogue/SoundIds.h"
#include "engine/Audio.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "root/Rarevu.h"
#include "root/SoundSwitches.h"

namespace tb {

class AudioManager : public engine::Behaviour, public SoundIds, public SoundSwitchListener {
 public:
  static constexpr float MUSIC_VOLUME = 0.4f;

  // The one sound player: found among the loaded objects on first use (created when the scene
  // has none) and kept across scene loads.
  static AudioManager& Instance();
  static AudioManager* TryInstance();

  AudioManager();

  // Every clip, by index; filled by the content layer. Missing entries play nothing.
  std::vector<std::shared_ptr<const engine::AudioClip>> AudioClips;

  // The channel used, or nullptr when sound effects are off. channel_id < 0: a free channel.
  engine::AudioChannel* PlaySound(int index, int channel_id = -1, float delay = 0,
                                  bool loop = false);
  // Like PlaySound, but a busy channel is taken over and restarted.
  engine::AudioChannel* ForcePlaySound(int index, int channel_id = -1, float delay = 0,
                                       bool loop = false);
  // The same two for voices, governed by the voice switch.
  engine::AudioChannel* PlayVoice(int index, int channel_id = -1, float delay = 0,
                                  bool loop = false);
  engine::AudioChannel* ForcePlayVoice(int index, int channel_id = -1, float delay = 0,
                                       bool loop = false);

  // The first free channel from `Reserve` up; a new one when all are busy.
  engine::AudioChannel* GetFreeChannel();
  void ReserveChannels(int num_channels) { Reserve = num_channels; }
  int GetReserve() const { return Reserve; }
  int GetChannelCount() const { return static_cast<int>(Channels.size()); }
  engine::AudioChannel* GetChannel(int index) const;

  void StopSound(int channel);
  void PauseSound(int channel);
  void ResumeSound(int channel);
  void SetSoundPitch(int channel, float pitch);
  float GetSoundPitch(int channel) const;
  // Stops every channel (not the music).
  void StopAllSound();

  // index < 0: the current music at its stored volume. The choice is kept even while music is
  // off, so turning music on later plays it.
  void PlayMusic(int index, float volume);
  void StopMusic();
  int GetCurrentMusic() const { return CurrentMusic; }
  float GetCurrentMusicVolume() const { return CurrentMusicVolume; }
  int GetMusicForStage(eRoom room) const;

  const std::vector<int>& GetMusicByRoom() const { return MusicByRoom; }

  const SoundSwitches& Switches() const { return switches_; }
  void OnSoundSwitches(const SoundSwitches& switches, eChange change) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::AudioChannel* Play(int index, int channel_id, float delay, bool loop, bool force,
                             bool switchOn);
  void CreateChannels();

  std::vector<int> MusicByRoom;
  std::vector<int> Channels;  // indices of the engine's channels, in order
  bool channelsCreated_ = false;
  int CurrentMusic = -1;
  SoundSwitches switches_;
  engine::Handle<Rarevu> root_;  // the root this player listens to
  float CurrentMusicVolume = 0;
  int Reserve = MAX_RESERVED_CHANNELS;
};

}  // namespace tb

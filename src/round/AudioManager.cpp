/*
 * Plays sound effects and voices on a growing pool of engine channels, and music on the engine's
 * separate music channel. Effects and voices all go through Play, which differs only in the switch
 * it is given and in whether a busy channel is taken over. The root pushes the player's switches
 * in through OnSoundSwitches, and the copy kept here is what later calls consult. Channels are
 * created once, in Awake or at the first sound, whichever comes first.
 */
#include "round/AudioManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Singleton.h"
#include "root/Rarevu.h"

namespace tb {

namespace {
engine::Handle<AudioManager> g_instance;
}

AudioManager& AudioManager::Instance() {
  return engine::FindOrCreateSingleton(g_instance, "AudioManager");
}

AudioManager* AudioManager::TryInstance() { return engine::FindSingleton(g_instance); }

AudioManager::AudioManager() {
  using R = eRoom;
  // Rooms not set below keep this first track. The extra slot makes MaxRooms itself a valid index.
  MusicByRoom.assign(static_cast<size_t>(R::MaxRooms) + 1, SFX_INGAME_MUSIC1);
  auto set = [&](R room, int clip) { MusicByRoom[static_cast<size_t>(room)] = clip; };
  set(R::AvalanceClub, SFX_INGAME_MUSIC2);
  set(R::PharaohsTomb, SFX_INGAME_MUSIC3);
  set(R::Olympus, SFX_INGAME_MUSIC3B);
  set(R::KnightsOfTheRound, SFX_INGAME_MUSIC4);
  set(R::WaterGarden, SFX_INGAME_MUSIC4B);
  set(R::BuccaneersBay, SFX_INGAME_MUSIC4C);
  set(R::LostTemple, SFX_INGAME_MUSIC5);
  set(R::TheAmazon, SFX_INGAME_MUSIC6B);
  set(R::KittehKatz, SFX_INGAME_MUSIC8);
  set(R::FlybarCasino, SFX_INGAME_MUSIC9);
}

void AudioManager::Awake() {
  // The first player to wake takes the global handle. Another one still gets channels but does not
  // register with the root, so it receives no switches from it.
  if (!g_instance) g_instance = this;
  CreateChannels();
  if (g_instance.Get() == this) {
    root_ = &Rarevu::Instance();
    root_->SetSoundListener(this);
  }
}

void AudioManager::OnDestroy() {
  if (g_instance.Get() == this) g_instance.Reset();
  // root_ is empty for a player that never registered, and then there is nothing to take back.
  if (Rarevu* root = root_.Get()) root->ClearSoundListener(this);
}

void AudioManager::OnSoundSwitches(const SoundSwitches& switches, eChange change) {
  // Stored before the switch is acted on, because PlayMusic reads switches_ and would otherwise
  // still see music as off.
  switches_ = switches;
  switch (change) {
    case eChange::Music:
      if (switches_.MusicOn) {
        // With -1 the stored track and its stored volume are used, so the 0 passed here has no
        // effect.
        PlayMusic(-1, 0);
      } else {
        StopMusic();
      }
      break;
    case eChange::Audio:
      if (!switches_.AudioOn) StopAllSound();
      break;
    case eChange::Loaded:
    case eChange::Voice:
      break;
  }
}

void AudioManager::CreateChannels() {
  // Play calls this too, so a sound asked for before Awake finds its channels; the flag keeps a
  // second call from adding another set.
  if (channelsCreated_) return;
  channelsCreated_ = true;
  Reserve = MAX_RESERVED_CHANNELS;
  auto& audio = engine::Engine::Current().audio();
  audio.music().Stop();
  for (int i = 0; i < MAX_CHANNELS; ++i) Channels.push_back(audio.CreateChannel().id());
}

engine::AudioChannel* AudioManager::GetChannel(int index) const {
  if (index < 0 || index >= static_cast<int>(Channels.size())) return nullptr;
  // Callers count positions in Channels; the entry there is the engine's own channel id, and the
  // two need not be equal.
  return engine::Engine::Current().audio().channel(Channels[static_cast<size_t>(index)]);
}

engine::AudioChannel* AudioManager::GetFreeChannel() {
  // Starting at Reserve keeps the lower channels out of the automatic choice, so they are used
  // only when a caller names them.
  for (int i = Reserve; i < static_cast<int>(Channels.size()); ++i) {
    engine::AudioChannel* c = GetChannel(i);
    if (c && !c->isPlaying()) return c;
  }
  // The pool grows here and is not shrunk again; the new channel is the last entry, hence size -
  // 1.
  Channels.push_back(engine::Engine::Current().audio().CreateChannel().id());
  return GetChannel(static_cast<int>(Channels.size()) - 1);
}

// Returns nullptr when the switch is off or the named channel does not exist. A busy channel
// without force is returned untouched: the new clip is dropped, and the caller gets the channel
// still playing the old one.
engine::AudioChannel* AudioManager::Play(int index, int channel_id, float delay, bool loop,
                                         bool force, bool switchOn) {
  if (!switchOn) return nullptr;
  CreateChannels();
  engine::AudioChannel* c = channel_id < 0 ? GetFreeChannel() : GetChannel(channel_id);
  if (!c) return nullptr;
  if (c->isPlaying()) {
    if (!force) return c;
    c->Stop();
  }
  // An index outside AudioClips leaves the clip null, which replaces whatever the channel held
  // before.
  std::shared_ptr<const engine::AudioClip> clip;
  if (index >= 0 && index < static_cast<int>(AudioClips.size())) {
    clip = AudioClips[static_cast<size_t>(index)];
  }
  c->SetClip(clip);
  c->SetLoop(loop);
  if (delay != 0) {
    c->PlayDelayed(delay);
  } else {
    c->Play();
  }
  return c;
}

engine::AudioChannel* AudioManager::PlaySound(int index, int channel_id, float delay, bool loop) {
  return Play(index, channel_id, delay, loop, false, switches_.AudioOn);
}

engine::AudioChannel* AudioManager::ForcePlaySound(int index, int channel_id, float delay,
                                                   bool loop) {
  return Play(index, channel_id, delay, loop, true, switches_.AudioOn);
}

engine::AudioChannel* AudioManager::PlayVoice(int index, int channel_id, float delay, bool loop) {
  return Play(index, channel_id, delay, loop, false, switches_.VoiceOn);
}

engine::AudioChannel* AudioManager::ForcePlayVoice(int index, int channel_id, float delay,
                                                   bool loop) {
  return Play(index, channel_id, delay, loop, true, switches_.VoiceOn);
}

void AudioManager::StopSound(int channel) {
  if (!switches_.AudioOn) return;
  if (auto* c = GetChannel(channel)) c->Stop();
}

void AudioManager::PauseSound(int channel) {
  if (!switches_.AudioOn) return;
  if (auto* c = GetChannel(channel)) c->Pause();
}

void AudioManager::ResumeSound(int channel) {
  if (!switches_.AudioOn) return;
  if (auto* c = GetChannel(channel)) c->UnPause();
}

void AudioManager::SetSoundPitch(int channel, float pitch) {
  if (!switches_.AudioOn) return;
  if (auto* c = GetChannel(channel)) c->SetPitch(pitch);
}

float AudioManager::GetSoundPitch(int channel) const {
  const auto* c = GetChannel(channel);
  return c ? c->pitch() : 1.0f;
}

void AudioManager::StopAllSound() {
  for (int i = 0; i < static_cast<int>(Channels.size()); ++i) {
    if (auto* c = GetChannel(i)) c->Stop();
  }
}

void AudioManager::PlayMusic(int index, float volume) {
  // The current track is left alone while it plays; after StopMusic (the round intro) asking for
  // it again starts it again instead of leaving the round silent.
  if (index >= 0 && index == CurrentMusic &&
      engine::Engine::Current().audio().music().isPlaying()) {
    return;
  }
  // Resuming works on the stored pair. Before any track was chosen CurrentMusic is -1, so index
  // stays negative and the test below returns without playing.
  if (index < 0) {
    index = CurrentMusic;
    volume = CurrentMusicVolume;
  }
  CurrentMusic = index;
  CurrentMusicVolume = volume;
  if (!switches_.MusicOn || index < 0) return;
  auto& music = engine::Engine::Current().audio().music();
  std::shared_ptr<const engine::AudioClip> clip;
  if (index < static_cast<int>(AudioClips.size())) clip = AudioClips[static_cast<size_t>(index)];
  music.SetLoop(true);
  music.SetVolume(volume);
  music.Play(clip);
}

void AudioManager::StopMusic() { engine::Engine::Current().audio().music().Stop(); }

int AudioManager::GetMusicForStage(eRoom room) const {
  const auto i = static_cast<size_t>(room);
  // Also covers a negative room value, which becomes a huge size_t and falls back to the first
  // track.
  return i < MusicByRoom.size() ? MusicByRoom[i] : SFX_INGAME_MUSIC1;
}

}  // namespace tb

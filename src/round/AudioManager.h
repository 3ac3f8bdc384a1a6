#pragma once
// AudioManager: the game's one sound player. Music, spoken voices and sound effects, named by
// clip index constants and played on channels, some of which are reserved for one purpose. The
// player record's three switches decide what is heard.

#include <memory>
#include <vector>

#include "catalogue/Enums.h"
#include "engine/Audio.h"
#include "engine/Behaviour.h"

namespace tb {

class AudioManager : public engine::Behaviour {
 public:
  // ---- Clip indices. 1..75 are the spoken bingo numbers (number n is clip n).
  static constexpr int SFX_MAINMENU_MUSIC = 0;
  static constexpr int SFX_BINGO_NUMBERS_START = 1;
  static constexpr int SFX_BINGO = 76;
  static constexpr int SFX_BLACKOUT_BINGO = 77;
  static constexpr int SFX_BONUS_ROUND = 78;
  static constexpr int SFX_GO = 79;
  static constexpr int SFX_GOLD_MINE_OPEN = 80;
  static constexpr int SFX_BAD_BINGO = 81;
  static constexpr int SFX_LAST_CHANCE = 82;
  static constexpr int SFX_MEGA = 83;
  static constexpr int SFX_OPENING_GOLD_MINE = 84;
  static constexpr int SFX_BAD_BALL = 85;
  static constexpr int SFX_READY = 86;
  static constexpr int SFX_ROUND_OVER = 87;
  static constexpr int SFX_STAMPEDE = 88;
  static constexpr int SFX_SURFS_UP = 89;
  static constexpr int SFX_ULTRA = 90;
  static constexpr int SFX_YOU_WIN = 91;
  static constexpr int SFX_YOU_WON = 92;
  static constexpr int SFX_COIN_SQUARE_DAUB = 93;
  static constexpr int SFX_DAUB = 94;
  static constexpr int SFX_UNUSED = 95;
  static constexpr int SFX_MOVE_BALL = 96;
  static constexpr int SFX_CHEST_DROP = 97;
  static constexpr int SFX_CHEST_SQUARE_DAUB = 98;
  static constexpr int SFX_FREE_DAUB = 99;
  static constexpr int SFX_POWERUP_READY = 100;
  static constexpr int SFX_UNUSED2 = 101;
  static constexpr int SFX_RICOCHET = 102;
  static constexpr int SFX_POWERUP_PULSE = 103;
  static constexpr int SFX_BINGO_READY = 104;
  static constexpr int SFX_POWERUP_TRIGGER = 105;
  static constexpr int SFX_COIN_SQUARE_DROP = 106;
  static constexpr int SFX_XP_OR_COINS = 107;
  static constexpr int SFX_TIMEWARP = 108;
  static constexpr int SFX_SUPERSTAR = 109;
  static constexpr int SFX_DAUBS_AWAY = 110;
  static constexpr int SFX_COIN_BOW = 111;
  static constexpr int SFX_BLOB_DUAB = 112;
  static constexpr int SFX_INSTANT_BINGO = 113;
  static constexpr int SFX_ICE_CARD = 114;
  static constexpr int SFX_INSTANT_BLACKOUT_BINGO = 115;
  static constexpr int SFX_TSUNAMI = 116;
  static constexpr int SFX_STAMPEDE_RUNNING = 117;
  static constexpr int SFX_GOLD_MINE_COIN_SPILL = 118;
  static constexpr int SFX_GOLD_MINE_RUN1 = 119;
  static constexpr int SFX_GOLD_MINE_RUN2 = 120;
  static constexpr int SFX_FIRE_CARDS = 121;
  static constexpr int SFX_BUFFALLO_KICK = 122;
  static constexpr int SFX_BUFFALLO_BUCK = 123;
  static constexpr int SFX_BONUS_LETTER_DROP = 124;
  static constexpr int SFX_BONUS_LETTER_POP = 125;
  static constexpr int SFX_BONUS_CREDIT_COLLECTED = 126;
  static constexpr int SFX_CONSUMABLE_COLLECTED = 127;
  static constexpr int SFX_BUTTON_PRESS = 128;
  static constexpr int SFX_COLLECTION_ITEM_FOUND = 129;
  static constexpr int SFX_PURCHASE_CLICK = 130;
  static constexpr int SFX_LEVEL_UP = 131;
  static constexpr int SFX_CARD_FLOP = 132;
  static constexpr int SFX_INGAME_MUSIC1 = 133;
  static constexpr int SFX_INGAME_MUSIC2 = 134;
  static constexpr int SFX_INGAME_MUSIC3 = 135;
  static constexpr int SFX_INGAME_MUSIC4 = 136;
  static constexpr int SFX_INGAME_MUSIC5 = 137;
  static constexpr int SFX_INGAME_MUSIC8 = 138;
  static constexpr int SFX_INGAME_MUSIC9 = 139;
  static constexpr int SFX_INGAME_MUSIC3B = 140;
  static constexpr int SFX_INGAME_MUSIC6B = 141;
  static constexpr int SFX_INGAME_MUSIC4B = 142;
  static constexpr int SFX_INGAME_MUSIC4C = 143;
  static constexpr int SFX_COUNT = 144;

  // ---- Channels
  static constexpr int CHANNEL_DUAB = 0;
  static constexpr int CHANNEL_CHEST_COLLECT = 1;
  static constexpr int CHANNEL_STAR_COLLECT = 2;
  static constexpr int CHANNEL_COIN_COLLECT = 3;
  static constexpr int CHANNEL_BINGO = 4;
  static constexpr int CHANNEL_POWERUP_PULSE = 5;
  static constexpr int CHANNEL_MINE_CART1 = 6;
  static constexpr int CHANNEL_MINE_CART2 = 7;
  static constexpr int CHANNEL_MINE_CART3 = 8;
  static constexpr int CHANNEL_MINE_CART4 = 9;
  static constexpr int CHANNEL_MINE_CART5 = 10;
  static constexpr int CHANNEL_MINE_CART6 = 11;
  static constexpr int CHANNEL_MINE_CART7 = 12;
  static constexpr int MAX_RESERVED_CHANNELS = 13;
  static constexpr int MAX_CHANNELS = 27;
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
  float CurrentMusicVolume = 0;
  int Reserve = MAX_RESERVED_CHANNELS;
};

}  // namespace tb

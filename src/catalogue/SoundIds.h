/*
 * Plain compile-time integers in two separate number spaces, one for clips and one for channels,
 * with no state and no code to run. The clip indices go from 0 to 143 without a gap or a repeat,
 * and SFX_COUNT closes them. The channels go from 0 to 12, with two limits after them. Each value
 * is written out by hand, so inserting one in the middle means renumbering those that follow.
 */
#pragma once
// SoundIds: the clip indices and channel numbers of the game's sounds, shared by whoever asks the
// sound player for one (the player itself lives with the round).

namespace tb {

struct SoundIds {
  // ---- Clip indices. 1..75 are the spoken bingo numbers (number n is clip n).
  static constexpr int SFX_MAINMENU_MUSIC = 0;
  // Only the first spoken number has a constant; the others are reached by adding to it. Number n
  // is at SFX_BINGO_NUMBERS_START + n - 1, so 75 gives 75, just below SFX_BINGO.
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
  // From here the digit in the name no longer follows the index. SFX_INGAME_MUSIC1 + n - 1 holds
  // for 1 to 5 (5 gives 137), but 8 would give 140, which is SFX_INGAME_MUSIC3B, so pick these by
  // name.
  static constexpr int SFX_INGAME_MUSIC8 = 138;
  static constexpr int SFX_INGAME_MUSIC9 = 139;
  static constexpr int SFX_INGAME_MUSIC3B = 140;
  static constexpr int SFX_INGAME_MUSIC6B = 141;
  static constexpr int SFX_INGAME_MUSIC4B = 142;
  static constexpr int SFX_INGAME_MUSIC4C = 143;
  // One past the last index, 143, so an array of this size has a slot for each clip. A clip added
  // at the end takes 144 and moves this to 145.
  static constexpr int SFX_COUNT = 144;

  // ---- Channels
  static constexpr int CHANNEL_DUAB = 0;
  // Channels are not clips: 4 is CHANNEL_BINGO here but the spoken number 4 among the clips. Both
  // are int, so the compiler accepts one in place of the other.
  static constexpr int CHANNEL_CHEST_COLLECT = 1;
  static constexpr int CHANNEL_STAR_COLLECT = 2;
  static constexpr int CHANNEL_COIN_COLLECT = 3;
  static constexpr int CHANNEL_BINGO = 4;
  static constexpr int CHANNEL_POWERUP_PULSE = 5;
  // The seven cart channels are consecutive: cart n has channel CHANNEL_MINE_CART1 + n - 1, from 6
  // up to 12.
  static constexpr int CHANNEL_MINE_CART1 = 6;
  static constexpr int CHANNEL_MINE_CART2 = 7;
  static constexpr int CHANNEL_MINE_CART3 = 8;
  static constexpr int CHANNEL_MINE_CART4 = 9;
  static constexpr int CHANNEL_MINE_CART5 = 10;
  static constexpr int CHANNEL_MINE_CART6 = 11;
  static constexpr int CHANNEL_MINE_CART7 = 12;
  // One past the last named channel, 12; a new named channel has to raise it.
  static constexpr int MAX_RESERVED_CHANNELS = 13;
  // The total, reserved ones included: 27 - 13 leaves 14 channels, 13 to 26, without a fixed use.
  static constexpr int MAX_CHANNELS = 27;
};

}  // namespace tb

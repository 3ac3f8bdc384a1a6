/*
 * Builds the sound table once and hands out a reference to it. Build lays the clips out so that a
 * clip's position equals its index: the menu theme, the 75 calls, then the constants of kNamed.
 * Each constant starts as an effect and is turned into a voice line or music by looking its name
 * up in kLines and in MusicNames. Indices and file names follow from the position in kNamed, so
 * inserting or moving an entry there renumbers the ones after it.
 */
#include "ClipTable.h"

#include <cctype>
#include <cstdio>

#include "Music.h"

namespace soundgen {
namespace {

// Clip constants from 76 on, in index order (the calls are 1..75, the main-menu theme 0).
const char* const kNamed[] = {
    "SFX_BINGO",
    "SFX_BLACKOUT_BINGO",
    "SFX_BONUS_ROUND",
    "SFX_GO",
    "SFX_GOLD_MINE_OPEN",
    "SFX_BAD_BINGO",
    "SFX_LAST_CHANCE",
    "SFX_MEGA",
    "SFX_OPENING_GOLD_MINE",
    "SFX_BAD_BALL",
    "SFX_READY",
    "SFX_ROUND_OVER",
    "SFX_STAMPEDE",
    "SFX_SURFS_UP",
    "SFX_ULTRA",
    "SFX_YOU_WIN",
    "SFX_YOU_WON",
    "SFX_COIN_SQUARE_DAUB",
    "SFX_DAUB",
    "SFX_UNUSED",
    "SFX_MOVE_BALL",
    "SFX_CHEST_DROP",
    "SFX_CHEST_SQUARE_DAUB",
    "SFX_FREE_DAUB",
    "SFX_POWERUP_READY",
    "SFX_UNUSED2",
    "SFX_RICOCHET",
    "SFX_POWERUP_PULSE",
    "SFX_BINGO_READY",
    "SFX_POWERUP_TRIGGER",
    "SFX_COIN_SQUARE_DROP",
    "SFX_XP_OR_COINS",
    "SFX_TIMEWARP",
    "SFX_SUPERSTAR",
    "SFX_DAUBS_AWAY",
    "SFX_COIN_BOW",
    "SFX_BLOB_DUAB",
    "SFX_INSTANT_BINGO",
    "SFX_ICE_CARD",
    "SFX_INSTANT_BLACKOUT_BINGO",
    "SFX_TSUNAMI",
    "SFX_STAMPEDE_RUNNING",
    "SFX_GOLD_MINE_COIN_SPILL",
    "SFX_GOLD_MINE_RUN1",
    "SFX_GOLD_MINE_RUN2",
    "SFX_FIRE_CARDS",
    "SFX_BUFFALLO_KICK",
    "SFX_BUFFALLO_BUCK",
    "SFX_BONUS_LETTER_DROP",
    "SFX_BONUS_LETTER_POP",
    "SFX_BONUS_CREDIT_COLLECTED",
    "SFX_CONSUMABLE_COLLECTED",
    "SFX_BUTTON_PRESS",
    "SFX_COLLECTION_ITEM_FOUND",
    "SFX_PURCHASE_CLICK",
    "SFX_LEVEL_UP",
    "SFX_CARD_FLOP",
    "SFX_INGAME_MUSIC1",
    "SFX_INGAME_MUSIC2",
    "SFX_INGAME_MUSIC3",
    "SFX_INGAME_MUSIC4",
    "SFX_INGAME_MUSIC5",
    "SFX_INGAME_MUSIC8",
    "SFX_INGAME_MUSIC9",
    "SFX_INGAME_MUSIC3B",
    "SFX_INGAME_MUSIC6B",
    "SFX_INGAME_MUSIC4B",
    "SFX_INGAME_MUSIC4C",
};

// Joined to kNamed by name, so the order of these rows does not matter, but a name that is not in
// kNamed has no effect.
struct Line {
  const char* name;
  const char* text;
  int wpm;
  int pitch;
};

// The voice lines: what the caller shouts, how fast and how high.
const Line kLines[] = {
    {"SFX_BINGO", "Bingo!", 130, 58},
    {"SFX_BLACKOUT_BINGO", "Blackout bingo!", 135, 56},
    {"SFX_BONUS_ROUND", "Bonus round!", 135, 55},
    {"SFX_GO", "Go!", 130, 60},
    {"SFX_GOLD_MINE_OPEN", "The gold mine is open!", 150, 50},
    {"SFX_BAD_BINGO", "Bad bingo!", 140, 40},
    {"SFX_LAST_CHANCE", "Last chance!", 140, 52},
    {"SFX_MEGA", "Mega!", 125, 60},
    {"SFX_OPENING_GOLD_MINE", "Opening the gold mine!", 150, 50},
    {"SFX_BAD_BALL", "Bad ball!", 145, 42},
    {"SFX_READY", "Ready", 130, 48},
    {"SFX_ROUND_OVER", "Round over", 135, 44},
    {"SFX_STAMPEDE", "Stampede!", 135, 56},
    {"SFX_SURFS_UP", "Surf's up!", 135, 58},
    {"SFX_ULTRA", "Ultra!", 125, 60},
    {"SFX_YOU_WIN", "You win!", 135, 56},
    {"SFX_YOU_WON", "You won!", 135, 56},
};

// Makes "094-daub.wav" from 94, "SFX_DAUB" and ".wav". The zero-padded index keeps the files in
// table order when sorted by name.
std::string FileName(int index, const std::string& name, const char* ext) {
  // Searching from position 0 backwards can only match at the start, so this is a prefix test;
  // other names are kept whole.
  std::string stem = name.rfind("SFX_", 0) == 0 ? name.substr(4) : name;
  // std::tolower is undefined for negative values other than EOF, hence the cast.
  for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%03d-", index);
  return prefix + stem + ext;
}

std::vector<ClipSpec> Build() {
  std::vector<ClipSpec> t;
  t.push_back(
      {0, "SFX_MAINMENU_MUSIC", ClipKind::Music, {}, FileName(0, "SFX_MAINMENU_MUSIC", ".ogg")});
  for (int n = 1; n <= 75; ++n) {
    ClipSpec c{n, "", ClipKind::Call, CallRecipe(n), ""};
    // Fifteen numbers to a letter: 15 gives 14 / 15 = 0 and "B15", 16 gives 1 and "I16", 75 gives
    // 4 and "O75".
    c.name = std::string(1, "BINGO"[(n - 1) / 15]) + std::to_string(n);
    c.file = FileName(n, "call-" + c.name, ".wav");
    t.push_back(c);
  }
  // Follows straight on from the 75 calls; the 68 names take 76 to 143.
  int index = 76;
  const auto music = MusicNames();
  for (const char* name : kNamed) {
    ClipSpec c{index, name, ClipKind::Effect, {}, ""};
    for (const Line& l : kLines) {
      if (c.name == l.name) {
        c.kind = ClipKind::Voice;
        c.voice.text = l.text;
        c.voice.wordsPerMinute = l.wpm;
        c.voice.pitch = l.pitch;
      }
    }
    // Runs after the voice lookup, so music wins for a name found in both.
    for (const auto& m : music) {
      if (c.name == m) c.kind = ClipKind::Music;
    }
    // Must come after both lookups, because the extension depends on the final kind.
    c.file = FileName(index, c.name, c.kind == ClipKind::Music ? ".ogg" : ".wav");
    t.push_back(c);
    ++index;
  }
  return t;
}

}  // namespace

// Built on the first call; the reference stays valid until the program's static objects are
// destroyed.
const std::vector<ClipSpec>& ClipTable() {
  static const std::vector<ClipSpec> t = Build();
  return t;
}

const char* KindName(ClipKind k) {
  switch (k) {
    case ClipKind::Music:
      return "music";
    case ClipKind::Call:
      return "call";
    case ClipKind::Voice:
      return "voice";
    case ClipKind::Effect:
      return "effect";
  }
  // Reached only by a value outside the enum. With no default case, compilers can warn when a new
  // kind is left out.
  return "?";
}

}  // namespace soundgen

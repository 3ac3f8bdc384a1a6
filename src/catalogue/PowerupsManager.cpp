/*
 * Answers catalogue lookups from static tables, draws random powerup awards, keeps a mask of used
 * powerups in the player's options and holds the list a round can offer. An award flows from
 * GetUnlockedPowerups, which filters the table by level and class, through GetPowerupRewards,
 * which draws and tallies, to AwardPowerups, which adds the result to the stats. The two "used"
 * methods share one option and the bit layout in UsedBit. The round methods work on the object's
 * own list, so InitRoundPowerups has to run before GetRandomPowerup can return anything but None.
 */
#include "catalogue/PowerupsManager.h"

#include <algorithm>
#include <cstdint>

#include "catalogue/RoomsManager.h"
#include "engine/Random.h"

namespace tb {
namespace {

// Both the reader and the writer of the used bits go through this key; changing it would leave the
// bits already stored in player records unread.
constexpr const char* kUsedPowerupsOption = "usedpowerups";

// Any is tested first, so it matches without looking at the powerup's class.
bool MatchesType(ePowerup powerup, ePowerupType type) {
  return type == ePowerupType::Any || PowerupClass(powerup) == type;
}

// The "seen" bit of a powerup; nothing for values that have no bit.
std::optional<uint32_t> UsedBit(ePowerup powerup) {
  const int32_t value = ToInt(powerup);
  // Keeps the shift count below in 0..31, since shifting a 32-bit value by 32 or more is
  // undefined. Value 0 would otherwise turn into a count of -1, a huge number once unsigned.
  if (value < 1 || value > 32) return std::nullopt;
  // Value 1 gives bit 0, value 4 gives 1 << 3 = 8 and value 32 gives the top bit. Stored masks
  // depend on this mapping, so renumbering ePowerup would change what existing records say.
  return uint32_t{1} << static_cast<uint32_t>(value - 1);
}

}  // namespace

const std::vector<PowerupsManager::PowerupInfo>& PowerupsManager::Powerups() {
  using P = ePowerup;
  // Columns are powerup, UnlockLevel, ChestUnlockLevel and OneTimeUse. GetUnlockedPowerups
  // compares UnlockLevel, which is 1 in every row, so from level 1 on the level test passes for
  // the whole table. The table is built once on the first call and then shared, so pointers to its
  // rows stay valid.
  static const std::vector<PowerupInfo> powerups = {
      // Basic
      {P::SingleDaub, 1, 1, false},
      {P::CoinSquare, 1, 1, false},
      {P::TreasureChests, 1, 1, false},
      {P::DoubleXP, 1, 1, true},
      {P::DoubleCoins, 1, 1, true},
      {P::TimeWarp, 1, 1, false},
      {P::SuperStar, 1, 5, false},
      {P::DaubsAway, 1, 8, false},
      {P::Coinbow, 1, 12, true},
      {P::BlobDaub, 1, 16, false},
      // Elite
      {P::InstantBingo, 1, 3, false},
      {P::Daub2, 1, 5, false},
      {P::Daub3, 1, 7, false},
      {P::IceCards, 1, 11, false},
      {P::Daub4, 1, 21, false},
      {P::InstantBlackout, 1, 25, false},
      {P::FireCards, 1, 27, false},
      {P::Tsunami, 1, 31, false},
      {P::Stampede, 1, 35, false},
      {P::GoldMine, 1, 41, true},
      {P::Daub5, 1, 44, false},
  };
  return powerups;
}

const std::vector<ePowerup>& PowerupsManager::PowerupsComingSoon() {
  using P = ePowerup;
  // None of these has a row in Powerups(), so GetPowerupInfo returns nullptr for them and the
  // award draw cannot pick them. Putting one in play means adding its row there and removing it
  // here.
  static const std::vector<ePowerup> powerups = {
      P::BlackHole, P::IceCreamSunday, P::Burnout, P::CrayonDaub, P::GopherParty, P::UFO,
      P::Quake,     P::KittenAttack,   P::Slot,    P::Zombies,    P::Ninjas,
  };
  return powerups;
}

const std::vector<PowerupsManager::PowerupDescription>& PowerupsManager::PowerupDescriptions() {
  // Lookups match the Powerup field, not the position or the text. The shown name can differ from
  // the enumerator: KittenAttack reads "Kitteh Attack" and Slot reads "Slots".
  static const std::vector<PowerupDescription> descriptions = {
      {ePowerup::SingleDaub, "Single Daub",
       "Adds a Random Free Daubed Space to each of the player's Cards."},
      {ePowerup::CoinSquare, "Coin Square",
       "Adds a Random Coin Square or Squares to each of the player's Cards."},
      {ePowerup::TreasureChests, "Treasure Chests",
       "Adds a Random Treasure Square or Squares to each of the player's Cards."},
      {ePowerup::DoubleXP, "Double XP", "Doubles player's XP daub rate for remainder of round."},
      {ePowerup::DoubleCoins, "Double Coins", "Doubles all Coin earnings in the round."},
      {ePowerup::TimeWarp, "Time Warp", "Adds an extra 10 seconds immediately to the game clock."},
      {ePowerup::SuperStar, "Super Star", "Adds a Random Star Square or squares to random cards."},
      {ePowerup::DaubsAway, "Daubs Away",
       "Drop a bomb on a free space to duab that space which spawns two bomblets. Bonblets fall "
       "onto random free spaces exploding and daubing those spaces."},
      {ePowerup::Coinbow, "Coinbow",
       "Adds Coin squares to all free spaces on cards on screen via an animated rainbow."},
      {ePowerup::BlobDaub, "Blob Daub",
       "Add a blob to a free space which spawns addiional blobs. Blobs travel to random free "
       "spaces and daub them."},
      {ePowerup::BlackHole, "Black Hole",
       "Slows down time which adds an additional 15 seconds to the game clock."},
      {ePowerup::IceCreamSunday, "Ice Cream Sunday",
       "Plops of ice cream fall onto cards causing daub pops."},
      {ePowerup::Burnout, "Burnout",
       "Hot rod wall jumps to burn two skid marks across cards, daubing 2 rows across cards."},
      {ePowerup::CrayonDaub, "Crayon Daub",
       "For 8 seconds, the player gets balls that are all in the same color. So each ball called "
       "would be B-RED."},
      {ePowerup::GopherParty, "Gopher Party",
       "Whack-a-mole ensues on the free spaces, winning hits cause daubs to pop."},
      {ePowerup::UFO, "UFO", "An UFO appears that strafes cards, causing daub pops."},
      {ePowerup::InstantBingo, "Instant Bingo",
       "Adds an animated instant bingo star to a random free space on a random card, collecting "
       "the star will award an instant bingo"},
      {ePowerup::Daub2, "2 Daub", "Adds 2 Random Free Daubed Spaces to each of the player's Cards"},
      {ePowerup::Daub3, "3 Daub", "Adds 3 Random Free Daubed Spaces to each of the player's Cards"},
      {ePowerup::IceCards, "Ice Cards",
       "Cards and Timer are frozen, and covered in Ice for 12 seconds"},
      {ePowerup::Daub4, "4 Daub", "Adds 4 Random Free Daubed Spaces to each of the player's Cards"},
      {ePowerup::InstantBlackout, "Instant Blackout",
       "Adds an animated instant blackout bingo star to a random free space on a random card, "
       "collecting the star will award an instant blackout bingo"},
      {ePowerup::FireCards, "Fire Cards",
       "Cards set on fire for 15 seconds, each successful daub during the flame will spawn extra "
       "daubs"},
      {ePowerup::Tsunami, "Tsunami",
       "A wave washes by the players cards, pushing all daubs right as far as they can go, and "
       "repopulating used spaces with uncalled numbers. If numbers have run out, those spaces will "
       "get a seashell daub"},
      {ePowerup::Stampede, "Stampede",
       "The timer pauses as a herd of buffalos run across the stage, bucking the cards at 5 points "
       "in their run, causing 5 more daubs to pop."},
      {ePowerup::GoldMine, "Gold Mine",
       "Triggers Mini game - Mine cart tracks appear, and mine carts run across them. The number "
       "of carts is equal to the number of cards the player is playing.Carts are randomly full or "
       "empty of nuggets. The player tries to tap as many full carts as possible before the mini "
       "game timer runs out. Nuggets are worth coins and put towards players coin total."},
      {ePowerup::Daub5, "5 Daub", "Adds 5 Random Free Daubed Spaces to each of the player's Cards"},
      {ePowerup::Quake, "Quake",
       "Cards shake and crack in half, pop some daubs, then return to normal with new daubed "
       "spaces"},
      {ePowerup::KittenAttack, "Kitteh Attack",
       "Meme cats fly across cards, with meow sounds, popping daubs"},
      {ePowerup::Slot, "Slots", "Turns cards columns into slot machines, player gets to roll it."},
      {ePowerup::Zombies, "Zombies", "Zombies wander out and bite cards popping daubs"},
      {ePowerup::Ninjas, "Ninjas",
       "Ninjas jump all over the screen, cut, bomb and kick cards causing daub pops"},
  };
  return descriptions;
}

const PowerupsManager::PowerupInfo* PowerupsManager::GetPowerupInfo(ePowerup powerup) {
  // The loop variable must stay a reference: the address returned has to be that of the table row,
  // not of a local copy that ends with the loop.
  for (const PowerupInfo& info : Powerups()) {
    if (info.Powerup == powerup) return &info;
  }
  return nullptr;
}

std::vector<PowerupsManager::PowerupInfo> PowerupsManager::GetUnlockedPowerups(
    ePowerupType type, const GameData::GameStats& stats) {
  std::vector<PowerupInfo> unlocked;
  for (const PowerupInfo& info : Powerups()) {
    // A player at level 0 fails this for every row, so the result is empty and the award functions
    // then give nothing.
    if (info.UnlockLevel <= stats.Level && MatchesType(info.Powerup, type)) {
      unlocked.push_back(info);
    }
  }
  return unlocked;
}

std::optional<std::string> PowerupsManager::GetPowerupName(ePowerup powerup) {
  for (const PowerupDescription& row : PowerupDescriptions()) {
    if (row.Powerup == powerup) return row.Name;
  }
  return std::nullopt;
}

std::optional<std::string> PowerupsManager::GetPowerupDescription(ePowerup powerup) {
  for (const PowerupDescription& row : PowerupDescriptions()) {
    if (row.Powerup == powerup) return row.Description;
  }
  return std::nullopt;
}

bool PowerupsManager::IsPowerupComingSoon(ePowerup powerup) {
  // False does not mean that the powerup is in play: None, for example, is in neither list.
  // GetPowerupInfo answers that question.
  const std::vector<ePowerup>& soon = PowerupsComingSoon();
  return std::find(soon.begin(), soon.end(), powerup) != soon.end();
}

std::vector<PowerupsManager::PowerupReward> PowerupsManager::GetPowerupRewards(
    ePowerupType type, int32_t max, const GameData::GameStats& stats) {
  std::vector<PowerupReward> rewards;
  const std::vector<PowerupInfo> unlocked = GetUnlockedPowerups(type, stats);
  // Without this return, an empty list would still be indexed by the draw below.
  if (unlocked.empty()) return rewards;
  // A max of zero or less skips the loop and returns no lines. Draws are made with replacement, so
  // the same powerup can come up repeatedly.
  for (int32_t i = 0; i < max; ++i) {
    // The integer Range excludes its upper bound, so passing the size yields a valid index.
    const int pick = engine::Random::Range(0, static_cast<int>(unlocked.size()));
    const ePowerup powerup = unlocked[static_cast<std::size_t>(pick)].Powerup;
    // Looks for a line that already holds this powerup. Draws of A, B, A, C, A with max 5 end as A
    // 3, B 1, C 1. The search is repeated for each draw because push_back can invalidate iterators
    // from an earlier pass.
    auto line = std::find_if(rewards.begin(), rewards.end(),
                             [powerup](const PowerupReward& r) { return r.Powerup == powerup; });
    if (line != rewards.end()) {
      ++line->Count;
    } else {
      rewards.push_back({powerup, 1});
    }
  }
  return rewards;
}

void PowerupsManager::AwardPowerups(ePowerupType type, int32_t count, GameData::GameStats& stats) {
  // The whole draw is finished before the first change to stats, so the additions cannot affect
  // what is drawn. Each distinct powerup is added once with its total count. No save hook is taken
  // here, unlike in PowerupHasBeenUsed.
  for (const PowerupReward& reward : GetPowerupRewards(type, count, stats)) {
    stats.IncreaseOwnedPowerup(reward.Powerup, reward.Count);
  }
}

int32_t PowerupsManager::GetCoinValues(std::optional<eRoom> currentRoom) {
  const eRoom room = currentRoom.value_or(eRoom::SunnyDay);
  // Each call draws afresh, so a caller that shows and then pays a value must keep the result. In
  // Jewel Mine the base is 70 to 110 and the multiplier 5, giving 350 to 550; in Sunny Day the
  // multiplier is 1 and the base is returned as is.
  return RoomsManager::GetCoinValuesInRoom(room) * RoomsManager::GetCoinRoomMultipliers(room);
}

int32_t PowerupsManager::GetXPValue(std::optional<eRoom> currentRoom) {
  // A fixed table value, not a draw: 1 in Sunny Day, 9 in Jewel Mine.
  return RoomsManager::GetXPForRoom(currentRoom.value_or(eRoom::SunnyDay));
}

bool PowerupsManager::HasPowerupBeenUsedBefore(ePowerup powerup, const GameData& data) {
  const std::optional<uint32_t> bit = UsedBit(powerup);
  const std::optional<int32_t> used = data.GetOption(kUsedPowerupsOption);
  // A record without the option counts as nothing used yet, and a powerup without a bit is
  // reported as unused.
  if (!bit || !used) return false;
  // Tested as unsigned because the stored integer is negative once the top bit is set. A stored 9
  // is 8 + 1, so the powerups with values 1 and 4 have been used.
  return (static_cast<uint32_t>(*used) & *bit) != 0;
}

void PowerupsManager::PowerupHasBeenUsed(ePowerup powerup, GameData& data,
                                         const SaveGameHook& saveGame) {
  const std::optional<uint32_t> bit = UsedBit(powerup);
  if (!bit) return;
  if (!data.GetOption(kUsedPowerupsOption)) data.SetOption(kUsedPowerupsOption, 0);
  const uint32_t used = static_cast<uint32_t>(data.GetOption(kUsedPowerupsOption).value_or(0));
  // Returning here keeps repeated uses from writing and saving the record again.
  if ((used & *bit) != 0) return;
  // Bit 31 (Ninjas) makes the stored integer negative; the bits are what matter.
  data.SetOption(kUsedPowerupsOption, static_cast<int32_t>(used | *bit));
  // Runs after the option is written so that the save includes the new bit. The hook may be empty,
  // and calling an empty std::function throws.
  if (saveGame) saveGame(true);
}

void PowerupsManager::InitRoundPowerups(const GameData::GameStats& stats) {
  // Replaces whatever was left from the previous round. The list is separate from the record:
  // later awards do not show up in it until the next call.
  _RoundPowerups = stats.GetOwnedPowerups();
}

ePowerup PowerupsManager::GetRandomPowerup() const {
  // Guards the indexing below, which needs at least one entry. Callers have to handle None.
  if (_RoundPowerups.empty()) return ePowerup::None;
  // The pick stays in the list, so it can be offered again until the caller passes it to
  // RemoveRoundPowerup.
  const int pick = engine::Random::Range(0, static_cast<int>(_RoundPowerups.size()));
  return _RoundPowerups[static_cast<std::size_t>(pick)];
}

int32_t PowerupsManager::GetRoundPowerupCount() const {
  return static_cast<int32_t>(_RoundPowerups.size());
}

void PowerupsManager::RemoveRoundPowerup(ePowerup powerup) {
  auto it = std::find(_RoundPowerups.begin(), _RoundPowerups.end(), powerup);
  // Erasing end() is undefined, so a powerup that is not in the list is left alone. Only the
  // round's list shrinks; the player's owned count is untouched.
  if (it != _RoundPowerups.end()) _RoundPowerups.erase(it);
}

}  // namespace tb

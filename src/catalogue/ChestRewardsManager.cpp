/*
 * Draws the contents of treasure chests from weighted tables kept per room. A draw takes one
 * random value, finds the room's table and walks its lines until their summed chances reach that
 * value. One set of tables gives the kind and amount of an award and the other gives a specific
 * powerup; the two are drawn independently, and neither draw starts the other. Elite powerups can
 * also be drawn evenly from those the player has unlocked, without any room table. The plural
 * methods repeat the single draw and merge equal results into counted lines. Nothing here changes
 * the player's record.
 */
#include "catalogue/ChestRewardsManager.h"

#include <algorithm>

#include "catalogue/PowerupsManager.h"
#include "catalogue/Saturating.h"
#include "engine/Random.h"

namespace tb {
namespace {

// Walks `lines` adding up their chances; the first line whose running sum reaches `r`.
template <typename Line>
std::optional<Line> SelectByRunningSum(const std::vector<Line>& lines, int32_t r) {
  // Each line owns the values above the previous sum, up to and including its own. In SunnyDay's
  // award table the sums run 12, 22, 32, 49, 66 and on, so r = 49 gives 10 coins and r = 50 gives
  // 20 coins. A value of 0 or less falls to the first line.
  int32_t sum = 0;
  for (const Line& line : lines) {
    sum += line.Chance;
    if (sum >= r) return line;
  }
  // Reached when the table is empty or r is larger than the sum of its chances, so callers have to
  // handle a draw that yields nothing.
  return std::nullopt;
}

// The upper bound of Range is exclusive, as its use for an index in GetRandomElitePowerup also
// requires, so the + 1 makes DrawMax itself a possible value. The chances in the tables are
// measured against this range: changing DrawMax without them shifts the odds, because values
// beyond a table's sum select no line.
int32_t DrawValue() { return engine::Random::Range(0, ChestRewardsManager::DrawMax + 1); }

// Keeps one line per powerup, in the order in which each was first drawn. The search is linear,
// which suits lists no longer than the number of different powerups.
void AddPowerup(std::vector<ChestRewardsManager::PowerupWithCount>& lines, ePowerup powerup) {
  auto line = std::find_if(lines.begin(), lines.end(),
                           [powerup](const auto& l) { return l.Powerup == powerup; });
  if (line != lines.end()) {
    ++line->Count;
  } else {
    lines.push_back({powerup, 1});
  }
}

}  // namespace

// Chance is a weight and Count is the amount won, so {Coins, 40, 12} means 40 coins with a weight
// of 12. The order of the lines decides which values select them, and raising one chance moves the
// range of each line after it. A line at the end is reached only by the highest values, so the sum
// of a room's chances has to be kept in view when editing. Rooms with equal tables hold separate
// copies, and a change to one has to be repeated in the other.
const std::vector<ChestRewardsManager::ChestAwards>& ChestRewardsManager::AwardsData() {
  using T = eRewardType;
  // Per room: {kind, count, chance} lines. Rooms 3 to 6, 9 and 10, and 14 and 15 share their
  // tables; from room 8 on there is no elite-powerup line.
  static const std::vector<ChestAwards> awards = {
      {eRoom::SunnyDay,
       {{T::PowerUp, 1, 12},
        {T::PowerUp, 2, 10},
        {T::Credits, 1, 10},
        {T::Coins, 10, 17},
        {T::Coins, 20, 17},
        {T::Coins, 30, 12},
        {T::Coins, 40, 12},
        {T::CollectionItem, 1, 10},
        {T::ElitePowerUp, 1, 1}}},
      {eRoom::AvalanceClub,
       {{T::PowerUp, 1, 13},
        {T::PowerUp, 2, 11},
        {T::Credits, 1, 10},
        {T::Coins, 10, 15},
        {T::Coins, 20, 16},
        {T::Coins, 30, 13},
        {T::Coins, 40, 12},
        {T::CollectionItem, 1, 10},
        {T::ElitePowerUp, 1, 1}}},
      {eRoom::PharaohsTomb,
       {{T::PowerUp, 1, 11},
        {T::PowerUp, 2, 11},
        {T::Credits, 1, 8},
        {T::Credits, 2, 8},
        {T::Coins, 10, 12},
        {T::Coins, 20, 11},
        {T::Coins, 30, 10},
        {T::Coins, 40, 10},
        {T::Coins, 50, 10},
        {T::CollectionItem, 1, 8},
        {T::ElitePowerUp, 1, 1}}},
      {eRoom::Olympus,
       {{T::PowerUp, 1, 10},
        {T::PowerUp, 2, 9},
        {T::PowerUp, 3, 5},
        {T::Credits, 1, 7},
        {T::Credits, 2, 9},
        {T::Coins, 20, 12},
        {T::Coins, 30, 12},
        {T::Coins, 40, 11},
        {T::Coins, 50, 10},
        {T::Coins, 60, 6},
        {T::CollectionItem, 1, 8},
        {T::ElitePowerUp, 1, 1}}},
      {eRoom::KnightsOfTheRound,
       {{T::PowerUp, 1, 10},
        {T::PowerUp, 2, 9},
        {T::PowerUp, 3, 5},
        {T::Credits, 1, 7},
        {T::Credits, 2, 9},
        {T::Coins, 20, 12},
        {T::Coins, 30, 12},
        {T::Coins, 40, 11},
        {T::Coins, 50, 10},
        {T::Coins, 60, 6},
        {T::CollectionItem, 1, 8},
        {T::ElitePowerUp, 1, 1}}},
      {eRoom::WaterGarden,
       {{T::PowerUp, 1, 10},
        {T::PowerUp, 2, 9},
        {T::PowerUp, 3, 5},
        {T::Credits, 1, 7},
        {T::Credits, 2, 9},
        {T::Coins, 20, 12},
        {T::Coins, 30, 12},
        {T::Coins, 40, 11},
        {T::Coins, 50, 10},
        {T::Coins, 60, 6},
        {T::CollectionItem, 1, 8},
        {T::ElitePowerUp, 1, 1}}},
      {eRoom::BuccaneersBay,
       {{T::PowerUp, 1, 10},
        {T::PowerUp, 2, 9},
        {T::PowerUp, 3, 5},
        {T::Credits, 1, 7},
        {T::Credits, 2, 9},
        {T::Coins, 20, 12},
        {T::Coins, 30, 12},
        {T::Coins, 40, 11},
        {T::Coins, 50, 10},
        {T::Coins, 60, 6},
        {T::CollectionItem, 1, 8},
        {T::ElitePowerUp, 1, 1}}},
      {eRoom::CarnivalCapers,
       {{T::PowerUp, 1, 7},
        {T::PowerUp, 2, 9},
        {T::PowerUp, 3, 8},
        {T::Credits, 1, 7},
        {T::Credits, 2, 8},
        {T::Coins, 30, 11},
        {T::Coins, 40, 12},
        {T::Coins, 50, 11},
        {T::Coins, 60, 10},
        {T::Coins, 80, 8},
        {T::CollectionItem, 1, 8},
        {T::ElitePowerUp, 1, 1}}},
      {eRoom::LostTemple,
       {{T::PowerUp, 2, 10},
        {T::PowerUp, 3, 10},
        {T::PowerUp, 4, 5},
        {T::Credits, 1, 9},
        {T::Credits, 2, 10},
        {T::Credits, 3, 8},
        {T::Coins, 40, 11},
        {T::Coins, 50, 11},
        {T::Coins, 70, 10},
        {T::Coins, 90, 8},
        {T::CollectionItem, 1, 8}}},
      {eRoom::HighNoonShowdown,
       {{T::PowerUp, 2, 9},
        {T::PowerUp, 3, 7},
        {T::PowerUp, 4, 6},
        {T::PowerUp, 5, 4},
        {T::Credits, 1, 9},
        {T::Credits, 2, 8},
        {T::Credits, 3, 9},
        {T::Credits, 4, 6},
        {T::Coins, 60, 10},
        {T::Coins, 80, 10},
        {T::Coins, 100, 8},
        {T::Coins, 120, 7},
        {T::CollectionItem, 1, 8}}},
      {eRoom::TheAmazon,
       {{T::PowerUp, 2, 9},
        {T::PowerUp, 3, 7},
        {T::PowerUp, 4, 6},
        {T::PowerUp, 5, 4},
        {T::Credits, 1, 9},
        {T::Credits, 2, 8},
        {T::Credits, 3, 9},
        {T::Credits, 4, 6},
        {T::Coins, 60, 10},
        {T::Coins, 80, 10},
        {T::Coins, 100, 8},
        {T::Coins, 120, 7},
        {T::CollectionItem, 1, 8}}},
      {eRoom::SpaceCasinoB1,
       {{T::PowerUp, 2, 8},
        {T::PowerUp, 3, 7},
        {T::PowerUp, 4, 6},
        {T::PowerUp, 5, 6},
        {T::Credits, 2, 8},
        {T::Credits, 3, 8},
        {T::Credits, 4, 9},
        {T::Credits, 5, 4},
        {T::Coins, 80, 10},
        {T::Coins, 90, 11},
        {T::Coins, 120, 8},
        {T::Coins, 140, 7},
        {T::CollectionItem, 1, 8}}},
      {eRoom::KittehKatz,
       {{T::PowerUp, 2, 5},
        {T::PowerUp, 3, 5},
        {T::PowerUp, 4, 10},
        {T::PowerUp, 5, 10},
        {T::Credits, 2, 5},
        {T::Credits, 3, 9},
        {T::Credits, 4, 9},
        {T::Credits, 5, 7},
        {T::Coins, 90, 9},
        {T::Coins, 100, 8},
        {T::Coins, 130, 8},
        {T::Coins, 150, 7},
        {T::CollectionItem, 1, 8}}},
      {eRoom::FlybarCasino,
       {{T::PowerUp, 3, 8},
        {T::PowerUp, 4, 9},
        {T::PowerUp, 5, 8},
        {T::PowerUp, 6, 3},
        {T::Credits, 2, 7},
        {T::Credits, 3, 9},
        {T::Credits, 4, 7},
        {T::Credits, 5, 7},
        {T::Coins, 90, 11},
        {T::Coins, 100, 8},
        {T::Coins, 130, 8},
        {T::Coins, 150, 7},
        {T::CollectionItem, 1, 8}}},
      {eRoom::PacificaDeep,
       {{T::PowerUp, 3, 8},
        {T::PowerUp, 4, 6},
        {T::PowerUp, 5, 9},
        {T::PowerUp, 6, 4},
        {T::Credits, 2, 5},
        {T::Credits, 3, 8},
        {T::Credits, 4, 8},
        {T::Credits, 5, 6},
        {T::Coins, 100, 12},
        {T::Coins, 120, 9},
        {T::Coins, 150, 10},
        {T::Coins, 180, 7},
        {T::CollectionItem, 1, 8}}},
      {eRoom::JewelMine,
       {{T::PowerUp, 3, 8},
        {T::PowerUp, 4, 6},
        {T::PowerUp, 5, 9},
        {T::PowerUp, 6, 4},
        {T::Credits, 2, 5},
        {T::Credits, 3, 8},
        {T::Credits, 4, 8},
        {T::Credits, 5, 6},
        {T::Coins, 100, 12},
        {T::Coins, 120, 9},
        {T::Coins, 150, 10},
        {T::Coins, 180, 7},
        {T::CollectionItem, 1, 8}}},
  };
  return awards;
}

// Works like AwardsData but names a powerup instead of a kind and amount; each draw stands for one
// piece. In SunnyDay the sums begin 15, 28, 42, so a value of 28 gives CoinSquare and 29 gives
// TreasureChests. Daub2 comes from this table by weight alone, with no look at what the player has
// unlocked, unlike the draws in GetRandomElitePowerup.
const std::vector<ChestRewardsManager::PowerupChestAwards>&
ChestRewardsManager::PowerupsAwardsData() {
  using P = ePowerup;
  // Every room weighs the same ten powerups; Daub2, an elite powerup, is one of them.
  static const std::vector<PowerupChestAwards> powerups = {
      {eRoom::SunnyDay,
       {{P::SingleDaub, 15},
        {P::CoinSquare, 13},
        {P::TreasureChests, 14},
        {P::SuperStar, 12},
        {P::DaubsAway, 10},
        {P::BlobDaub, 10},
        {P::TimeWarp, 12},
        {P::DoubleXP, 4},
        {P::DoubleCoins, 4},
        {P::Daub2, 6}}},
      {eRoom::AvalanceClub,
       {{P::SingleDaub, 14},
        {P::CoinSquare, 13},
        {P::TreasureChests, 13},
        {P::SuperStar, 13},
        {P::DaubsAway, 9},
        {P::BlobDaub, 12},
        {P::TimeWarp, 12},
        {P::DoubleXP, 4},
        {P::DoubleCoins, 4},
        {P::Daub2, 6}}},
      {eRoom::PharaohsTomb,
       {{P::SingleDaub, 15},
        {P::CoinSquare, 11},
        {P::TreasureChests, 15},
        {P::SuperStar, 12},
        {P::DaubsAway, 10},
        {P::BlobDaub, 12},
        {P::TimeWarp, 11},
        {P::DoubleXP, 4},
        {P::DoubleCoins, 4},
        {P::Daub2, 6}}},
      {eRoom::Olympus,
       {{P::SingleDaub, 12},
        {P::CoinSquare, 12},
        {P::TreasureChests, 13},
        {P::SuperStar, 12},
        {P::DaubsAway, 11},
        {P::BlobDaub, 15},
        {P::TimeWarp, 13},
        {P::DoubleXP, 3},
        {P::DoubleCoins, 3},
        {P::Daub2, 6}}},
      {eRoom::KnightsOfTheRound,
       {{P::SingleDaub, 12},
        {P::CoinSquare, 12},
        {P::TreasureChests, 13},
        {P::SuperStar, 12},
        {P::DaubsAway, 11},
        {P::BlobDaub, 15},
        {P::TimeWarp, 13},
        {P::DoubleXP, 3},
        {P::DoubleCoins, 3},
        {P::Daub2, 6}}},
      {eRoom::WaterGarden,
       {{P::SingleDaub, 11},
        {P::CoinSquare, 15},
        {P::TreasureChests, 15},
        {P::SuperStar, 14},
        {P::DaubsAway, 11},
        {P::BlobDaub, 10},
        {P::TimeWarp, 12},
        {P::DoubleXP, 3},
        {P::DoubleCoins, 3},
        {P::Daub2, 6}}},
      {eRoom::BuccaneersBay,
       {{P::SingleDaub, 11},
        {P::CoinSquare, 15},
        {P::TreasureChests, 15},
        {P::SuperStar, 14},
        {P::DaubsAway, 11},
        {P::BlobDaub, 10},
        {P::TimeWarp, 12},
        {P::DoubleXP, 3},
        {P::DoubleCoins, 3},
        {P::Daub2, 6}}},
      {eRoom::CarnivalCapers,
       {{P::SingleDaub, 11},
        {P::CoinSquare, 15},
        {P::TreasureChests, 15},
        {P::SuperStar, 14},
        {P::DaubsAway, 11},
        {P::BlobDaub, 10},
        {P::TimeWarp, 12},
        {P::DoubleXP, 3},
        {P::DoubleCoins, 3},
        {P::Daub2, 6}}},
      {eRoom::LostTemple,
       {{P::SingleDaub, 15},
        {P::CoinSquare, 12},
        {P::TreasureChests, 12},
        {P::SuperStar, 13},
        {P::DaubsAway, 15},
        {P::BlobDaub, 11},
        {P::TimeWarp, 12},
        {P::DoubleXP, 2},
        {P::DoubleCoins, 2},
        {P::Daub2, 6}}},
      {eRoom::HighNoonShowdown,
       {{P::SingleDaub, 13},
        {P::CoinSquare, 13},
        {P::TreasureChests, 15},
        {P::SuperStar, 13},
        {P::DaubsAway, 11},
        {P::BlobDaub, 13},
        {P::TimeWarp, 13},
        {P::DoubleXP, 2},
        {P::DoubleCoins, 2},
        {P::Daub2, 5}}},
      {eRoom::TheAmazon,
       {{P::SingleDaub, 13},
        {P::CoinSquare, 13},
        {P::TreasureChests, 15},
        {P::SuperStar, 13},
        {P::DaubsAway, 11},
        {P::BlobDaub, 13},
        {P::TimeWarp, 13},
        {P::DoubleXP, 2},
        {P::DoubleCoins, 2},
        {P::Daub2, 5}}},
      {eRoom::SpaceCasinoB1,
       {{P::SingleDaub, 11},
        {P::CoinSquare, 11},
        {P::TreasureChests, 12},
        {P::SuperStar, 14},
        {P::DaubsAway, 10},
        {P::BlobDaub, 14},
        {P::TimeWarp, 14},
        {P::DoubleXP, 4},
        {P::DoubleCoins, 4},
        {P::Daub2, 6}}},
      {eRoom::KittehKatz,
       {{P::SingleDaub, 11},
        {P::CoinSquare, 15},
        {P::TreasureChests, 15},
        {P::SuperStar, 15},
        {P::DaubsAway, 11},
        {P::BlobDaub, 10},
        {P::TimeWarp, 14},
        {P::DoubleXP, 2},
        {P::DoubleCoins, 2},
        {P::Daub2, 5}}},
      {eRoom::FlybarCasino,
       {{P::SingleDaub, 14},
        {P::CoinSquare, 14},
        {P::TreasureChests, 12},
        {P::SuperStar, 13},
        {P::DaubsAway, 11},
        {P::BlobDaub, 13},
        {P::TimeWarp, 12},
        {P::DoubleXP, 3},
        {P::DoubleCoins, 3},
        {P::Daub2, 5}}},
      {eRoom::PacificaDeep,
       {{P::SingleDaub, 11},
        {P::CoinSquare, 11},
        {P::TreasureChests, 12},
        {P::SuperStar, 13},
        {P::DaubsAway, 15},
        {P::BlobDaub, 15},
        {P::TimeWarp, 12},
        {P::DoubleXP, 3},
        {P::DoubleCoins, 3},
        {P::Daub2, 5}}},
      {eRoom::JewelMine,
       {{P::SingleDaub, 11},
        {P::CoinSquare, 11},
        {P::TreasureChests, 12},
        {P::SuperStar, 13},
        {P::DaubsAway, 15},
        {P::BlobDaub, 15},
        {P::TimeWarp, 12},
        {P::DoubleXP, 3},
        {P::DoubleCoins, 3},
        {P::Daub2, 5}}},
  };
  return powerups;
}

// Has no randomness of its own: the same room and value give the same line, so the odds can be
// checked by passing chosen values. The line is returned as a copy, and the caller can change it
// without touching the table. An unlisted room gives nullopt, the same answer as a value beyond
// the table's sum.
std::optional<ChestRewardsManager::ChestItem> ChestRewardsManager::SelectAward(eRoom room,
                                                                               int32_t r) {
  for (const ChestAwards& entry : AwardsData()) {
    if (entry.Room == room) return SelectByRunningSum(entry.Awards, r);
  }
  return std::nullopt;
}

// The counterpart of SelectAward for the powerup tables, with the same two ways of returning
// nothing. The room is matched by value and not by position, so the entries may stand in any
// order.
std::optional<ChestRewardsManager::PowerupChestItem> ChestRewardsManager::SelectPowerup(eRoom room,
                                                                                        int32_t r) {
  for (const PowerupChestAwards& entry : PowerupsAwardsData()) {
    if (entry.Room == room) return SelectByRunningSum(entry.Powerups, r);
  }
  return std::nullopt;
}

// Each call uses up one random value, even for a room without a table, because the value is drawn
// before the room is looked up.
std::optional<ChestRewardsManager::ChestItem> ChestRewardsManager::GetRandomAward(eRoom room) {
  return SelectAward(room, DrawValue());
}

// Makes `count` independent draws, so the same line can come up more than once. Lines are merged
// by kind alone: draws of 10 coins, 1 credit and 40 coins come back as 50 coins and 1 credit, in
// the order in which each kind first appeared. The single amounts cannot be recovered from the
// result. A count of zero or less gives an empty list.
std::vector<ChestRewardsManager::ChestItemWithCount> ChestRewardsManager::GetRandomAwards(
    eRoom room, int32_t count) {
  std::vector<ChestItemWithCount> combined;
  for (int32_t i = 0; i < count; ++i) {
    const std::optional<ChestItem> award = GetRandomAward(room);
    // A draw without a line is skipped and not repeated, so the result can stand for fewer than
    // `count` draws.
    if (!award) continue;
    auto line =
        std::find_if(combined.begin(), combined.end(),
                     [&award](const ChestItemWithCount& l) { return l.Type == award->Type; });
    // PowerUp and ElitePowerUp are different kinds and therefore keep separate lines. The amounts
    // are added with saturation, since the sum grows with a count the caller chooses.
    if (line != combined.end()) {
      line->Count = SaturatingAdd(line->Count, award->Count);
    } else {
      combined.push_back({award->Type, award->Count});
    }
  }
  return combined;
}

// Draws its own value and does not reuse the one that chose the award, so which powerup comes up
// does not depend on the line that GetRandomAward picked.
std::optional<ChestRewardsManager::PowerupChestItem> ChestRewardsManager::GetRandomPowerup(
    eRoom room) {
  return SelectPowerup(room, DrawValue());
}

// Here `count` is the number of powerups wanted, so a chest line worth 3 powerups calls for a
// count of 3. The counts in the result add up to `count` when each draw finds a line, and to less
// otherwise. No line can exceed `count`, so the plain increment in AddPowerup cannot overflow.
std::vector<ChestRewardsManager::PowerupWithCount> ChestRewardsManager::GetRandomPowerups(
    eRoom room, int32_t count) {
  std::vector<PowerupWithCount> combined;
  for (int32_t i = 0; i < count; ++i) {
    const std::optional<PowerupChestItem> drawn = GetRandomPowerup(room);
    if (drawn) AddPowerup(combined, drawn->Powerup);
  }
  return combined;
}

// Draws with replacement from the player's unlocked elites: with two unlocked and a count of 5, at
// least one of them comes back with a count of 3 or more. The room is only passed along and has no
// effect on the odds.
std::vector<ChestRewardsManager::PowerupWithCount> ChestRewardsManager::GetRandomElitePowerups(
    eRoom room, int32_t count, const GameData::GameStats& stats) {
  std::vector<PowerupWithCount> combined;
  if (count <= 0) return combined;
  const std::vector<PowerupsManager::PowerupInfo> elites =
      PowerupsManager::GetUnlockedPowerups(ePowerupType::Elite, stats);
  // Without this test, a player with no unlocked elites would get a line for ePowerup::None with a
  // count of `count`, because that is what the single draw returns for an empty list.
  if (elites.empty()) return combined;
  for (int32_t i = 0; i < count; ++i) AddPowerup(combined, GetRandomElitePowerup(room, stats));
  return combined;
}

// Gives each unlocked elite the same chance, whatever the weights in the room tables. The unlocked
// list is fetched again on each call, so the draw follows the record as it stands at that moment.
ePowerup ChestRewardsManager::GetRandomElitePowerup(eRoom /*room*/,
                                                    const GameData::GameStats& stats) {
  const std::vector<PowerupsManager::PowerupInfo> elites =
      PowerupsManager::GetUnlockedPowerups(ePowerupType::Elite, stats);
  // None tells the caller that there was nothing to draw from, and it has to be tested before the
  // result is used as a powerup. Leaving early also keeps Range from being asked for a value in
  // the empty interval from 0 to 0.
  if (elites.empty()) return ePowerup::None;
  // The exclusive upper bound keeps the pick within the list: three elites give 0, 1 or 2.
  const int pick = engine::Random::Range(0, static_cast<int>(elites.size()));
  return elites[static_cast<std::size_t>(pick)].Powerup;
}

}  // namespace tb

/*
 * Works out blackout credits from three per-room tables, one for each kind of blackout. The public
 * getters differ only in the table they hand to Lookup, which finds the room's row and multiplies
 * its credits by the count. Nothing is paid into a record here; the caller receives the amount.
 */
#include "catalogue/BingoRewardManager.h"

#include "catalogue/Saturating.h"

namespace tb {
namespace {

// Takes the first row for the room, so a second row for the same room would have no effect. Three
// mega blackouts in PharaohsTomb give 3 * 20 = 60; a zero or negative count gives 0, so a bad
// count cannot take credits away.
int32_t Lookup(const std::vector<BingoRewardManager::BingoReward>& table, eRoom room,
               int32_t count) {
  for (const BingoRewardManager::BingoReward& row : table) {
    // No blackouts pay nothing; a count no round reaches pays the most there is.
    if (row.Room == room) return count > 0 ? SaturatingMul(count, row.Credits) : 0;
  }
  return 0;
}

}  // namespace

// Rooms 5 and 6 have no rows in any of the three tables.
const std::vector<BingoRewardManager::BingoReward>& BingoRewardManager::BlackoutRewards() {
  static const std::vector<BingoReward> rows = {
      {eRoom::SunnyDay, 1},      {eRoom::AvalanceClub, 1},      {eRoom::PharaohsTomb, 2},
      {eRoom::Olympus, 2},       {eRoom::KnightsOfTheRound, 2}, {eRoom::CarnivalCapers, 3},
      {eRoom::LostTemple, 3},    {eRoom::HighNoonShowdown, 3},  {eRoom::TheAmazon, 4},
      {eRoom::SpaceCasinoB1, 4}, {eRoom::KittehKatz, 4},        {eRoom::FlybarCasino, 5},
      {eRoom::PacificaDeep, 5},  {eRoom::JewelMine, 5},
  };
  return rows;
}

const std::vector<BingoRewardManager::BingoReward>& BingoRewardManager::MegaBlackoutRewards() {
  static const std::vector<BingoReward> rows = {
      {eRoom::SunnyDay, 10},      {eRoom::AvalanceClub, 10},      {eRoom::PharaohsTomb, 20},
      {eRoom::Olympus, 20},       {eRoom::KnightsOfTheRound, 20}, {eRoom::CarnivalCapers, 30},
      {eRoom::LostTemple, 30},    {eRoom::HighNoonShowdown, 30},  {eRoom::TheAmazon, 40},
      {eRoom::SpaceCasinoB1, 40}, {eRoom::KittehKatz, 40},        {eRoom::FlybarCasino, 50},
      {eRoom::PacificaDeep, 50},  {eRoom::JewelMine, 50},
  };
  return rows;
}

// Each figure is twice the mega table's and twenty times the plain table's. The three are separate
// literals, so a change to one does not carry over to the others.
const std::vector<BingoRewardManager::BingoReward>& BingoRewardManager::UltraBlackoutRewards() {
  static const std::vector<BingoReward> rows = {
      {eRoom::SunnyDay, 20},      {eRoom::AvalanceClub, 20},      {eRoom::PharaohsTomb, 40},
      {eRoom::Olympus, 40},       {eRoom::KnightsOfTheRound, 40}, {eRoom::CarnivalCapers, 60},
      {eRoom::LostTemple, 60},    {eRoom::HighNoonShowdown, 60},  {eRoom::TheAmazon, 80},
      {eRoom::SpaceCasinoB1, 80}, {eRoom::KittehKatz, 80},        {eRoom::FlybarCasino, 100},
      {eRoom::PacificaDeep, 100}, {eRoom::JewelMine, 100},
  };
  return rows;
}

int32_t BingoRewardManager::GetBlackoutReward(eRoom room, int32_t count) {
  return Lookup(BlackoutRewards(), room, count);
}

int32_t BingoRewardManager::GetMegaBlackoutReward(eRoom room, int32_t count) {
  return Lookup(MegaBlackoutRewards(), room, count);
}

int32_t BingoRewardManager::GetUltraBlackoutReward(eRoom room, int32_t count) {
  return Lookup(UltraBlackoutRewards(), room, count);
}

}  // namespace tb

/*
 * Decides whether a player has met the condition of a given achievement. CheckAchievement turns
 * the enum value into an index, rejects it if it is out of range, and calls the predicate stored
 * at that position in the table. Each predicate is a single test on either the lifetime statistics
 * or the tally of one round, apart from two that return a constant. The predicates keep no state
 * and change nothing, so the same inputs give the same answer however often and in whatever order
 * they are called.
 */
#include "catalogue/AchievementChecks.h"

namespace tb {

// Returns a reference to a function-local static, so the table is built once, on the first call,
// and stays valid for the rest of the program. Callers share that one table and cannot alter it
// through the const reference.
const std::array<AchievementChecks::CheckMethod, 50>& AchievementChecks::AchievementCheckMethods() {
  // Position is the only link between a predicate and its achievement: CheckBingo sits at 0,
  // CheckWorkerBee at 9, CheckSunshineCollection at 34 and CheckSharpShooterCollection at 49.
  // Inserting, removing or swapping an entry without the same change in eAchievement would make
  // later values run the wrong test, and the compiler would not notice because the signatures are
  // identical. Too many entries fail to compile, but too few leave null pointers at the end of the
  // array.
  static const std::array<CheckMethod, 50> methods = {
      &AchievementChecks::CheckBingo,
      &AchievementChecks::CheckWindowShopper,
      &AchievementChecks::CheckBigSpender,
      &AchievementChecks::CheckFreeLoader,
      &AchievementChecks::CheckBlackout,
      &AchievementChecks::CheckBubbleBreaker,
      &AchievementChecks::CheckLocksmith,
      &AchievementChecks::CheckMasterLocksmith,
      &AchievementChecks::CheckLucrative,
      &AchievementChecks::CheckWorkerBee,
      &AchievementChecks::CheckBigWinner,
      &AchievementChecks::CheckDoubleTrouble,
      &AchievementChecks::CheckTripleTrouble,
      &AchievementChecks::CheckRoundofTen,
      &AchievementChecks::CheckBeano,
      &AchievementChecks::CheckRushChampion,
      &AchievementChecks::CheckBuffaloStyle,
      &AchievementChecks::CheckCardKiller,
      &AchievementChecks::CheckScavenger,
      &AchievementChecks::CheckTreasureHunter,
      &AchievementChecks::CheckPoncedeLeon,
      &AchievementChecks::CheckPotOGold,
      &AchievementChecks::CheckLuckyCharms,
      &AchievementChecks::CheckGoldDigger,
      &AchievementChecks::CheckSuperstar,
      &AchievementChecks::CheckSpeedDemon,
      &AchievementChecks::CheckMegaMaster,
      &AchievementChecks::CheckUltraViolet,
      &AchievementChecks::CheckStarPower,
      &AchievementChecks::CheckSuperStarPower,
      &AchievementChecks::CheckUltraStarPower,
      &AchievementChecks::CheckFriendFinder,
      &AchievementChecks::CheckOntheRise,
      &AchievementChecks::CheckSanta,
      &AchievementChecks::CheckSunshineCollection,
      &AchievementChecks::CheckWhiteThunderCollection,
      &AchievementChecks::CheckDesertCollection,
      &AchievementChecks::CheckDragonCollection,
      &AchievementChecks::CheckOrchidCollection,
      &AchievementChecks::CheckCrossbonesCollection,
      &AchievementChecks::CheckCarnieCollection,
      &AchievementChecks::CheckArtefactCollection,
      &AchievementChecks::CheckRainforestCollection,
      &AchievementChecks::CheckOrbitalCollection,
      &AchievementChecks::CheckCuteCollection,
      &AchievementChecks::CheckTopAceCollection,
      &AchievementChecks::CheckWetCollection,
      &AchievementChecks::CheckOpulentCollection,
      &AchievementChecks::CheckMythicCollection,
      &AchievementChecks::CheckSharpShooterCollection,
  };
  // Safe to hand out by reference because the array has static storage duration.
  return methods;
}

// Reports whether the condition holds for the data passed in, not whether the achievement has just
// been earned. No record of earlier awards is consulted here, so a lifetime condition such as 5
// bingos is still true at 6, 7 and beyond.
bool AchievementChecks::CheckAchievement(eAchievement achievement, const GameData::GameStats& stats,
                                         const RoundData& round) {
  const int32_t value = ToInt(achievement);
  // Both ends are tested while the value is still signed, since a negative number cast to size_t
  // would become a huge index. MaxAchievements itself is rejected too, being one past the last
  // usable value. The array's operator[] does no bounds check, so this line is the only guard, and
  // MaxAchievements must not exceed the table's 50 entries.
  if (value < 0 || value >= ToInt(eAchievement::MaxAchievements)) return false;
  // Looks up the function pointer and calls it with both arguments. For example, value 13 reaches
  // CheckRoundofTen, which reads the round and ignores the statistics.
  return AchievementCheckMethods()[static_cast<std::size_t>(value)](stats, round);
}

// Working five days in a row and passing a friend on the leaderboard are never detected, so
// WorkerBee and OntheRise are never awarded. Santa counts gifts that nothing in the game raises.

bool AchievementChecks::CheckBingo(const GameData::GameStats& stats, const RoundData& /*round*/) {
  // First step on the lifetime bingo counter, which CheckBeano, CheckRushChampion and
  // CheckBuffaloStyle read at 100, 500 and 1000. CheckBigWinner also uses 5, but on the bingos of
  // a single round.
  return stats.Bingos >= 5;
}

// Uses the same count as CheckBigSpender with a lower bar: 1 item is enough here and 20 are needed
// there, so statistics that pass that check pass this one as well.
bool AchievementChecks::CheckWindowShopper(const GameData::GameStats& stats,
                                           const RoundData& /*round*/) {
  return stats.GetUniqueOwnedCollectionItemsCount() >= 1;
}

bool AchievementChecks::CheckBigSpender(const GameData::GameStats& stats,
                                        const RoundData& /*round*/) {
  return stats.GetUniqueOwnedCollectionItemsCount() >= 20;
}

// Passes on a flag that must already be set in the round data; nothing is worked out here.
// CheckBubbleBreaker, CheckDoubleTrouble, CheckTripleTrouble and CheckSpeedDemon work the same
// way, so the round must be fully tallied before they are called.
bool AchievementChecks::CheckFreeLoader(const GameData::GameStats& /*stats*/,
                                        const RoundData& round) {
  return round.FreeLoader;
}

bool AchievementChecks::CheckBlackout(const GameData::GameStats& /*stats*/,
                                      const RoundData& round) {
  // Reads the blackouts of this round, not a lifetime total, so 3 in one round and 2 in the next
  // do not add up to a pass.
  return round.Blackouts >= 5;
}

bool AchievementChecks::CheckBubbleBreaker(const GameData::GameStats& /*stats*/,
                                           const RoundData& round) {
  return round.BubbleBreaker;
}

// One of five checks on the lifetime chest counter. In rising order they are CheckScavenger at 10,
// this one at 20, CheckTreasureHunter at 100, CheckMasterLocksmith at 250 and CheckPoncedeLeon at
// 500, which is not their order in the table.
bool AchievementChecks::CheckLocksmith(const GameData::GameStats& stats,
                                       const RoundData& /*round*/) {
  return stats.Chests >= 20;
}

bool AchievementChecks::CheckMasterLocksmith(const GameData::GameStats& stats,
                                             const RoundData& /*round*/) {
  return stats.Chests >= 250;
}

bool AchievementChecks::CheckLucrative(const GameData::GameStats& stats,
                                       const RoundData& /*round*/) {
  // The bound is inclusive, as in the other threshold checks: 99 fails and 100 passes.
  return stats.TotalCredits >= 100;
}

bool AchievementChecks::CheckWorkerBee(const GameData::GameStats& /*stats*/,
                                       const RoundData& /*round*/) {
  // The constant entry holds index 9 in the table. Dropping it would move CheckBigWinner from 10
  // to 9 and shift everything after it.
  return false;
}

bool AchievementChecks::CheckBigWinner(const GameData::GameStats& /*stats*/,
                                       const RoundData& round) {
  // Counts bingos within the round. CheckRoundofTen and CheckSuperstar raise the bar to 10 and 16,
  // so a round with 12 bingos satisfies this check and CheckRoundofTen but not CheckSuperstar.
  return round.Bingos >= 5;
}

bool AchievementChecks::CheckDoubleTrouble(const GameData::GameStats& /*stats*/,
                                           const RoundData& round) {
  return round.DoubleTrouble;
}

bool AchievementChecks::CheckTripleTrouble(const GameData::GameStats& /*stats*/,
                                           const RoundData& round) {
  return round.TripleTrouble;
}

bool AchievementChecks::CheckRoundofTen(const GameData::GameStats& /*stats*/,
                                        const RoundData& round) {
  return round.Bingos >= 10;
}

// Switches back to the lifetime counter, so bingos from many rounds can add up to the 100 needed.
bool AchievementChecks::CheckBeano(const GameData::GameStats& stats, const RoundData& /*round*/) {
  return stats.Bingos >= 100;
}

bool AchievementChecks::CheckRushChampion(const GameData::GameStats& stats,
                                          const RoundData& /*round*/) {
  return stats.Bingos >= 500;
}

bool AchievementChecks::CheckBuffaloStyle(const GameData::GameStats& stats,
                                          const RoundData& /*round*/) {
  return stats.Bingos >= 1000;
}

bool AchievementChecks::CheckCardKiller(const GameData::GameStats& stats,
                                        const RoundData& /*round*/) {
  return stats.TotalCards >= 500;
}

// Lowest of the chest thresholds, so it is met before CheckLocksmith even though its table index,
// 18, is higher than that one's 6.
bool AchievementChecks::CheckScavenger(const GameData::GameStats& stats,
                                       const RoundData& /*round*/) {
  return stats.Chests >= 10;
}

bool AchievementChecks::CheckTreasureHunter(const GameData::GameStats& stats,
                                            const RoundData& /*round*/) {
  return stats.Chests >= 100;
}

bool AchievementChecks::CheckPoncedeLeon(const GameData::GameStats& stats,
                                         const RoundData& /*round*/) {
  return stats.Chests >= 500;
}

// First of three steps on the lifetime CoinSquares counter, at 10, 100 and 500. A total of 120
// passes this check and CheckLuckyCharms but not CheckGoldDigger.
bool AchievementChecks::CheckPotOGold(const GameData::GameStats& stats,
                                      const RoundData& /*round*/) {
  return stats.CoinSquares >= 10;
}

bool AchievementChecks::CheckLuckyCharms(const GameData::GameStats& stats,
                                         const RoundData& /*round*/) {
  return stats.CoinSquares >= 100;
}

bool AchievementChecks::CheckGoldDigger(const GameData::GameStats& stats,
                                        const RoundData& /*round*/) {
  return stats.CoinSquares >= 500;
}

bool AchievementChecks::CheckSuperstar(const GameData::GameStats& /*stats*/,
                                       const RoundData& round) {
  return round.Bingos >= 16;
}

bool AchievementChecks::CheckSpeedDemon(const GameData::GameStats& /*stats*/,
                                        const RoundData& round) {
  return round.SpeedDemon;
}

bool AchievementChecks::CheckMegaMaster(const GameData::GameStats& /*stats*/,
                                        const RoundData& round) {
  return round.Blackouts >= 5;
}

// Reads the round's blackout count, so a round that reaches 10 also satisfies the checks that ask
// for 5.
bool AchievementChecks::CheckUltraViolet(const GameData::GameStats& /*stats*/,
                                         const RoundData& round) {
  return round.Blackouts >= 10;
}

// Lifetime star steps are 10, 100 and 500. One large gain can cross several at once: going from 8
// to 105 makes both this check and CheckSuperStarPower true.
bool AchievementChecks::CheckStarPower(const GameData::GameStats& stats,
                                       const RoundData& /*round*/) {
  return stats.Stars >= 10;
}

bool AchievementChecks::CheckSuperStarPower(const GameData::GameStats& stats,
                                            const RoundData& /*round*/) {
  return stats.Stars >= 100;
}

bool AchievementChecks::CheckUltraStarPower(const GameData::GameStats& stats,
                                            const RoundData& /*round*/) {
  return stats.Stars >= 500;
}

bool AchievementChecks::CheckFriendFinder(const GameData::GameStats& stats,
                                          const RoundData& /*round*/) {
  return stats.TotalInvites >= 5;
}

bool AchievementChecks::CheckOntheRise(const GameData::GameStats& /*stats*/,
                                       const RoundData& /*round*/) {
  // Keeps index 32 occupied so that CheckSanta stays at 33 and the room collections stay at 34 to
  // 49.
  return false;
}

bool AchievementChecks::CheckSanta(const GameData::GameStats& stats, const RoundData& /*round*/) {
  return stats.TotalCollectionGifts >= 5;
}

// First of sixteen checks that differ only in the room they ask about. The count must equal
// CollectionItemsPerRoom exactly, so one item short fails, and the test relies on the count never
// going above that constant.
bool AchievementChecks::CheckSunshineCollection(const GameData::GameStats& stats,
                                                const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::SunnyDay) == CollectionItemsPerRoom;
}

// The room is chosen by the enum constant, not by any likeness between names, so this pairing and
// the ones below must be kept by hand.
bool AchievementChecks::CheckWhiteThunderCollection(const GameData::GameStats& stats,
                                                    const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::AvalanceClub) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckDesertCollection(const GameData::GameStats& stats,
                                              const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::PharaohsTomb) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckDragonCollection(const GameData::GameStats& stats,
                                              const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::KnightsOfTheRound) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckOrchidCollection(const GameData::GameStats& stats,
                                              const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::WaterGarden) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckCrossbonesCollection(const GameData::GameStats& stats,
                                                  const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::BuccaneersBay) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckCarnieCollection(const GameData::GameStats& stats,
                                              const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::CarnivalCapers) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckArtefactCollection(const GameData::GameStats& stats,
                                                const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::LostTemple) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckRainforestCollection(const GameData::GameStats& stats,
                                                  const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::TheAmazon) == CollectionItemsPerRoom;
}

// Tied to SpaceCasinoB1 alone; items counted for another room do not help.
bool AchievementChecks::CheckOrbitalCollection(const GameData::GameStats& stats,
                                               const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::SpaceCasinoB1) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckCuteCollection(const GameData::GameStats& stats,
                                            const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::KittehKatz) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckTopAceCollection(const GameData::GameStats& stats,
                                              const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::FlybarCasino) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckWetCollection(const GameData::GameStats& stats,
                                           const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::PacificaDeep) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckOpulentCollection(const GameData::GameStats& stats,
                                               const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::JewelMine) == CollectionItemsPerRoom;
}

bool AchievementChecks::CheckMythicCollection(const GameData::GameStats& stats,
                                              const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::Olympus) == CollectionItemsPerRoom;
}

// Last entry of the table, index 49, and so the highest value CheckAchievement can dispatch.
bool AchievementChecks::CheckSharpShooterCollection(const GameData::GameStats& stats,
                                                    const RoundData& /*round*/) {
  return stats.CountOwnedPowerupsForRoom(eRoom::HighNoonShowdown) == CollectionItemsPerRoom;
}
}  // namespace tb

/*
 * Declares a stateless set of achievement tests that share one signature, so that they can be
 * stored as plain function pointers and picked by number. Callers normally go through
 * CheckAchievement, which checks the range before it uses the table; code that indexes the table
 * directly has to do that check itself. The caller supplies both the statistics and the round, and
 * they must be up to date before the call because the predicates only read them.
 */
#pragma once
// AchievementChecks: one predicate per achievement over the player's lifetime statistics and the
// tally of the round being settled, in a table indexed by eAchievement. The thresholds are the
// game's; some differ from what the player-facing descriptions say.

#include <array>
#include <cstdint>

#include "catalogue/Enums.h"
#include "catalogue/GameData.h"
#include "catalogue/RoundData.h"

namespace tb {

// All members are static, so no instance is needed, and the function pointers are ordinary ones
// rather than pointers to members. A new achievement needs a declaration here, a definition, an
// entry at the matching table position, and a larger array size in both the declaration and the
// definition of AchievementCheckMethods.
class AchievementChecks {
 public:
  using CheckMethod = bool (*)(const GameData::GameStats& stats, const RoundData& round);

  // Entry k is the predicate of achievement value k.
  static const std::array<CheckMethod, 50>& AchievementCheckMethods();

  // The predicate's result; false for a value outside 0..49.
  static bool CheckAchievement(eAchievement achievement, const GameData::GameStats& stats,
                               const RoundData& round);

  // Every predicate takes both arguments, even though none reads more than one of them, because
  // the table needs a single type. The definitions leave the unused parameter unnamed.
  static bool CheckBingo(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckWindowShopper(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckBigSpender(const GameData::GameStats& stats, const RoundData& round);
  // Depends on the round alone, so the answer belongs to that round and may be false again for the
  // next one.
  static bool CheckFreeLoader(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckBlackout(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckBubbleBreaker(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckLocksmith(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckMasterLocksmith(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckLucrative(const GameData::GameStats& stats, const RoundData& round);
  // Ignores both arguments and returns a constant; it is declared so that the table has an entry
  // for its value.
  static bool CheckWorkerBee(const GameData::GameStats& stats, const RoundData& round);
  // Tests the bingos of one round, unlike CheckBingo, which tests the lifetime count against the
  // same number, 5.
  static bool CheckBigWinner(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckDoubleTrouble(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckTripleTrouble(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckRoundofTen(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckBeano(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckRushChampion(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckBuffaloStyle(const GameData::GameStats& stats, const RoundData& round);
  // Needs a lifetime total of at least 500 cards; the round is not consulted.
  static bool CheckCardKiller(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckScavenger(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckTreasureHunter(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckPoncedeLeon(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckPotOGold(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckLuckyCharms(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckGoldDigger(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckSuperstar(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckSpeedDemon(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckMegaMaster(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckUltraViolet(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckStarPower(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckSuperStarPower(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckUltraStarPower(const GameData::GameStats& stats, const RoundData& round);
  // Needs at least 5 in the lifetime TotalInvites counter.
  static bool CheckFriendFinder(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckOntheRise(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckSanta(const GameData::GameStats& stats, const RoundData& round);
  // From here to the end, each predicate compares the number of powerups owned for one fixed room
  // with CollectionItemsPerRoom. They depend on lifetime statistics only, so the result does not
  // change with the round passed in.
  static bool CheckSunshineCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckWhiteThunderCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckDesertCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckDragonCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckOrchidCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckCrossbonesCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckCarnieCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckArtefactCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckRainforestCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckOrbitalCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckCuteCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckTopAceCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckWetCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckOpulentCollection(const GameData::GameStats& stats, const RoundData& round);
  static bool CheckMythicCollection(const GameData::GameStats& stats, const RoundData& round);
  // A predicate added after this one takes index 50, which is reachable only once the array size
  // and MaxAchievements have both grown.
  static bool CheckSharpShooterCollection(const GameData::GameStats& stats, const RoundData& round);
};

}  // namespace tb

/*
 * Maps achievement values to a fixed table of rows and turns an earned row into a payment on the
 * player's record. TryAward is the gate: it looks up the row, asks the record whether the
 * achievement is already awarded, asks AchievementChecks whether it is earned, records it, and
 * only then lets PayReward change the balances. AwardCompletedCollectionSets runs the same gate
 * over the collection-set range for use outside a round. The class holds no state of its own
 * beyond the constant table; what persists between calls lives in the GameStats the caller passes
 * in.
 */
#include "catalogue/AchievementsManager.h"

#include "catalogue/AchievementChecks.h"
#include "catalogue/PowerupsManager.h"
#include "catalogue/Saturating.h"

namespace tb {

// The table is built on the first call and lives until the program ends, so pointers into it stay
// valid. Rows are found by position alone: the first row answers to value 0 and the last to value
// 49. Inserting, removing or swapping a row without the same change in eAchievement would give the
// later achievements a neighbour's text and reward. A missing row would still compile, since
// std::array fills the rest with default rows that have empty names and pay 0.
const std::array<AchievementsManager::Achievement, 50>& AchievementsManager::Achievements() {
  using R = eRewardType;
  // Name, description, goal, reward count, reward kind.
  static const std::array<Achievement, 50> achievements = {{
      {"Bingo!", "Earned by winning 5 Bingos", 5, 50, R::Coins},  // Bingo
      {"Window Shopper", "Earned by acquiring a Collection Item for the first time", 1, 25,
       R::Coins},  // WindowShopper
      {"Big Spender", "Earned by acquiring 20 Collection Items", 20, 100, R::Coins},  // BigSpender
      {"Free Loader", "Earned by winning a Bingo using the card's free space", 1, 25,
       R::Coins},                                                                 // FreeLoader
      {"Blackout", "Earned by winning five Blackout Bingos", 5, 10, R::Credits},  // Blackout
      {"Bubble Breaker", "Earned by winning a Bingo within the first 4 balls drawn", 1, 3,
       R::Credits},                                                             // BubbleBreaker
      {"Locksmith", "Earned by opening 20 Treasure Chests", 20, 50, R::Coins},  // Locksmith
      {"Master Locksmith", "Earned by opening 250 Treasure Chests", 250, 5,
       R::PowerUp},  // MasterLocksmith
      {"Lucrative", "Earned by owning 100 Coins and Credits", 100, 5, R::PowerUp},  // Lucrative
      {"Worker Bee", "Earned by playing Tollivar Bingo 5 days in a row", 5, 5,
       R::PowerUp},  // WorkerBee
      {"Big Winner", "Earned by winning 5 Bingos in a single round", 5, 3,
       R::PowerUp},  // BigWinner
      {"Double Trouble", "Earned by winning 5 Double Bingos, two bingos on one card", 5, 25,
       R::Coins},  // DoubleTrouble
      {"Triple Trouble", "Earned by winning 5 Triple Bingos, three bingos on one card", 5, 50,
       R::Coins},  // TripleTrouble
      {"Round of Ten", "Earned by winning 10 or more Bingos in a single round across all cards", 10,
       5, R::Credits},                                                           // RoundofTen
      {"Beano", "Earned by winning 100 Bingos", 100, 5, R::Credits},             // Beano
      {"Rush Champion", "Earned by winning 500 Bingos", 500, 10, R::Credits},    // RushChampion
      {"Buffalo Style", "Earned by winning 1000 Bingo", 1000, 25, R::Credits},   // BuffaloStyle
      {"Card Killer", "Earned by buying 500 Bingo Cards", 500, 10, R::Credits},  // CardKiller
      {"Scavenger", "Earned by daubing 10 Treasure Chest Squares", 10, 25, R::Coins},  // Scavenger
      {"Treasure Hunter", "Earned by daubing 100 Treasure Chest Squares", 100, 50,
       R::Coins},  // TreasureHunter
      {"Ponce de Leon", "Earned by daubing 500 Treasure Chest Squares", 500, 100,
       R::Coins},                                                                     // PoncedeLeon
      {"Pot O Gold", "Earned by daubing 10 Coin Squares", 10, 200, R::Coins},         // PotOGold
      {"Lucky Charms", "Earned by daubing 100 Coin Squares", 100, 50, R::Coins},      // LuckyCharms
      {"Gold Digger", "Earned by daubing 500 Coin Squares", 500, 100, R::Coins},      // GoldDigger
      {"Superstar", "Earned by winning 16 bingos in one round", 16, 30, R::Credits},  // Superstar
      {"Speed Demon", "Earned by winning 4 bingos in one round in less than 15 balls", 4, 10,
       R::Credits},                                                              // SpeedDemon
      {"Mega Master", "Get 5 Blackouts in a round", 5, 5, R::ElitePowerUp},      // MegaMaster
      {"Ultra Violet", "Get 10 Blackouts in a round", 10, 10, R::ElitePowerUp},  // UltraViolet
      {"Star Power", "Collect 10 Stars", 10, 5, R::ElitePowerUp},                // StarPower
      {"Super Star Power", "Collect 100 Stars", 100, 10, R::ElitePowerUp},       // SuperStarPower
      {"Ultra Star Power", "Collect 1000 Stars", 1000, 15, R::ElitePowerUp},     // UltraStarPower
      {"Friend Finder", "Get 5 Friends to play", 5, 25, R::ElitePowerUp},        // FriendFinder
      {"On the Rise", "Pass a friend on the leaderboard", 1, 25, R::ElitePowerUp},  // OntheRise
      {"Santa", "Gift 5 collection items to friends", 5, 25, R::ElitePowerUp},      // Santa
      {"Sunshine Collection", "Earned by completing Sunshine Collection", 10, 50,
       R::Credits},  // SunshineCollection
      {"White Thunder Collection", "Earned by completing White Thunder Collection", 10, 75,
       R::Credits},  // WhiteThunderCollection
      {"Desert Collection", "Earned by completing Desert Collection", 10, 100,
       R::Credits},  // DesertCollection
      {"Dragon Collection", "Earned by completing Dragon Collection", 10, 125,
       R::Credits},  // DragonCollection
      {"Orchid Collection", "Earned by completing Orchid Collection", 10, 150,
       R::Credits},  // OrchidCollection
      {"Crossbones Collection", "Earned by completing Crossbones Collection", 10, 170,
       R::Credits},  // CrossbonesCollection
      {"Carnie Collection", "Earned by completing Carnie Collection", 10, 150,
       R::Credits},  // CarnieCollection
      {"Artefact Collection", "Earned by completing Artefact Collection", 10, 200,
       R::Credits},  // ArtefactCollection
      {"Rainforest Collection", "Earned by completing Rainforest Collection", 10, 250,
       R::Credits},  // RainforestCollection
      {"Orbital Collection", "Earned by completing Orbital Collection", 10, 300,
       R::Credits},  // OrbitalCollection
      {"Cute Collection", "Earned by completing Cute Collection", 10, 350,
       R::Credits},  // CuteCollection
      {"Top Ace Collection", "Earned by completing Top Ace Collection", 10, 250,
       R::Credits},  // TopAceCollection
      {"Wet Collection", "Earned by completing Wet Collection", 10, 300,
       R::Credits},  // WetCollection
      {"Opulent Collection", "Earned by completing Opulent Collection", 10, 350,
       R::Credits},  // OpulentCollection
      {"Mythic Collection", "Earned by completing Mythic Collection", 10, 120,
       R::Credits},  // MythicCollection
      {"Sharp Shooter Collection", "Earned by completing Sharp Shooter Collection", 10, 225,
       R::Credits},  // SharpShooterCollection
  }};
  return achievements;
}

const AchievementsManager::Achievement* AchievementsManager::GetAchievement(
    eAchievement achievement) {
  const int32_t value = ToInt(achievement);
  // The limit is the enum's end marker and not the array's size, so MaxAchievements and the 50 in
  // the array type have to change together. The negative test must come before the cast to size_t,
  // which would turn -1 into a huge index.
  if (value < 0 || value >= ToInt(eAchievement::MaxAchievements)) return nullptr;
  return &Achievements()[static_cast<std::size_t>(value)];
}

// Pays each time it is called, without asking whether the achievement is recorded, so the
// once-only rule rests on TryAward. An unknown achievement leaves the record untouched.
void AchievementsManager::PayReward(eAchievement achievement, GameData::GameStats& stats) {
  const Achievement* row = GetAchievement(achievement);
  if (row == nullptr) return;
  switch (row->Reward) {
    case eRewardType::Credits:
      stats.Credits = SaturatingAdd(stats.Credits, row->RewardCount);
      // Credits count towards both the balance and the running total. Blackout's 10 credits, for
      // example, raise Credits and TotalCredits by 10 each, while coins have only a balance to
      // raise here.
      stats.TotalCredits = SaturatingAdd(stats.TotalCredits, row->RewardCount);
      break;
    case eRewardType::Coins:
      stats.Coins = SaturatingAdd(stats.Coins, row->RewardCount);
      break;
    case eRewardType::PowerUp:
      PowerupsManager::AwardPowerups(ePowerupType::Basic, row->RewardCount, stats);
      break;
    case eRewardType::ElitePowerUp:
      PowerupsManager::AwardPowerups(ePowerupType::Elite, row->RewardCount, stats);
      break;
    // No row in the table uses this kind. A row that did would be recorded by TryAward and pay
    // nothing.
    case eRewardType::CollectionItem:
      break;
  }
}

// The tests run in a fixed order: a valid row, not awarded yet, then the check itself, so an
// achievement already held never reaches CheckAchievement. A false result means nothing was paid,
// but it does not say which test failed.
bool AchievementsManager::TryAward(eAchievement achievement, GameData::GameStats& stats,
                                   const RoundData& round) {
  if (GetAchievement(achievement) == nullptr) return false;
  if (stats.IsAchievementAwarded(achievement)) return false;
  if (!AchievementChecks::CheckAchievement(achievement, stats, round)) return false;
  // Recording comes before paying, and a refusal here stops the payment. That ties each reward to
  // a successful record, so a repeated call finds the achievement awarded and pays nothing more.
  if (!stats.AwardAchievement(achievement)) return false;
  PayReward(achievement, stats);
  return true;
}

// Several sets can be paid in one call. If the Sunshine and Desert sets are both complete and
// unawarded, the record gains 50 + 100 = 150 credits and both values are returned in that order.
// The result is empty when nothing new was completed.
std::vector<eAchievement> AchievementsManager::AwardCompletedCollectionSets(
    GameData::GameStats& stats) {
  // Their checks read only the record, so no round is needed.
  const RoundData noRound;
  std::vector<eAchievement> awarded;
  // Relies on the set achievements being one unbroken run in the enum, rows 34 to 49 of the table.
  // A new set has to go inside that run, or the end of the loop has to move, for it to be seen
  // here.
  for (int a = ToInt(eAchievement::SunshineCollection);
       a <= ToInt(eAchievement::SharpShooterCollection); ++a) {
    const auto achievement = static_cast<eAchievement>(a);
    if (TryAward(achievement, stats, noRound)) awarded.push_back(achievement);
  }
  return awarded;
}

}  // namespace tb

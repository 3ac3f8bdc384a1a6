#pragma once
// RoundSettlement: what a finished round earns, worked out over the player record and the round
// tally, one award at a time. The "RoundOver" scene's controller drives it: it asks for the next
// award, saves when the award changed the record, shows the award's dialog and waits for it to
// close before asking again. Nothing here knows a scene, so the whole pipeline runs in tests.
//
// The order is fixed: record additions (Begin) -> chest rewards (collection items, credits,
// coins, powerups, elite powerups) -> shadow card item or second-chance offer -> its set -> bonus
// round item -> its set -> level up (at most one) -> credit bonus -> achievements in enumeration
// order -> blackouts -> mega blackouts -> ultra blackouts -> finish.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ChestRewardsManager.h"
#include "catalogue/Enums.h"
#include "catalogue/GameData.h"
#include "catalogue/RoundData.h"

namespace tb {

// One row of the results table: the count and its points, as shown.
struct ResultRow {
  std::string Count;
  std::string Points;
};

// The results table of a round; the total is shown only and stored nowhere.
struct ResultsTable {
  static constexpr int32_t PreHintDaubPoints = 25;
  static constexpr int32_t DaubPoints = 5;
  static constexpr int32_t BingoPoints = 100;
  static constexpr int32_t ChestPoints = 50;
  static constexpr int32_t BlackoutPoints = 1000;
  static constexpr int32_t StarPoints = 500;
  static constexpr int32_t MegaPoints = 5000;
  static constexpr int32_t UltraPoints = 10000;

  ResultRow PreHintDaubs, Daubs, Bingos, Chests, Blackouts, Stars, Coins, MegasUltras;
  int64_t TotalScore = 0;

  static ResultsTable Compute(const RoundData& round);
};

// One reward as its dialog announces it.
struct RewardAnnouncement {
  enum class Kind {
    ChestCollectionItem,  // item
    ChestCredits,         // amount, chests
    ChestCoins,           // amount, chests
    ChestPowerups,        // powerup, amount
    CollectionItem,       // item (shadow card or bonus round)
    SecondChance,         // item, amount = price; the player's answer comes back
    SetComplete,          // setName
    LevelUp,              // amount = the new level
    CreditBonus,          // amount = the current credit bonus
    Achievement,          // achievement
    Blackouts,            // count, amount = credits
    MegaBlackouts,        // count, amount = credits
    UltraBlackouts,       // count, amount = credits
  };
  Kind kind = Kind::ChestCredits;
  int32_t amount = 0;
  int32_t count = 0;
  int32_t chests = 0;
  ePowerup powerup = ePowerup::None;
  eCollectionItem item = eCollectionItem::MaxCollectionItems;
  eAchievement achievement = eAchievement::MaxAchievements;
  std::string setName;
  // The award changed the player record (so it is saved before the dialog shows it).
  bool changedRecord = false;
};

// The dialog class that shows an announcement ("ChestDialog", "LevelUpDialog", ...).
const char* DialogName(RewardAnnouncement::Kind kind);

class RoundSettlement {
 public:
  RoundSettlement(GameData::GameStats& stats, const RoundData& round, eRoom room);

  // Adds the round to the record: coins (doubled by Double Coins) to Coins and TotalCoins, coin
  // squares, chests, experience (doubled by Double XP), stars, bingos and the three blackout
  // counts. Call once, before the first Next().
  void Begin();

  // Applies the next award to the record and returns it; nothing when the pipeline is done (the
  // caller then saves with upload and returns to the main menu).
  std::optional<RewardAnnouncement> Next();

  // The player's answer to a second-chance offer: a bought item waits for the next shadow card.
  // The purchase itself (credits, save) is the offer's own (see Purchase).
  void SecondChanceAnswered(bool purchased);

  // The second-chance price of an item: five cards of its room.
  static int32_t SecondChancePrice(eCollectionItem item);
  // Buys the offered item: takes the price from the credits and sets the item for the next
  // shadow card in one change, so a save right after holds both or neither. False (nothing
  // changed) when the credits do not cover the price or the value is no item.
  static bool Purchase(GameData::GameStats& stats, eCollectionItem item);

  // True when the last Next() raised the level (the level-up sound plays; at the top level there
  // is no dialog, but the sound still plays).
  bool LevelledUp() const { return levelledUp_; }
  bool Done() const { return step_ == Step::Done; }

 private:
  enum class Step {
    Chests,
    CollectionItem,
    CollectionItemSetGotoBonusCompleted,
    BonusCollectionItem,
    CollectionItemSetCompleted,
    LevelUp,
    CreditBonusIncrease,
    Achievements,
    Blackouts,
    MegaBlackouts,
    UltraBlackouts,
    Done,
  };

  // The steps by the names the game's settlement has always used; each returns its award or
  // nothing when it has none and moves step_ on.
  std::optional<RewardAnnouncement> AwardChests();
  std::optional<RewardAnnouncement> AwardCollectionItem();
  std::optional<RewardAnnouncement> AwardCollectionItemSetGotoBonusCompleted();
  std::optional<RewardAnnouncement> AwardBonusCollectionItem();
  std::optional<RewardAnnouncement> AwardCollectionItemSetCompleted();
  std::optional<RewardAnnouncement> AwardLevelUp();
  std::optional<RewardAnnouncement> AwardCreditBonusIncrease();
  std::optional<RewardAnnouncement> AwardAchievements();
  std::optional<RewardAnnouncement> AwardBlackouts();
  std::optional<RewardAnnouncement> AwardMegaBlackouts();
  std::optional<RewardAnnouncement> AwardUltraBlackouts();

  // Adds an item found on a shadow card; pays its set when it completes it.
  RewardAnnouncement FoundItem(eCollectionItem item, Step next, Step nextWhenSetDone);
  void AddCredits(int32_t credits);

  GameData::GameStats& stats_;
  const RoundData& round_;
  eRoom room_;
  Step step_ = Step::Chests;
  bool levelledUp_ = false;

  // The chests' contents, paid kind by kind.
  enum class ChestPhase { Draw, Items, Credits, Coins, Powerups, ElitePowerups };
  ChestPhase chestPhase_ = ChestPhase::Draw;
  std::vector<ChestRewardsManager::ChestItemWithCount> chestAwards_;
  int32_t chestItemsLeft_ = 0;
  std::vector<ChestRewardsManager::PowerupWithCount> chestPowerups_;
  size_t chestPowerupIndex_ = 0;
  bool chestPowerupsDrawn_ = false;
  // A chest item that completed its set: the set dialog follows its chest dialog.
  std::optional<eRoom> chestSetCompleted_;

  eCollectionItem setCompletedBy_ = eCollectionItem::MaxCollectionItems;
  int achievementIndex_ = 0;
  bool secondChanceOffered_ = false;
};

}  // namespace tb

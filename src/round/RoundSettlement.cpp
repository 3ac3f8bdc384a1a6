/*
 * Turns a finished round into changes to the player record and a sequence of announcements. Begin
 * adds the plain totals, then each call to Next runs the current step, which applies its award
 * first and returns the announcement for it afterwards. The steps choose their own successor
 * through step_, so a completed set or a raised credit bonus inserts an extra step. Progress
 * inside the chest and achievement steps is kept in members, because these steps return once per
 * award and are entered again. The caller asks until nothing is returned, and passes on the
 * second-chance answer in between.
 */
#include "round/RoundSettlement.h"

#include <limits>

#include "catalogue/AchievementChecks.h"
#include "catalogue/AchievementsManager.h"
#include "catalogue/BingoRewardManager.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/CurrencyManager.h"
#include "catalogue/LevelManager.h"
#include "catalogue/PowerupsManager.h"
#include "catalogue/RoomsManager.h"
#include "engine/Log.h"

namespace tb {

using engine::Log;
using Kind = RewardAnnouncement::Kind;

namespace {

// A record counter never wraps: a long-lived record stops at the largest value.
void Add(int32_t& field, int64_t amount) {
  // Summed in 64 bits so that the overflow can be seen before it is cut off: 2147483600 plus 100
  // is stored as 2147483647. Negative amounts are allowed and stop at the smallest value in the
  // same way.
  const int64_t sum = static_cast<int64_t>(field) + amount;
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  field = static_cast<int32_t>(sum > kMax ? kMax : (sum < kMin ? kMin : sum));
}

// Guards against values that name no item, including MaxCollectionItems itself, which is the end
// of the range and not part of it.
bool IsItem(eCollectionItem item) {
  return ToInt(item) >= 0 && ToInt(item) < ToInt(eCollectionItem::MaxCollectionItems);
}

std::string Str(int64_t v) { return std::to_string(v); }

}  // namespace

// Pure calculation on the round: it neither reads nor changes the player record. Points are worked
// out in 64 bits so that large counts do not overflow when multiplied.
ResultsTable ResultsTable::Compute(const RoundData& r) {
  ResultsTable t;
  const int64_t coins = static_cast<int64_t>(r.Coins) * (r.DoubleCoinsActive ? 2 : 1);
  // Writes a row and adds its points to the total in one go, so a row made here cannot be left out
  // of the total.
  auto row = [&t](ResultRow& out, int32_t count, int64_t points) {
    out = {Str(count), Str(points)};
    t.TotalScore += points;
  };
  row(t.PreHintDaubs, r.PreHintDaubs, int64_t{r.PreHintDaubs} * PreHintDaubPoints);
  row(t.Daubs, r.Daubs, int64_t{r.Daubs} * DaubPoints);
  row(t.Bingos, r.Bingos, int64_t{r.Bingos} * BingoPoints);
  row(t.Chests, r.Chests, int64_t{r.Chests} * ChestPoints);
  row(t.Blackouts, r.Blackouts, int64_t{r.Blackouts} * BlackoutPoints);
  row(t.Stars, r.Stars, int64_t{r.Stars} * StarPoints);
  // The count stays as collected and only the points are doubled: 30 coins with Double Coins
  // active show as 30 and 60.
  row(t.Coins, r.Coins, coins);
  const int64_t mega = int64_t{r.MegaBlackouts} * MegaPoints;
  const int64_t ultra = int64_t{r.UltraBlackouts} * UltraPoints;
  // Two figures share this row, so it bypasses the helper and its points are added to the total by
  // hand. Two megas and one ultra give the count "2/1".
  t.MegasUltras = {Str(r.MegaBlackouts) + "/" + Str(r.UltraBlackouts),
                   Str(mega) + "/" + Str(ultra)};
  t.TotalScore += mega + ultra;
  return t;
}

const char* DialogName(Kind kind) {
  switch (kind) {
    case Kind::ChestCollectionItem:
    case Kind::ChestCredits:
    case Kind::ChestCoins:
    case Kind::ChestPowerups:
      return "ChestDialog";
    case Kind::CollectionItem:
      return "CollectionItemFoundDialog";
    case Kind::SecondChance:
      return "SecondChanceDialog";
    case Kind::SetComplete:
      return "CollectionItemSetCompleteDialog";
    case Kind::LevelUp:
      return "LevelUpDialog";
    case Kind::CreditBonus:
      return "CreditBonusIncreasedDialog";
    case Kind::Achievement:
      return "AchievementDialog";
    case Kind::Blackouts:
      return "BlackoutsDialog";
    case Kind::MegaBlackouts:
      return "MegaBlackoutsDialog";
    case Kind::UltraBlackouts:
      return "UltraBlackoutsDialog";
  }
  return "";
}

RoundSettlement::RoundSettlement(GameData::GameStats& stats, const RoundData& round, eRoom room)
    : stats_(stats), round_(round), room_(room) {}

// To be called once, before the first Next: the level and achievement steps judge the record with
// this round already in it, and a second call would count the round twice. Nothing is announced
// for these additions.
void RoundSettlement::Begin() {
  const int64_t coins = static_cast<int64_t>(round_.Coins) * (round_.DoubleCoinsActive ? 2 : 1);
  Add(stats_.Coins, coins);
  Add(stats_.TotalCoins, coins);
  Add(stats_.CoinSquares, round_.CoinSquares);
  Add(stats_.Chests, round_.Chests);
  Add(stats_.XP, static_cast<int64_t>(round_.XP) * (round_.DoubleXPActive ? 2 : 1));
  Add(stats_.Stars, round_.Stars);
  Add(stats_.Bingos, round_.Bingos);
  Add(stats_.Blackouts, round_.Blackouts);
  Add(stats_.MegaBlackouts, round_.MegaBlackouts);
  Add(stats_.UltraBlackouts, round_.UltraBlackouts);
}

// A step with nothing to show returns empty and the loop goes straight on to the next. For that, a
// step must have moved step_ before it returns empty, or the loop would never end.
std::optional<RewardAnnouncement> RoundSettlement::Next() {
  // Cleared on each call, so the flag speaks only for the steps run by this one. At the top level
  // it can come back set together with a later step's announcement, or with none.
  levelledUp_ = false;
  while (step_ != Step::Done) {
    std::optional<RewardAnnouncement> a;
    switch (step_) {
      case Step::Chests:
        a = AwardChests();
        break;
      case Step::CollectionItem:
        a = AwardCollectionItem();
        break;
      case Step::CollectionItemSetGotoBonusCompleted:
        a = AwardCollectionItemSetGotoBonusCompleted();
        break;
      case Step::BonusCollectionItem:
        a = AwardBonusCollectionItem();
        break;
      case Step::CollectionItemSetCompleted:
        a = AwardCollectionItemSetCompleted();
        break;
      case Step::LevelUp:
        a = AwardLevelUp();
        break;
      case Step::CreditBonusIncrease:
        a = AwardCreditBonusIncrease();
        break;
      case Step::Achievements:
        a = AwardAchievements();
        break;
      case Step::Blackouts:
        a = AwardBlackouts();
        break;
      case Step::MegaBlackouts:
        a = AwardMegaBlackouts();
        break;
      case Step::UltraBlackouts:
        a = AwardUltraBlackouts();
        break;
      case Step::Done:
        break;
    }
    if (a) return a;
  }
  return std::nullopt;
}

// Credits go into both the balance and the running total; spending in Purchase lowers only the
// balance.
void RoundSettlement::AddCredits(int32_t credits) {
  Add(stats_.Credits, credits);
  Add(stats_.TotalCredits, credits);
}

// Gives out one chest award per call and is entered again until it returns empty. chestPhase_
// remembers the place: items, credits, coins, powerups, then elite powerups. A phase without an
// award falls through to the next within the same call.
std::optional<RewardAnnouncement> RoundSettlement::AwardChests() {
  // The awards are drawn once for all chests together and kept, since a new draw on each call
  // would change them halfway through.
  if (chestPhase_ == ChestPhase::Draw) {
    chestAwards_ = ChestRewardsManager::GetRandomAwards(room_, round_.Chests);
    for (const auto& line : chestAwards_) {
      Log::Info("Award from chest " + std::string(ToString(line.Type)) + " - " + Str(line.Count));
    }
    chestItemsLeft_ = 0;
    for (const auto& line : chestAwards_) {
      if (line.Type == eRewardType::CollectionItem) chestItemsLeft_ = line.Count;
    }
    chestPhase_ = ChestPhase::Items;
  }
  auto countOf = [this](eRewardType type) -> std::optional<int32_t> {
    for (const auto& line : chestAwards_) {
      if (line.Type == type) return line.Count;
    }
    return std::nullopt;
  };
  // Tested before the next item is drawn, so the set is announced directly after the item that
  // completed it, even if that was the last one.
  if (chestSetCompleted_) {
    // A chest item completed its set: its set reward was paid with the item.
    RewardAnnouncement a;
    a.kind = Kind::SetComplete;
    a.setName = CollectionItemsManager::GetCollectionItemSetName(*chestSetCompleted_);
    chestSetCompleted_.reset();
    Log::Info("Collection item set complete " + a.setName);
    return a;
  }
  if (chestPhase_ == ChestPhase::Items) {
    while (chestItemsLeft_ > 0) {
      // Counted down before the draw, so a draw that finds no item is used up as well and the loop
      // ends. With 3 left and no item on the first draw, the second is tried in the same call and
      // leaves 1.
      --chestItemsLeft_;
      const auto* info =
          CollectionItemsManager::GetRandomCollectionItem(room_, eItemAcquisitionMethod::Chest);
      if (!info) continue;
      RewardAnnouncement a;
      a.kind = Kind::ChestCollectionItem;
      a.item = info->Item;
      a.changedRecord = true;
      // Asked while the new item is not yet counted as owned; the increase has to stay below this
      // test.
      if (stats_.WillCompleteCollectionItemSet(info->Item)) {
        CollectionItemsManager::AwardCollectionItemSetReward(info->Room, stats_);
        chestSetCompleted_ = info->Room;
      }
      stats_.IncreaseOwnedCollectionItem(info->Item, 1);
      return a;
    }
    chestPhase_ = ChestPhase::Credits;
  }
  if (chestPhase_ == ChestPhase::Credits) {
    // The phase moves on first, so the credits cannot be paid again on the next call, whether or
    // not there were any.
    chestPhase_ = ChestPhase::Coins;
    if (auto credits = countOf(eRewardType::Credits)) {
      AddCredits(*credits);
      RewardAnnouncement a;
      a.kind = Kind::ChestCredits;
      a.amount = *credits;
      a.chests = round_.Chests;
      a.changedRecord = true;
      return a;
    }
  }
  if (chestPhase_ == ChestPhase::Coins) {
    chestPhase_ = ChestPhase::Powerups;
    if (auto coins = countOf(eRewardType::Coins)) {
      Add(stats_.Coins, *coins);
      Add(stats_.TotalCoins, *coins);
      RewardAnnouncement a;
      a.kind = Kind::ChestCoins;
      a.amount = *coins;
      a.chests = round_.Chests;
      a.changedRecord = true;
      return a;
    }
  }
  // Serves both powerup phases. The first call of a phase draws its list and later calls hand out
  // one line each; without an award of that type the list stays empty and the phase ends at once.
  auto nextPowerup = [this, &countOf](bool elite) -> std::optional<RewardAnnouncement> {
    if (!chestPowerupsDrawn_) {
      chestPowerupsDrawn_ = true;
      chestPowerupIndex_ = 0;
      chestPowerups_.clear();
      if (auto n = countOf(elite ? eRewardType::ElitePowerUp : eRewardType::PowerUp)) {
        chestPowerups_ = elite ? ChestRewardsManager::GetRandomElitePowerups(room_, *n, stats_)
                               : ChestRewardsManager::GetRandomPowerups(room_, *n);
      }
    }
    if (chestPowerupIndex_ >= chestPowerups_.size()) return std::nullopt;
    const auto& line = chestPowerups_[chestPowerupIndex_++];
    stats_.IncreaseOwnedPowerup(line.Powerup, line.Count);
    RewardAnnouncement a;
    a.kind = Kind::ChestPowerups;
    a.powerup = line.Powerup;
    a.amount = line.Count;
    a.changedRecord = true;
    return a;
  };
  if (chestPhase_ == ChestPhase::Powerups) {
    if (auto a = nextPowerup(false)) return a;
    chestPhase_ = ChestPhase::ElitePowerups;
    // Makes the elite phase draw its own list instead of continuing with the used-up one.
    chestPowerupsDrawn_ = false;
  }
  // Needs no phase test, being the last phase: control gets here only when the others are done.
  if (auto a = nextPowerup(true)) return a;
  step_ = Step::CollectionItem;
  return std::nullopt;
}

// Adds a found item and picks the following step: normally next, but nextWhenSetDone if the item
// completes its set. The set's reward is paid here, and setCompletedBy_ keeps the item so that the
// later step can name the set.
RewardAnnouncement RoundSettlement::FoundItem(eCollectionItem item, Step next,
                                              Step nextWhenSetDone) {
  step_ = next;
  if (stats_.WillCompleteCollectionItemSet(item)) {
    CollectionItemsManager::AwardCollectionItemSetReward(RoomOfItem(item), stats_);
    setCompletedBy_ = item;
    step_ = nextWhenSetDone;
  }
  const auto* info = CollectionItemsManager::GetCollectionItem(item);
  Log::Info("Collection item unlocked " + (info ? info->Name : std::string(ToString(item))));
  stats_.IncreaseOwnedCollectionItem(item, 1);
  RewardAnnouncement a;
  a.kind = Kind::CollectionItem;
  a.item = item;
  a.changedRecord = true;
  return a;
}

// Three outcomes: a won shadow card gives the item, a lost one offers it as a second chance, and a
// round without a valid item shows nothing. The offer changes no record; it only sets
// secondChanceOffered_, which SecondChanceAnswered requires.
std::optional<RewardAnnouncement> RoundSettlement::AwardCollectionItem() {
  if (round_.ShadowCardWon && IsItem(round_.CollectionItem)) {
    return FoundItem(round_.CollectionItem, Step::BonusCollectionItem,
                     Step::CollectionItemSetGotoBonusCompleted);
  }
  step_ = Step::BonusCollectionItem;
  if (!IsItem(round_.CollectionItem)) return std::nullopt;
  Log::Info("Showing second chance collection item dialog for item " +
            std::string(ToString(round_.CollectionItem)));
  secondChanceOffered_ = true;
  RewardAnnouncement a;
  a.kind = Kind::SecondChance;
  a.item = round_.CollectionItem;
  a.amount = SecondChancePrice(round_.CollectionItem);
  return a;
}

// Only announces: FoundItem has already paid the set's reward. It runs before the bonus item,
// which could overwrite setCompletedBy_.
std::optional<RewardAnnouncement> RoundSettlement::AwardCollectionItemSetGotoBonusCompleted() {
  step_ = Step::BonusCollectionItem;
  RewardAnnouncement a;
  a.kind = Kind::SetComplete;
  a.setName = CollectionItemsManager::GetCollectionItemSetName(RoomOfItem(setCompletedBy_));
  Log::Info("Collection item set complete " + a.setName);
  return a;
}

std::optional<RewardAnnouncement> RoundSettlement::AwardBonusCollectionItem() {
  if (!round_.BonusShadowCardWon || !IsItem(round_.BonusCollectionItem)) {
    step_ = Step::LevelUp;
    return std::nullopt;
  }
  return FoundItem(round_.BonusCollectionItem, Step::LevelUp, Step::CollectionItemSetCompleted);
}

// Same announcement as for the first item, but a step of its own because it continues with the
// level instead of the bonus item.
std::optional<RewardAnnouncement> RoundSettlement::AwardCollectionItemSetCompleted() {
  step_ = Step::LevelUp;
  RewardAnnouncement a;
  a.kind = Kind::SetComplete;
  a.setName = CollectionItemsManager::GetCollectionItemSetName(RoomOfItem(setCompletedBy_));
  Log::Info("Collection item set complete " + a.setName);
  return a;
}

// Runs once per settlement, so a round raises the level by one at most; experience left over stays
// in the record. With 130 XP where 100 are needed, the player goes up one level and keeps 30.
std::optional<RewardAnnouncement> RoundSettlement::AwardLevelUp() {
  step_ = Step::Achievements;
  const int32_t level = stats_.Level;
  // The range is checked first, so the level tables are not asked about a level outside 1 to
  // MaxLevel.
  if (level < 1 || level > LevelManager::MaxLevel || !LevelManager::CanLevelUnlock(level, stats_)) {
    return std::nullopt;
  }
  stats_.Level = level + 1;
  levelledUp_ = true;
  if (level + 1 > LevelManager::MaxLevel) {
    // Beyond the top level: stay there with a full bar, no dialog.
    stats_.Level = LevelManager::MaxLevel;
    stats_.XP = LevelManager::GetXPToNextLevel(LevelManager::MaxLevel);
    return std::nullopt;
  }
  Add(stats_.XP, -int64_t{LevelManager::GetXPToNextLevel(level)});
  Add(stats_.Credits, LevelManager::GetCreditRewards(level));
  // The extra step is inserted only if the bonus differs between the old level and the new one;
  // otherwise achievements follow directly.
  if (CurrencyManager::GetCreditBonus(level) != CurrencyManager::GetCreditBonus(level + 1)) {
    step_ = Step::CreditBonusIncrease;
  }
  Log::Info("Player levelled up to level " + Str(stats_.Level));
  RewardAnnouncement a;
  a.kind = Kind::LevelUp;
  a.amount = stats_.Level;
  a.changedRecord = true;
  return a;
}

// The bonus is read from the record, which already holds the new level.
std::optional<RewardAnnouncement> RoundSettlement::AwardCreditBonusIncrease() {
  step_ = Step::Achievements;
  RewardAnnouncement a;
  a.kind = Kind::CreditBonus;
  a.amount = CurrencyManager::GetCreditBonus(stats_);
  Log::Info("Credits bonus increased to " + Str(a.amount));
  return a;
}

// achievementIndex_ moves past each achievement before it is tried, so the next call resumes
// behind the last one awarded. The checks see the record with chests, items and level applied, but
// before the blackout credits of the following steps.
std::optional<RewardAnnouncement> RoundSettlement::AwardAchievements() {
  while (achievementIndex_ < ToInt(eAchievement::MaxAchievements)) {
    const auto achievement = static_cast<eAchievement>(achievementIndex_++);
    if (!AchievementsManager::TryAward(achievement, stats_, round_)) continue;
    RewardAnnouncement a;
    a.kind = Kind::Achievement;
    a.achievement = achievement;
    a.changedRecord = true;
    return a;
  }
  step_ = Step::Blackouts;
  return std::nullopt;
}

std::optional<RewardAnnouncement> RoundSettlement::AwardBlackouts() {
  step_ = Step::MegaBlackouts;
  if (round_.Blackouts <= 0) return std::nullopt;
  Log::Info("Blackouts awarded " + Str(round_.Blackouts));
  RewardAnnouncement a;
  a.kind = Kind::Blackouts;
  a.count = round_.Blackouts;
  a.amount = BingoRewardManager::GetBlackoutReward(room_, round_.Blackouts);
  AddCredits(a.amount);
  // A reward of zero still gets its dialog, but marks no change and so causes no save.
  a.changedRecord = a.amount != 0;
  return a;
}

std::optional<RewardAnnouncement> RoundSettlement::AwardMegaBlackouts() {
  step_ = Step::UltraBlackouts;
  if (round_.MegaBlackouts <= 0) return std::nullopt;
  Log::Info("Mega blackouts awarded " + Str(round_.MegaBlackouts));
  RewardAnnouncement a;
  a.kind = Kind::MegaBlackouts;
  a.count = round_.MegaBlackouts;
  a.amount = BingoRewardManager::GetMegaBlackoutReward(room_, round_.MegaBlackouts);
  AddCredits(a.amount);
  a.changedRecord = a.amount != 0;
  return a;
}

std::optional<RewardAnnouncement> RoundSettlement::AwardUltraBlackouts() {
  step_ = Step::Done;
  if (round_.UltraBlackouts <= 0) return std::nullopt;
  Log::Info("Ultra blackouts awarded " + Str(round_.UltraBlackouts));
  RewardAnnouncement a;
  a.kind = Kind::UltraBlackouts;
  a.count = round_.UltraBlackouts;
  a.amount = BingoRewardManager::GetUltraBlackoutReward(room_, round_.UltraBlackouts);
  AddCredits(a.amount);
  a.changedRecord = a.amount != 0;
  return a;
}

// Notes the item for the second chance and takes no credits; Purchase does that. An answer without
// a preceding offer is ignored.
void RoundSettlement::SecondChanceAnswered(bool purchased) {
  if (purchased && secondChanceOffered_ && IsItem(round_.CollectionItem)) {
    stats_.SecondChanceItem = round_.CollectionItem;
  }
}

// Five times the card cost of the item's room: a cost of 10 makes the price 50.
int32_t RoundSettlement::SecondChancePrice(eCollectionItem item) {
  return 5 * RoomsManager::GetCardCostForRoom(RoomOfItem(item));
}

// All checks come before the first change, so a refusal leaves the record as it was. Credits equal
// to the price are enough: 50 credits at a price of 50 leave 0.
bool RoundSettlement::Purchase(GameData::GameStats& stats, eCollectionItem item) {
  if (!IsItem(item)) return false;
  const int32_t price = SecondChancePrice(item);
  if (stats.Credits < price) return false;
  stats.Credits -= price;
  stats.SecondChanceItem = item;
  return true;
}

}  // namespace tb

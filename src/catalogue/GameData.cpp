#include "catalogue/GameData.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

namespace tb {
namespace {

template <typename List, typename Key, typename Member>
auto FindEntry(List& list, Key key, Member member) {
  return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.*member == key; });
}

// Adds to the first entry for `key` or appends one.
template <typename List, typename Key, typename Member>
void IncreaseEntry(List& list, Key key, Member member, int32_t count) {
  auto it = FindEntry(list, key, member);
  if (it != list.end()) {
    it->Count += count;
  } else {
    typename List::value_type entry{};
    entry.*member = key;
    entry.Count = count;
    list.push_back(entry);
  }
}

// Takes from the first entry for `key`, never below 0.
template <typename List, typename Key, typename Member>
void ReduceEntry(List& list, Key key, Member member, int32_t count) {
  auto it = FindEntry(list, key, member);
  if (it != list.end()) it->Count = std::max(0, it->Count - count);
}

template <typename List, typename Key, typename Member>
int32_t EntryCount(const List& list, Key key, Member member) {
  auto it = FindEntry(list, key, member);
  return it != list.end() ? it->Count : -1;
}

constexpr ePowerup kStartingThree[] = {
    ePowerup::SingleDaub,  ePowerup::CoinSquare, ePowerup::TreasureChests, ePowerup::DoubleXP,
    ePowerup::DoubleCoins, ePowerup::TimeWarp,   ePowerup::SuperStar,      ePowerup::DaubsAway,
    ePowerup::Coinbow,     ePowerup::BlobDaub};
constexpr ePowerup kStartingOne[] = {
    ePowerup::InstantBingo, ePowerup::Daub2,           ePowerup::Daub3,     ePowerup::IceCards,
    ePowerup::Daub4,        ePowerup::InstantBlackout, ePowerup::FireCards, ePowerup::Tsunami,
    ePowerup::Stampede,     ePowerup::GoldMine};

}  // namespace

GameData::GameStats::GameStats() {
  OwnedPowerups_.reserve(std::size(kStartingThree) + std::size(kStartingOne) + 1);
  for (ePowerup p : kStartingThree) OwnedPowerups_.push_back({p, 3});
  for (ePowerup p : kStartingOne) OwnedPowerups_.push_back({p, 1});
  OwnedPowerups_.push_back({ePowerup::Daub5, 10});
}

void GameData::GameStats::IncreaseOwnedPowerup(ePowerup powerup, int32_t count) {
  IncreaseEntry(OwnedPowerups_, powerup, &OwnedPowerup::Powerup, count);
}

void GameData::GameStats::ReduceOwnedPowerup(ePowerup powerup, int32_t count) {
  ReduceEntry(OwnedPowerups_, powerup, &OwnedPowerup::Powerup, count);
}

int32_t GameData::GameStats::GetOwnedPowerupCount(ePowerup powerup) const {
  return EntryCount(OwnedPowerups_, powerup, &OwnedPowerup::Powerup);
}

int32_t GameData::GameStats::CountOwnedPowerups(ePowerupType type) const {
  int32_t total = 0;
  for (const auto& e : OwnedPowerups_) {
    if (type == ePowerupType::Any || PowerupClass(e.Powerup) == type) total += e.Count;
  }
  return total;
}

std::vector<ePowerup> GameData::GameStats::GetOwnedPowerups() const {
  std::vector<ePowerup> owned;
  for (const auto& e : OwnedPowerups_) {
    if (e.Count > 0) owned.push_back(e.Powerup);
  }
  return owned;
}

void GameData::GameStats::ResetPowerups() { OwnedPowerups_.clear(); }

void GameData::GameStats::IncreaseOwnedCollectionItem(eCollectionItem CollectionItem,
                                                      int32_t count) {
  IncreaseEntry(OwnedCollectionItems_, CollectionItem, &OwnedCollectionItem::Item, count);
}

void GameData::GameStats::ReduceOwnedCollectionItem(eCollectionItem CollectionItem, int32_t count) {
  ReduceEntry(OwnedCollectionItems_, CollectionItem, &OwnedCollectionItem::Item, count);
}

int32_t GameData::GameStats::GetOwnedCollectionItemCount(eCollectionItem CollectionItem) const {
  return EntryCount(OwnedCollectionItems_, CollectionItem, &OwnedCollectionItem::Item);
}

std::vector<eCollectionItem> GameData::GameStats::GetOwnedCollectionItems() const {
  std::vector<eCollectionItem> owned;
  for (const auto& e : OwnedCollectionItems_) {
    if (e.Count > 0) owned.push_back(e.Item);
  }
  return owned;
}

int32_t GameData::GameStats::GetUniqueOwnedCollectionItemsCount() const {
  return static_cast<int32_t>(std::count_if(OwnedCollectionItems_.begin(),
                                            OwnedCollectionItems_.end(),
                                            [](const auto& e) { return e.Count > 0; }));
}

int32_t GameData::GameStats::CountTotalCollectedCollectionItems() const {
  return static_cast<int32_t>(OwnedCollectionItems_.size());
}

int32_t GameData::GameStats::CountOwnedPowerupsForRoom(eRoom room) const {
  // Item values outside 0..159 (never written by the game, possible in a hand-made file) have
  // no room.
  return static_cast<int32_t>(std::count_if(
      OwnedCollectionItems_.begin(), OwnedCollectionItems_.end(), [room](const auto& e) {
        const int32_t value = ToInt(e.Item);
        return e.Count > 0 && value >= 0 && value < ToInt(eCollectionItem::MaxCollectionItems) &&
               RoomOfItem(e.Item) == room;
      }));
}

bool GameData::GameStats::IsCollectionItemSetComplete(eRoom room) const {
  for (int32_t i = 0; i < CollectionItemsPerRoom; ++i) {
    const auto item = static_cast<eCollectionItem>(ToInt(room) * CollectionItemsPerRoom + i);
    if (GetOwnedCollectionItemCount(item) <= 0) return false;
  }
  return true;
}

bool GameData::GameStats::WillCompleteCollectionItemSet(eCollectionItem CollectionItem) const {
  if (GetOwnedCollectionItemCount(CollectionItem) > 0) return false;
  const int32_t value = ToInt(CollectionItem);
  if (value < 0 || value >= ToInt(eCollectionItem::MaxCollectionItems)) return false;
  return CountOwnedPowerupsForRoom(RoomOfItem(CollectionItem)) == CollectionItemsPerRoom - 1;
}

int32_t GameData::GameStats::CountCompletedCollectionItemSets() const {
  int32_t sets = 0;
  for (int32_t r = 0; r < ToInt(eRoom::MaxRooms); ++r) {
    if (IsCollectionItemSetComplete(static_cast<eRoom>(r))) ++sets;
  }
  return sets;
}

bool GameData::GameStats::AwardAchievement(eAchievement achievement) {
  if (IsAchievementAwarded(achievement)) {
    engine::Log::Info("Achievement already awarded " + std::string(ToString(achievement)));
    return false;
  }
  engine::Log::Info("Achievement awarded " + std::string(ToString(achievement)));
  CollectedAchievements_.push_back({achievement, DateTime::Now()});
  return true;
}

bool GameData::GameStats::IsAchievementAwarded(eAchievement achievement) const {
  return FindEntry(CollectedAchievements_, achievement, &CollectedAchievement::Achievement) !=
         CollectedAchievements_.end();
}

std::optional<DateTime> GameData::GameStats::GetAchievementAwardedDate(
    eAchievement achievement) const {
  auto it = FindEntry(CollectedAchievements_, achievement, &CollectedAchievement::Achievement);
  if (it == CollectedAchievements_.end()) return std::nullopt;
  return it->Date;
}

int32_t GameData::GameStats::GetAwardedAchievementsCount() const {
  return static_cast<int32_t>(CollectedAchievements_.size());
}

void GameData::GameStats::Print() const {
  using engine::Log;
  Log::Info(">>>> General");
  Log::Info("Level = " + std::to_string(Level));
  Log::Info("XP = " + std::to_string(XP));
  Log::Info("Coins = " + std::to_string(Coins));
  Log::Info("Credits = " + std::to_string(Credits));
  Log::Info("Score = " + std::to_string(Score));
  Log::Info(">>>> Owned Powerups");
  for (const auto& e : OwnedPowerups_) {
    Log::Info(std::string(ToString(e.Powerup)) + " - " + std::to_string(e.Count));
  }
  Log::Info(">>>> Owned Collection Items");
  for (const auto& e : OwnedCollectionItems_) {
    Log::Info(std::string(ToString(e.Item)) + " - " + std::to_string(e.Count));
  }
  Log::Info(">>>> Collected Achievements");
  for (const auto& e : CollectedAchievements_) Log::Info(std::string(ToString(e.Achievement)));
}

std::optional<int32_t> GameData::GetOption(std::string_view key) const {
  if (!Options) return std::nullopt;
  for (const auto& [k, v] : *Options) {
    if (k == key) return v;
  }
  return std::nullopt;
}

void GameData::SetOption(std::string_view key, int32_t value) {
  if (!Options) Options.emplace();
  for (auto& [k, v] : *Options) {
    if (k == key) {
      v = value;
      return;
    }
  }
  Options->emplace_back(std::string(key), value);
}

void GameData::Print() const { Stats.Print(); }

}  // namespace tb

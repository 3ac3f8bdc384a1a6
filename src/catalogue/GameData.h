#pragma once
// GameData: the player record, everything the game remembers between runs. The game root owns
// the one current record; every other class changes it in place through the root. Its stored
// forms are the MS-NRBF save file (NrbfGameData.h) and the JSON form (GameDataJson.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/DateTime.h"
#include "catalogue/Enums.h"

namespace tb {

// The outcome of reading a stored form: the value, or why it could not be read.
struct ReadError {
  std::string message;
};

template <typename T>
class ReadResult {
 public:
  ReadResult(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  ReadResult(ReadError error) : error_(std::move(error.message)) {}  // NOLINT
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only when ok().
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  // Empty when ok().
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

// Items in each room's collection set.
inline constexpr int32_t CollectionItemsPerRoom = 10;

class GameData {
 public:
  struct OwnedPowerup {
    ePowerup Powerup = ePowerup::None;
    int32_t Count = 0;
    friend bool operator==(const OwnedPowerup&, const OwnedPowerup&) = default;
  };

  struct OwnedCollectionItem {
    eCollectionItem Item = eCollectionItem::MaxCollectionItems;
    int32_t Count = 0;
    friend bool operator==(const OwnedCollectionItem&, const OwnedCollectionItem&) = default;
  };

  struct CollectedAchievement {
    eAchievement Achievement = eAchievement::MaxAchievements;
    DateTime Date;  // local time of the award
    friend bool operator==(const CollectedAchievement&, const CollectedAchievement&) = default;
  };

  // Level, currencies, lifetime totals and the three inventories. The inventories are reached
  // through the operations below; entries are never removed one by one (a count can fall to 0
  // and the entry stays), so each list holds at most one entry per key.
  class GameStats {
   public:
    // A new record's stats, with the starting powerups.
    GameStats();

    int32_t Level = 1;
    int32_t XP = 0;
    int32_t Coins = 0;
    int32_t TotalCoins = 0;
    int32_t CoinSquares = 0;
    int32_t Credits = 60;
    int32_t TotalCredits = 0;
    int32_t Score = 0;
    int32_t Chests = 0;
    int32_t Stars = 0;
    int32_t Bingos = 0;
    int32_t Blackouts = 0;
    int32_t MegaBlackouts = 0;
    int32_t UltraBlackouts = 0;
    int32_t TotalCards = 0;
    int32_t TotalInvites = 0;
    int32_t TotalCollectionGifts = 0;
    // A second-chance item waiting for the next shadow card; MaxCollectionItems for none.
    eCollectionItem SecondChanceItem = eCollectionItem::MaxCollectionItems;

    // --- Powerups (Basic: values 1..16, Elite: 17 and above) ---
    // Adds to the powerup's entry, or appends a new entry.
    void IncreaseOwnedPowerup(ePowerup powerup, int32_t count);
    // Takes from the powerup's entry, never below 0; no entry: nothing.
    void ReduceOwnedPowerup(ePowerup powerup, int32_t count);
    // The entry's count; -1 when there is no entry.
    int32_t GetOwnedPowerupCount(ePowerup powerup) const;
    // Sum of the counts of the entries of the class `type` (Any: all).
    int32_t CountOwnedPowerups(ePowerupType type) const;
    // Powerups with a count above 0, in list order.
    std::vector<ePowerup> GetOwnedPowerups() const;
    void ResetPowerups();

    // --- Collection items ---
    void IncreaseOwnedCollectionItem(eCollectionItem CollectionItem, int32_t count);
    void ReduceOwnedCollectionItem(eCollectionItem CollectionItem, int32_t count);
    // The entry's count; -1 when there is no entry.
    int32_t GetOwnedCollectionItemCount(eCollectionItem CollectionItem) const;
    // Items with a count above 0, in list order.
    std::vector<eCollectionItem> GetOwnedCollectionItems() const;
    // Entries with a count above 0.
    int32_t GetUniqueOwnedCollectionItemsCount() const;
    // Every entry, also those whose count has fallen to 0.
    int32_t CountTotalCollectedCollectionItems() const;
    // Owned (count > 0) collection items of `room`'s set. (It counts items, not powerups: the
    // name is the one the rest of the game knows.)
    int32_t CountOwnedPowerupsForRoom(eRoom room) const;
    bool IsCollectionItemSetComplete(eRoom room) const;
    // True when the item is not owned yet and its room's set lacks only it.
    bool WillCompleteCollectionItemSet(eCollectionItem CollectionItem) const;
    int32_t CountCompletedCollectionItemSets() const;

    // --- Achievements ---
    // Appends (achievement, now) and returns true; false when it was awarded before.
    bool AwardAchievement(eAchievement achievement);
    bool IsAchievementAwarded(eAchievement achievement) const;
    std::optional<DateTime> GetAchievementAwardedDate(eAchievement achievement) const;
    int32_t GetAwardedAchievementsCount() const;

    // Diagnostic log of the stats and inventories.
    void Print() const;

    // --- The raw lists, for the stored forms only ---
    const std::vector<OwnedPowerup>& PowerupEntries() const { return OwnedPowerups_; }
    const std::vector<OwnedCollectionItem>& CollectionItemEntries() const {
      return OwnedCollectionItems_;
    }
    const std::vector<CollectedAchievement>& AchievementEntries() const {
      return CollectedAchievements_;
    }
    void SetPowerupEntries(std::vector<OwnedPowerup> entries) {
      OwnedPowerups_ = std::move(entries);
    }
    void SetCollectionItemEntries(std::vector<OwnedCollectionItem> entries) {
      OwnedCollectionItems_ = std::move(entries);
    }
    void SetAchievementEntries(std::vector<CollectedAchievement> entries) {
      CollectedAchievements_ = std::move(entries);
    }

    friend bool operator==(const GameStats&, const GameStats&) = default;

   private:
    std::vector<OwnedPowerup> OwnedPowerups_;
    std::vector<OwnedCollectionItem> OwnedCollectionItems_;
    std::vector<CollectedAchievement> CollectedAchievements_;
  };

  // Option flags in insertion order, keys unique ("tutorial", "usedpowerups").
  using OptionsMap = std::vector<std::pair<std::string, int32_t>>;

  bool MusicOn = true;
  bool AudioOn = true;
  bool VoiceOn = true;
  // When the free credits were last collected; the minimum date when never.
  DateTime LastFreeCreditsTime;
  GameStats Stats;
  // Seconds of play, accumulated at every save.
  float PlayTime = 0.0f;
  // Nothing only for a record read from a file that had no map; the game root then gives it an
  // empty one. The stored forms keep the difference.
  std::optional<OptionsMap> Options = OptionsMap{};

  // The option's value; nothing when the key (or the whole map) is absent.
  std::optional<int32_t> GetOption(std::string_view key) const;
  // Sets or adds the option, creating the map when there is none.
  void SetOption(std::string_view key, int32_t value);

  // Diagnostic log (the stats).
  void Print() const;

  friend bool operator==(const GameData&, const GameData&) = default;
};

// Basic for powerups 1..16, Elite for 17 and above.
constexpr ePowerupType PowerupClass(ePowerup powerup) {
  return static_cast<int32_t>(powerup) <= 16 ? ePowerupType::Basic : ePowerupType::Elite;
}

// --- What the stored forms may hold ---
// Both readers refuse a record holding anything else, so both writers pass the record through
// StorableForm first. Older files may hold powerup entries for None; those still read.
constexpr bool IsStorablePowerupEntry(ePowerup powerup) {
  return ToInt(powerup) >= 0 && ToInt(powerup) < ToInt(ePowerup::MaxPowerups);
}
constexpr bool IsStorableSecondChanceItem(eCollectionItem item) {
  return ToInt(item) >= 0 && ToInt(item) <= ToInt(eCollectionItem::MaxCollectionItems);
}
// Strict UTF-8 (no overlong forms, no surrogates), as JSON text needs.
bool IsValidUtf8(std::string_view text);
// True when the readers take every field of `record` as it is.
bool IsStorable(const GameData& record);
// `record` with what the readers would refuse dropped (logged): list entries that are no real
// member, a second-chance item that is none of the values, an option key that is not UTF-8 or
// comes twice; a play time that is not a finite number becomes 0. A storable record comes back
// unchanged.
GameData StorableForm(const GameData& record);

}  // namespace tb

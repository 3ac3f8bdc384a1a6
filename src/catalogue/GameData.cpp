/*
 * Keeps a player's record: short unsorted lists of powerups, collection items and achievements,
 * plus keyed options, with the rules for changing and counting them. Changes pass a check on the
 * enum value first, then reach shared templates that find the first entry for a key and alter it
 * in place. Counting goes through one walk that skips repeated keys, so totals agree with what
 * single lookups return. Before storage, IsStorable tests a record, and StorableForm copies it and
 * drops or resets whatever fails the same tests.
 */
#include "catalogue/GameData.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "catalogue/Saturating.h"
#include "engine/Log.h"

namespace tb {
namespace {

// Works for all three lists because the key field arrives as a pointer to member. A const list
// yields a const iterator, a mutable one an iterator the caller can write through. With no match
// the result is list.end(), which callers must test before dereferencing.
template <typename List, typename Key, typename Member>
auto FindEntry(List& list, Key key, Member member) {
  return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.*member == key; });
}

// Adds to the first entry for `key` or appends one. The caller has checked the key and that
// `count` is not negative; the count stops at the top of its range.
template <typename List, typename Key, typename Member>
void IncreaseEntry(List& list, Key key, Member member, int32_t count) {
  auto it = FindEntry(list, key, member);
  if (it != list.end()) {
    // A loaded entry may hold a negative count. Raising it to 0 first means the whole gain is
    // credited: -4 plus 2 gives 2, not -2.
    it->Count = SaturatingAdd(std::max(0, it->Count), count);
  } else {
    // Value-initialised, so a field not set below starts at zero rather than holding garbage.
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
  // Negating is overflow-free because the callers refuse negative counts. Taking 5 from 3 gives
  // -2, stored as 0. The entry stays in the list at 0, which CountTotalCollectedCollectionItems
  // relies on; a missing entry is left missing.
  if (it != list.end()) it->Count = std::max(0, SaturatingAdd(it->Count, -count));
}

// Gives -1 when the key has no entry and 0 when it has one that is used up. Test for ownership
// with > 0, not with != 0.
template <typename List, typename Key, typename Member>
int32_t EntryCount(const List& list, Key key, Member member) {
  auto it = FindEntry(list, key, member);
  return it != list.end() ? it->Count : -1;
}

// Calls `f` with the first entry of every key; a loaded list can hold a key twice, and only
// its first entry is the one the operations read and change.
template <size_t N, typename List, typename Member, typename F>
void ForFirstEntries(const List& list, Member member, F&& f) {
  std::bitset<N> seen;
  for (const auto& e : list) {
    const int32_t key = ToInt(e.*member);
    if (key >= 0 && static_cast<size_t>(key) < N) {
      // The key is marked whatever its count, so a first entry of 0 hides a later duplicate of 5.
      // Keys outside 0..N-1 have no bit and reach `f` every time they occur, so a callback that
      // needs a real member must check for itself.
      if (seen.test(static_cast<size_t>(key))) continue;
      seen.set(static_cast<size_t>(key));
    }
    f(e);
  }
}

// Bitset sizes for ForFirstEntries. The count marker is one past the highest real value, so each
// real member has a bit: 160 bits cover items 0..159.
constexpr size_t kPowerupKeys = static_cast<size_t>(ePowerup::MaxPowerups);
constexpr size_t kItemKeys = static_cast<size_t>(eCollectionItem::MaxCollectionItems);
constexpr size_t kAchievementKeys = static_cast<size_t>(eAchievement::MaxAchievements);

// A change the record refuses: a value that is no real member, or a negative amount.
void Refused(std::string_view operation, std::string_view what, int32_t value, int32_t count) {
  engine::Log::Info(std::string(operation) + ": ignored " + std::string(what) + " " +
                    std::to_string(value) + " x " + std::to_string(count));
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

// A fresh record gets 21 entries: ten powerups with 3 each, ten with 1 each, and 10 of Daub5, 50
// in total. Powerups outside these lists have no entry, so their count reads -1 rather than 0.
GameData::GameStats::GameStats() {
  OwnedPowerups_.reserve(std::size(kStartingThree) + std::size(kStartingOne) + 1);
  for (ePowerup p : kStartingThree) OwnedPowerups_.push_back({p, 3});
  for (ePowerup p : kStartingOne) OwnedPowerups_.push_back({p, 1});
  OwnedPowerups_.push_back({ePowerup::Daub5, 10});
}

void GameData::GameStats::IncreaseOwnedPowerup(ePowerup powerup, int32_t count) {
  // The check comes before the shared template, which trusts its input. A count of 0 passes and,
  // for a powerup not yet listed, adds an entry holding 0.
  if (!IsRealPowerup(powerup) || count < 0) {
    Refused("IncreaseOwnedPowerup", "powerup", ToInt(powerup), count);
    return;
  }
  IncreaseEntry(OwnedPowerups_, powerup, &OwnedPowerup::Powerup, count);
}

void GameData::GameStats::ReduceOwnedPowerup(ePowerup powerup, int32_t count) {
  if (!IsRealPowerup(powerup) || count < 0) {
    Refused("ReduceOwnedPowerup", "powerup", ToInt(powerup), count);
    return;
  }
  ReduceEntry(OwnedPowerups_, powerup, &OwnedPowerup::Powerup, count);
}

int32_t GameData::GameStats::GetOwnedPowerupCount(ePowerup powerup) const {
  return EntryCount(OwnedPowerups_, powerup, &OwnedPowerup::Powerup);
}

// Sums counts, not kinds: 3 of one powerup and 1 of another give 4. Any skips the class lookup,
// and entries at 0 or below add nothing, so a negative loaded count cannot lower the total.
int32_t GameData::GameStats::CountOwnedPowerups(ePowerupType type) const {
  int32_t total = 0;
  ForFirstEntries<kPowerupKeys>(OwnedPowerups_, &OwnedPowerup::Powerup, [&](const auto& e) {
    if (e.Count > 0 && (type == ePowerupType::Any || PowerupClass(e.Powerup) == type)) {
      total = SaturatingAdd(total, e.Count);
    }
  });
  return total;
}

// Result follows list order, with each real powerup at most once however many it counts.
std::vector<ePowerup> GameData::GameStats::GetOwnedPowerups() const {
  std::vector<ePowerup> owned;
  ForFirstEntries<kPowerupKeys>(OwnedPowerups_, &OwnedPowerup::Powerup, [&](const auto& e) {
    if (e.Count > 0) owned.push_back(e.Powerup);
  });
  return owned;
}

// Removes the entries themselves and does not restore the starting set, so every count afterwards
// reads -1 until something is added.
void GameData::GameStats::ResetPowerups() { OwnedPowerups_.clear(); }

void GameData::GameStats::IncreaseOwnedCollectionItem(eCollectionItem CollectionItem,
                                                      int32_t count) {
  if (!IsRealCollectionItem(CollectionItem) || count < 0) {
    Refused("IncreaseOwnedCollectionItem", "item", ToInt(CollectionItem), count);
    return;
  }
  IncreaseEntry(OwnedCollectionItems_, CollectionItem, &OwnedCollectionItem::Item, count);
}

void GameData::GameStats::ReduceOwnedCollectionItem(eCollectionItem CollectionItem, int32_t count) {
  if (!IsRealCollectionItem(CollectionItem) || count < 0) {
    Refused("ReduceOwnedCollectionItem", "item", ToInt(CollectionItem), count);
    return;
  }
  ReduceEntry(OwnedCollectionItems_, CollectionItem, &OwnedCollectionItem::Item, count);
}

int32_t GameData::GameStats::GetOwnedCollectionItemCount(eCollectionItem CollectionItem) const {
  return EntryCount(OwnedCollectionItems_, CollectionItem, &OwnedCollectionItem::Item);
}

std::vector<eCollectionItem> GameData::GameStats::GetOwnedCollectionItems() const {
  std::vector<eCollectionItem> owned;
  ForFirstEntries<kItemKeys>(OwnedCollectionItems_, &OwnedCollectionItem::Item, [&](const auto& e) {
    if (e.Count > 0) owned.push_back(e.Item);
  });
  return owned;
}

// Number of different items held now; three of the same item count as one.
int32_t GameData::GameStats::GetUniqueOwnedCollectionItemsCount() const {
  int32_t owned = 0;
  ForFirstEntries<kItemKeys>(OwnedCollectionItems_, &OwnedCollectionItem::Item,
                             [&](const auto& e) { owned += e.Count > 0 ? 1 : 0; });
  return owned;
}

// Counts entries whatever their count. Since reducing an item to 0 keeps its entry, an item once
// gained and since given away is still included here, but not in
// GetUniqueOwnedCollectionItemsCount.
int32_t GameData::GameStats::CountTotalCollectedCollectionItems() const {
  int32_t entries = 0;
  ForFirstEntries<kItemKeys>(OwnedCollectionItems_, &OwnedCollectionItem::Item,
                             [&](const auto&) { ++entries; });
  return entries;
}

// Counts the different collection items owned from this room, not powerups and not copies.
int32_t GameData::GameStats::CountOwnedPowerupsForRoom(eRoom room) const {
  // Each of the room's items once, however many entries a loaded list has for it; values
  // outside 0..159 (only in a hand-made file) have no room.
  int32_t owned = 0;
  ForFirstEntries<kItemKeys>(OwnedCollectionItems_, &OwnedCollectionItem::Item, [&](const auto& e) {
    // The range check must accompany RoomOfItem: integer division truncates toward zero, so a
    // stray value of -5 would give -5 / 10 = 0 and be credited to SunnyDay.
    if (e.Count > 0 && IsRealCollectionItem(e.Item) && RoomOfItem(e.Item) == room) {
      ++owned;
    }
  });
  return owned;
}

bool GameData::GameStats::IsCollectionItemSetComplete(eRoom room) const {
  for (int32_t i = 0; i < CollectionItemsPerRoom; ++i) {
    // A room's items are consecutive, so KnightsOfTheRound (4) starts at item 40.
    // CollectionItemsPerRoom has to agree with the 10 that RoomOfItem divides by.
    const auto item = static_cast<eCollectionItem>(ToInt(room) * CollectionItemsPerRoom + i);
    // Covers both the -1 of a missing entry and the 0 of a used-up one.
    if (GetOwnedCollectionItemCount(item) <= 0) return false;
  }
  return true;
}

// Asks whether gaining this item would finish its room, without changing anything. For Crook (27)
// the room is 2, and the answer is true when the other nine of items 20..29 are owned. An item
// already held gives false, since another copy completes nothing new.
bool GameData::GameStats::WillCompleteCollectionItemSet(eCollectionItem CollectionItem) const {
  if (!IsRealCollectionItem(CollectionItem)) return false;
  if (GetOwnedCollectionItemCount(CollectionItem) > 0) return false;
  return CountOwnedPowerupsForRoom(RoomOfItem(CollectionItem)) == CollectionItemsPerRoom - 1;
}

int32_t GameData::GameStats::CountCompletedCollectionItemSets() const {
  int32_t sets = 0;
  for (int32_t r = 0; r < ToInt(eRoom::MaxRooms); ++r) {
    if (IsCollectionItemSetComplete(static_cast<eRoom>(r))) ++sets;
  }
  return sets;
}

// Returns true just when the achievement is newly recorded, so a caller can tie a one-time
// reaction to the result. A repeat call leaves the first award's date untouched.
bool GameData::GameStats::AwardAchievement(eAchievement achievement) {
  if (!IsRealAchievement(achievement)) {
    engine::Log::Info("AwardAchievement: ignored achievement " +
                      std::to_string(ToInt(achievement)));
    return false;
  }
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

// Empty when the achievement has not been awarded; with duplicate loaded entries the first one's
// date is given.
std::optional<DateTime> GameData::GameStats::GetAchievementAwardedDate(
    eAchievement achievement) const {
  auto it = FindEntry(CollectedAchievements_, achievement, &CollectedAchievement::Achievement);
  if (it == CollectedAchievements_.end()) return std::nullopt;
  return it->Date;
}

int32_t GameData::GameStats::GetAwardedAchievementsCount() const {
  int32_t awarded = 0;
  ForFirstEntries<kAchievementKeys>(CollectedAchievements_, &CollectedAchievement::Achievement,
                                    [&](const auto&) { ++awarded; });
  return awarded;
}

// Lists the raw entries, duplicates and zero counts included, so the output can show more lines
// than the counting methods report. A value outside its enumeration prints with an empty name.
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

// Empty both when the record has no options at all and when the key is absent. The first match
// wins, which is also the entry SetOption changes and StorableForm keeps.
std::optional<int32_t> GameData::GetOption(std::string_view key) const {
  if (!Options) return std::nullopt;
  for (const auto& [k, v] : *Options) {
    if (k == key) return v;
  }
  return std::nullopt;
}

void GameData::SetOption(std::string_view key, int32_t value) {
  // Must precede the loop, which dereferences Options. It also means a record gains an options map
  // on the first write, never on a read.
  if (!Options) Options.emplace();
  for (auto& [k, v] : *Options) {
    if (k == key) {
      v = value;
      return;
    }
  }
  // The key is not checked for UTF-8 here; IsStorable does that later, and StorableForm leaves out
  // a key that fails.
  Options->emplace_back(std::string(key), value);
}

void GameData::Print() const { Stats.Print(); }

// Walks the string one sequence at a time: the lead byte decides the length and the range allowed
// for the second byte. The bytes E2 82 AC pass as one sequence of three, while C0 80 fails at once
// because C0 is no valid lead. An empty string is valid.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  auto cont = [&](size_t k, uint8_t lo, uint8_t hi) {
    // Bounds test before the read: a sequence cut off by the end of the string counts as invalid.
    if (i + k >= s.size()) return false;
    const auto c = static_cast<uint8_t>(s[i + k]);
    return c >= lo && c <= hi;
  };
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    size_t n = 0;
    if (c < 0x80) {
      n = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (!cont(1, 0x80, 0xBF)) return false;
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // After E0, a second byte below A0 would encode a value that fits in two bytes; after ED,
      // one above 9F would encode a UTF-16 surrogate. UTF-8 forbids both.
      const uint8_t lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
      if (!cont(1, lo, hi) || !cont(2, 0x80, 0xBF)) return false;
      n = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      // After F0, a second byte below 90 would be an overlong form; after F4, one above 8F would
      // pass U+10FFFF, the last code point.
      const uint8_t lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
      if (!cont(1, lo, hi) || !cont(2, 0x80, 0xBF) || !cont(3, 0x80, 0xBF)) return false;
      n = 4;
    } else {
      return false;
    }
    i += n;
  }
  return true;
}

namespace {

// Which options can be stored: a UTF-8 key not seen before it. A set, not a scan of the keys
// before each one: a damaged record can hold hundreds of thousands of options.
std::vector<bool> StorableOptionKeys(const GameData::OptionsMap& options) {
  std::vector<bool> storable(options.size());
  // Holds views into the keys of `options`, which must therefore stay unchanged while this runs.
  std::unordered_set<std::string_view> seen;
  seen.reserve(options.size());
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string& key = options[i].first;
    // insert().second is true on a key's first appearance, so keys a, b, a give true, true, false.
    storable[i] = IsValidUtf8(key) && seen.insert(key).second;
  }
  return storable;
}

}  // namespace

// Tests without changing or logging. Duplicate powerup, item and achievement entries are accepted,
// while a repeated option key is not. A test added here needs its matching repair in StorableForm,
// or that function would return a record that still fails.
bool IsStorable(const GameData& record) {
  const GameData::GameStats& s = record.Stats;
  if (!std::isfinite(record.PlayTime) || !IsStorableSecondChanceItem(s.SecondChanceItem)) {
    return false;
  }
  for (const auto& e : s.PowerupEntries()) {
    if (!IsStorablePowerupEntry(e.Powerup)) return false;
  }
  for (const auto& e : s.CollectionItemEntries()) {
    if (!IsRealCollectionItem(e.Item)) return false;
  }
  for (const auto& e : s.AchievementEntries()) {
    if (!IsRealAchievement(e.Achievement)) return false;
  }
  if (record.Options) {
    const std::vector<bool> storable = StorableOptionKeys(*record.Options);
    if (std::find(storable.begin(), storable.end(), false) != storable.end()) return false;
  }
  return true;
}

// The caller's record stays as it is; repairs are made on a copy and logged. A record that already
// passes is returned as a plain copy.
GameData StorableForm(const GameData& record) {
  if (IsStorable(record)) return record;
  using engine::Log;
  GameData out = record;
  GameData::GameStats& s = out.Stats;
  // Catches infinities as well as NaN.
  if (!std::isfinite(out.PlayTime)) {
    Log::Error("Stored form: play time is not a number; saved as 0");
    out.PlayTime = 0;
  }
  if (!IsStorableSecondChanceItem(s.SecondChanceItem)) {
    Log::Error("Stored form: second-chance item " + std::to_string(ToInt(s.SecondChanceItem)) +
               " is no item; saved as none");
    s.SecondChanceItem = eCollectionItem::MaxCollectionItems;
  }
  // Takes the entries by value, so the filtering works on its own copy and the setter then
  // installs the result. remove_if preserves the order of the survivors, so the first entry for a
  // key remains the first.
  auto keep = [](auto entries, auto storable, const char* what) {
    const auto end =
        std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return !storable(e); });
    if (end != entries.end()) {
      // The count has to be taken before the erase: with 5 entries and 2 refused, `end` sits at
      // position 3 and 5 - 3 = 2 is logged.
      Log::Error("Stored form: left out " + std::to_string(entries.end() - end) + " " + what +
                 " entries that are no real member");
    }
    entries.erase(end, entries.end());
    return entries;
  };
  s.SetPowerupEntries(keep(
      s.PowerupEntries(), [](const auto& e) { return IsStorablePowerupEntry(e.Powerup); },
      "powerup"));
  s.SetCollectionItemEntries(keep(
      s.CollectionItemEntries(), [](const auto& e) { return IsRealCollectionItem(e.Item); },
      "collection item"));
  s.SetAchievementEntries(keep(
      s.AchievementEntries(), [](const auto& e) { return IsRealAchievement(e.Achievement); },
      "achievement"));
  if (out.Options) {
    // Collected in a separate list because `storable` is matched by index; erasing from
    // out.Options in the loop would shift later options away from their flags. If none survive,
    // the record keeps an empty map rather than no map.
    GameData::OptionsMap options;
    const std::vector<bool> storable = StorableOptionKeys(*out.Options);
    for (size_t i = 0; i < out.Options->size(); ++i) {
      if (storable[i]) {
        options.push_back((*out.Options)[i]);
      } else {
        Log::Error("Stored form: left out an option whose key is not UTF-8 or repeated");
      }
    }
    out.Options = std::move(options);
  }
  return out;
}

}  // namespace tb

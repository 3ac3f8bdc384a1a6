/*
 * Turns the player record and the small Facebook record into .NET binary serialization messages
 * and back. Constant tables of members and class specs describe the layout, and writing and both
 * ways of reading a player record rely on their order. Write hands out object ids from one counter
 * and emits the records in a fixed sequence. Reading first walks the bytes in that same sequence;
 * when a record differs, the bytes are parsed into an object graph and mapped member by member,
 * which accepts more shapes and gives the reason for a refusal. A change to the sequence in Write
 * needs the same change in ReadAsWrittenInto, and moved members also need new position hints in
 * the mapping.
 */
#include "catalogue/NrbfGameData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "catalogue/NrbfReader.h"
#include "catalogue/NrbfWriter.h"
#include "engine/Log.h"

namespace tb {
namespace {

// ---------------------------------------------------------------------------------------------
// Type and library names, as the .NET runtime spells them.

constexpr std::string_view kLibrary =
    "TollivarBingo, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// Macros rather than constants, because adjacent string literals are joined at compile time and
// string_view constants are not. They are undefined again after the last name that needs them.
#define TB_MSCORLIB "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089"
#define TB_OWN "TollivarBingo, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"
// The number after the backquote is the count of type arguments, each given in brackets with its
// assembly. AsWrittenReader compares these names byte for byte, while Mapper does not look at
// class names at all.
constexpr std::string_view kDictionary =
    "System.Collections.Generic.Dictionary`2[[System.String, " TB_MSCORLIB
    "],[System.Int32, " TB_MSCORLIB "]]";
constexpr std::string_view kComparer =
    "System.Collections.Generic.GenericEqualityComparer`1[[System.String, " TB_MSCORLIB "]]";
constexpr std::string_view kKeyValuePair =
    "System.Collections.Generic.KeyValuePair`2[[System.String, " TB_MSCORLIB
    "],[System.Int32, " TB_MSCORLIB "]]";
constexpr std::string_view kKeyValuePairArray =
    "System.Collections.Generic.KeyValuePair`2[[System.String, " TB_MSCORLIB
    "],[System.Int32, " TB_MSCORLIB "]][]";
constexpr std::string_view kPowerupList =
    "System.Collections.Generic.List`1[[GameData+OwnedPowerup, " TB_OWN "]]";
constexpr std::string_view kItemList =
    "System.Collections.Generic.List`1[[GameData+OwnedCollectionItem, " TB_OWN "]]";
constexpr std::string_view kAchievementList =
    "System.Collections.Generic.List`1[[GameData+CollectedAchievement, " TB_OWN "]]";
#undef TB_MSCORLIB
#undef TB_OWN

using M = NrbfWriter::Member;
using B = NrbfBinaryType;
using P = NrbfPrimitive;

// The order is the order of the values in the file. Write and ReadAsWrittenInto handle the fields
// in this sequence, and the hints 0 to 6 passed by MapGameData and Mapper::Options are positions
// in this table.
constexpr M kGameDataMembers[] = {
    {"MusicOn", B::Primitive, P::Boolean, {}},
    {"AudioOn", B::Primitive, P::Boolean, {}},
    {"VoiceOn", B::Primitive, P::Boolean, {}},
    {"LastFreeCreditsTime", B::Primitive, P::DateTime, {}},
    {"Stats", B::Class, P::Null, "GameData+GameStats"},
    {"PlayTime", B::Primitive, P::Single, {}},
    {"Options", B::SystemClass, P::Null, kDictionary},
};
// One index serves three purposes: the name here, the field in kStatFields and the member's
// position in the stats object. Index 1 is XP in all three.
constexpr std::string_view kStatNames[] = {"Level",
                                           "XP",
                                           "Coins",
                                           "TotalCoins",
                                           "CoinSquares",
                                           "Credits",
                                           "TotalCredits",
                                           "Score",
                                           "Chests",
                                           "Stars",
                                           "Bingos",
                                           "Blackouts",
                                           "MegaBlackouts",
                                           "UltraBlackouts",
                                           "TotalCards",
                                           "TotalInvites",
                                           "TotalCollectionGifts"};
// This is 17, which is also the position of SecondChanceItem; the three lists follow at 18, 19 and
// 20, written as kStatCount + 1 to + 3 in MapGameData.
constexpr int kStatCount = static_cast<int>(std::size(kStatNames));
// The stats' fields in the order of kStatNames (the order they are stored in).
constexpr int32_t GameData::GameStats::*kStatFields[] = {
    &GameData::GameStats::Level,
    &GameData::GameStats::XP,
    &GameData::GameStats::Coins,
    &GameData::GameStats::TotalCoins,
    &GameData::GameStats::CoinSquares,
    &GameData::GameStats::Credits,
    &GameData::GameStats::TotalCredits,
    &GameData::GameStats::Score,
    &GameData::GameStats::Chests,
    &GameData::GameStats::Stars,
    &GameData::GameStats::Bingos,
    &GameData::GameStats::Blackouts,
    &GameData::GameStats::MegaBlackouts,
    &GameData::GameStats::UltraBlackouts,
    &GameData::GameStats::TotalCards,
    &GameData::GameStats::TotalInvites,
    &GameData::GameStats::TotalCollectionGifts,
};
// This compares the lengths only. Two names swapped in one table would still compile, so the
// pairing by order has to be kept by hand.
static_assert(std::size(kStatFields) == std::size(kStatNames));
// The 17 integers come first, then the boxed enumeration value and the three lists. The lists are
// system classes, so their entries here name no library of their own.
constexpr M kGameStatsMembers[] = {
    {kStatNames[0], B::Primitive, P::Int32, {}},
    {kStatNames[1], B::Primitive, P::Int32, {}},
    {kStatNames[2], B::Primitive, P::Int32, {}},
    {kStatNames[3], B::Primitive, P::Int32, {}},
    {kStatNames[4], B::Primitive, P::Int32, {}},
    {kStatNames[5], B::Primitive, P::Int32, {}},
    {kStatNames[6], B::Primitive, P::Int32, {}},
    {kStatNames[7], B::Primitive, P::Int32, {}},
    {kStatNames[8], B::Primitive, P::Int32, {}},
    {kStatNames[9], B::Primitive, P::Int32, {}},
    {kStatNames[10], B::Primitive, P::Int32, {}},
    {kStatNames[11], B::Primitive, P::Int32, {}},
    {kStatNames[12], B::Primitive, P::Int32, {}},
    {kStatNames[13], B::Primitive, P::Int32, {}},
    {kStatNames[14], B::Primitive, P::Int32, {}},
    {kStatNames[15], B::Primitive, P::Int32, {}},
    {kStatNames[16], B::Primitive, P::Int32, {}},
    {"SecondChanceItem", B::Class, P::Null, "eCollectionItem"},
    {"OwnedPowerups", B::SystemClass, P::Null, kPowerupList},
    {"OwnedCollectionItems", B::SystemClass, P::Null, kItemList},
    {"CollectedAchievements", B::SystemClass, P::Null, kAchievementList},
};
// .NET stores an enumeration value as an object with this single field. One table serves the three
// enumeration specs, which differ only in class name.
constexpr M kEnumMembers[] = {{"value__", B::Primitive, P::Int32, {}}};
// KeyValuePairs must stay last: the spec of an empty map is made from the first three entries of
// this table.
constexpr M kDictionaryMembers[] = {
    {"Version", B::Primitive, P::Int32, {}},
    {"Comparer", B::SystemClass, P::Null, kComparer},
    {"HashSize", B::Primitive, P::Int32, {}},
    {"KeyValuePairs", B::SystemClass, P::Null, kKeyValuePairArray},
};
constexpr M kKeyValuePairMembers[] = {
    {"key", B::String, P::Null, {}},
    {"value", B::Primitive, P::Int32, {}},
};
// The list itself is a system class, but its array holds a type of the game's library. That is why
// the lists are written and matched with a separate library id for their members.
constexpr M kPowerupListMembers[] = {
    {"_items", B::Class, P::Null, "GameData+OwnedPowerup[]"},
    {"_size", B::Primitive, P::Int32, {}},
    {"_version", B::Primitive, P::Int32, {}},
};
constexpr M kItemListMembers[] = {
    {"_items", B::Class, P::Null, "GameData+OwnedCollectionItem[]"},
    {"_size", B::Primitive, P::Int32, {}},
    {"_version", B::Primitive, P::Int32, {}},
};
constexpr M kAchievementListMembers[] = {
    {"_items", B::Class, P::Null, "GameData+CollectedAchievement[]"},
    {"_size", B::Primitive, P::Int32, {}},
    {"_version", B::Primitive, P::Int32, {}},
};
constexpr M kOwnedPowerupMembers[] = {
    {"Powerup", B::Class, P::Null, "ePowerup"},
    {"Count", B::Primitive, P::Int32, {}},
};
constexpr M kOwnedItemMembers[] = {
    {"Item", B::Class, P::Null, "eCollectionItem"},
    {"Count", B::Primitive, P::Int32, {}},
};
constexpr M kCollectedAchievementMembers[] = {
    {"Achievement", B::Class, P::Null, "eAchievement"},
    {"Date", B::Primitive, P::DateTime, {}},
};
constexpr M kFacebookMembers[] = {{"LoggedInBefore", B::Primitive, P::Boolean, {}}};

// AsWrittenReader recognizes a spec by its address, not by its name. Pass these objects
// themselves; a copy would count as a class not met before, and its metadata would be expected a
// second time.
constexpr NrbfWriter::ClassSpec kGameDataSpec{"GameData", kGameDataMembers};
constexpr NrbfWriter::ClassSpec kGameStatsSpec{"GameData+GameStats", kGameStatsMembers};
constexpr NrbfWriter::ClassSpec kCollectionItemSpec{"eCollectionItem", kEnumMembers};
constexpr NrbfWriter::ClassSpec kPowerupSpec{"ePowerup", kEnumMembers};
constexpr NrbfWriter::ClassSpec kAchievementSpec{"eAchievement", kEnumMembers};
// An empty map has no storage, and then no "KeyValuePairs" member.
constexpr NrbfWriter::ClassSpec kEmptyDictionarySpec{kDictionary,
                                                     std::span<const M>(kDictionaryMembers, 3)};
constexpr NrbfWriter::ClassSpec kDictionarySpec{kDictionary, kDictionaryMembers};
// The comparer has no fields, so its record is the class name and a member count of 0, with no
// values after it.
constexpr NrbfWriter::ClassSpec kComparerSpec{kComparer, {}};
constexpr NrbfWriter::ClassSpec kKeyValuePairSpec{kKeyValuePair, kKeyValuePairMembers};
constexpr NrbfWriter::ClassSpec kPowerupListSpec{kPowerupList, kPowerupListMembers};
constexpr NrbfWriter::ClassSpec kItemListSpec{kItemList, kItemListMembers};
constexpr NrbfWriter::ClassSpec kAchievementListSpec{kAchievementList, kAchievementListMembers};
constexpr NrbfWriter::ClassSpec kOwnedPowerupSpec{"GameData+OwnedPowerup", kOwnedPowerupMembers};
constexpr NrbfWriter::ClassSpec kOwnedItemSpec{"GameData+OwnedCollectionItem", kOwnedItemMembers};
constexpr NrbfWriter::ClassSpec kCollectedAchievementSpec{"GameData+CollectedAchievement",
                                                          kCollectedAchievementMembers};
constexpr NrbfWriter::ClassSpec kFacebookSpec{"FacebookData", kFacebookMembers};

// ---------------------------------------------------------------------------------------------
// Sizes the .NET collections would have after the entries were added one by one.

// A list's capacity: empty, then 4, doubling.
int32_t ListCapacity(size_t size) {
  // An empty list has an array of length 0, and then no null padding follows either.
  if (size == 0) return 0;
  // Sizes 1 to 4 give 4, size 5 gives 8 and size 9 gives 16. Write pads the array with nulls up to
  // this capacity and the matching reader expects exactly that many, so both must use this
  // function.
  size_t capacity = 4;
  while (capacity < size) capacity *= 2;
  return static_cast<int32_t>(capacity);
}

// Trial division by odd numbers up to the square root. For 25, 3 leaves a remainder and 5 divides
// it, so the answer is false.
bool IsPrime(int32_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  // Comparing d with n / d instead of d * d with n keeps the test from overflowing for large n.
  for (int32_t d = 3; d <= n / d; d += 2) {
    if (n % d == 0) return false;
  }
  return true;
}

// The smallest prime of the runtime's table (or past it, a prime) that is at least `min`.
int32_t GetPrime(int32_t min) {
  static constexpr int32_t kPrimes[] = {
      3,    7,    11,   17,   23,   29,   37,   47,    59,    71,    89,    107,   131,  163,
      197,  239,  293,  353,  431,  521,  631,  761,   919,   1103,  1327,  1597,  1931, 2333,
      2801, 3371, 4049, 4861, 5839, 7013, 8419, 10103, 12143, 14591, 17519, 21023, 25229};
  // The table is ascending, so the first entry that is large enough is the smallest one: 6 gives 7
  // and 14 gives 17.
  for (int32_t p : kPrimes) {
    if (p >= min) return p;
  }
  // Past the table the odd numbers are tried in turn, leaving out primes that are one more than a
  // multiple of 101. As n stays odd, it lands exactly on the largest 32-bit value and the loop
  // ends without overflow.
  for (int32_t n = min | 1; n < std::numeric_limits<int32_t>::max(); n += 2) {
    if (IsPrime(n) && (n - 1) % 101 != 0) return n;
  }
  // Reached only when no prime was found below the 32-bit limit; the request itself is then the
  // answer.
  return min;
}

// A map's bucket count: none while empty, 3 with the first entry, then grown to the prime at
// least twice the count each time it is full.
int32_t HashSize(size_t count) {
  if (count == 0) return 0;
  // Counts 1 to 3 give 3, 4 to 7 give 7 and 8 to 17 give 17: 3 doubled is 6, whose next table
  // entry is 7, and 7 doubled is 14, whose next entry is 17.
  int32_t size = 3;
  while (static_cast<size_t>(size) < count) size = GetPrime(size * 2);
  return size;
}

// ---------------------------------------------------------------------------------------------
// Reading: the record graph mapped onto the record, member by member.

class Mapper {
 public:
  // Only a reference to the graph is kept, and the lookups return pointers into its values, so the
  // graph must outlive the mapper.
  explicit Mapper(const NrbfGraph& graph) : g_(graph) {}

  // Empty until something fails; meaningful once one of the readers has returned false.
  const std::string& error() const { return error_; }

  // Returns false so that a reader can fail in one return statement. The first reason is kept and
  // later ones are dropped, so the message names the innermost cause even when callers fail in
  // turn.
  [[gnu::cold, gnu::noinline]] bool Fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
  }

  // Every lookup passes where .NET's writer puts the member, so it is found at once.
  const NrbfValue* Need(const NrbfObject& o, std::string_view owner, std::string_view name,
                        uint32_t hint) {
    // A wrong hint costs a scan by name, not a wrong value. When the member is missing the reason
    // is already recorded, so a caller that gets null only has to return false.
    const NrbfValue* v = g_.Member(o, name, hint);
    if (v == nullptr) [[unlikely]]
      Missing(owner, name);
    return v;
  }

  // The class object a member refers to; `allow_null` lets a null through as nothing.
  bool ClassRef(const NrbfValue& v, std::string_view owner, std::string_view name,
                const NrbfObject*& out, bool allow_null = false) {
    // Cleared first, so that after a true result a null pointer means an allowed null. A dangling
    // reference, a string and an array all end in the same failure as a null that is not allowed.
    out = nullptr;
    if (v.IsNull() && allow_null) return true;
    const NrbfObject* o = g_.Resolve(v);
    if (o == nullptr || o->kind != NrbfObject::Kind::Class) {
      return Bad(owner, name, " is not an object");
    }
    out = o;
    return true;
  }

  bool Bool(const NrbfObject& o, std::string_view owner, std::string_view name, bool& out,
            uint32_t hint = 0) {
    const NrbfValue* v = Need(o, owner, name, hint);
    if (v == nullptr) return false;
    // No conversion from integers here: a member stored as a number is refused even if it holds 0
    // or 1.
    if (!v->Is(P::Boolean)) return Bad(owner, name, " is not a boolean");
    out = v->bits != 0;
    return true;
  }

  // Takes the usual 32-bit value at once and otherwise widens the other integer types to 64 bits
  // and checks the range. An Int64 holding 5 is accepted, one holding 2147483648 is refused.
  bool Int(const NrbfValue& v, std::string_view owner, std::string_view name, int32_t& out) {
    if (v.Is(P::Int32)) [[likely]] {
      out = static_cast<int32_t>(static_cast<uint32_t>(v.bits));
      return true;
    }
    if (v.kind == NrbfValue::Kind::Primitive) {
      int64_t value = 0;
      bool integer = true;
      switch (v.type) {
        case P::Byte:
        case P::UInt16:
        case P::UInt32:
          // The unsigned types need no sign extension, so the raw bits are already the number; a
          // UInt32 above 2147483647 is then stopped by the range check.
          value = static_cast<int64_t>(v.bits);
          break;
        case P::SByte:
          // The cast to the narrow signed type brings the sign back: the bits 0xFF become -1, not
          // 255.
          value = static_cast<int8_t>(v.bits);
          break;
        case P::Int16:
          value = static_cast<int16_t>(v.bits);
          break;
        case P::Int32:
          value = static_cast<int32_t>(static_cast<uint32_t>(v.bits));
          break;
        case P::Int64:
          value = static_cast<int64_t>(v.bits);
          break;
        default:
          // UInt64, the floating-point types, characters and the rest are refused whatever their
          // value.
          integer = false;
      }
      // The range is checked before narrowing, so a large number cannot wrap into a plausible
      // small one.
      if (integer && value >= std::numeric_limits<int32_t>::min() &&
          value <= std::numeric_limits<int32_t>::max()) {
        out = static_cast<int32_t>(value);
        return true;
      }
    }
    return Bad(owner, name, " is not a 32-bit integer");
  }

  bool Int(const NrbfObject& o, std::string_view owner, std::string_view name, int32_t& out,
           uint32_t hint = 0) {
    const NrbfValue* v = Need(o, owner, name, hint);
    return v != nullptr && Int(*v, owner, name, out);
  }

  bool Float(const NrbfObject& o, std::string_view owner, std::string_view name, float& out,
             uint32_t hint = 0) {
    const NrbfValue* v = Need(o, owner, name, hint);
    if (v == nullptr) return false;
    if (v->Is(P::Single)) {
      out = std::bit_cast<float>(static_cast<uint32_t>(v->bits));
    } else if (v->Is(P::Double)) {
      // Narrowing can make a large double infinite. The finite check below looks at the narrowed
      // value, so such a number is refused as well.
      out = static_cast<float>(std::bit_cast<double>(v->bits));
    } else {
      return Bad(owner, name, " is not a number");
    }
    // The game compares and adds to it; no run of the game makes it infinite or NaN.
    if (!std::isfinite(out)) return Bad(owner, name, " is not a finite number");
    return true;
  }

  bool Date(const NrbfObject& o, std::string_view owner, std::string_view name, DateTime& out,
            uint32_t hint = 0) {
    const NrbfValue* v = Need(o, owner, name, hint);
    if (v == nullptr) return false;
    if (!v->Is(P::DateTime)) return Bad(owner, name, " is not a date-time");
    const auto date = DateTime::FromBinary(v->bits);
    // On this failure the output keeps the value it had, because it is assigned only after the
    // conversion has succeeded.
    if (!date) return Bad(owner, name, " is past the last representable date");
    out = *date;
    return true;
  }

  // An enumeration value: an object with the member "value__", or a bare integer; it must lie
  // in 0..max.
  bool Enum(const NrbfObject& o, std::string_view owner, std::string_view name, int32_t max,
            int32_t& out, uint32_t hint = 0) {
    const NrbfValue* v = Need(o, owner, name, hint);
    if (v == nullptr) return false;
    // A reference leads to the boxed object, whose one field holds the number. A primitive is read
    // directly as an integer, and a null fails there as not being one.
    if (v->kind == NrbfValue::Kind::Reference) {
      const NrbfObject* boxed = nullptr;
      if (!ClassRef(*v, owner, name, boxed)) return false;
      const NrbfValue* inner = g_.Member(*boxed, "value__", 0);
      if (inner == nullptr) return Bad(owner, name, " is not an enumeration value");
      if (!Int(*inner, owner, name, out)) return false;
    } else if (!Int(*v, owner, name, out)) {
      return false;
    }
    // The limit is inclusive. At this point the output already holds the refused number, so a
    // caller must not use it after a false result.
    if (out < 0 || out > max) return Unknown(owner, name, out);
    return true;
  }

  // The entries of a list share one layout, and their boxed enumeration values another: their
  // members are found by name in the first entry and by position in the rest.
  struct EntryLayout {
    // Layout 0 is a real layout, so the largest value marks that nothing is remembered yet; the
    // first entry then goes through the lookup by name.
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    uint32_t entry = kNone;  // the entries' layout
    uint32_t key = 0;        // the enumeration member's position in it
    uint32_t second = 0;     // the other member's position
    uint32_t box = kNone;    // the boxed values' layout
    uint32_t value = 0;      // the position of "value__" in it
  };

  // An entry as .NET writes it: under `key_name` a boxed 32-bit enumeration value in 0..max
  // (into `key`), and a member `second_name`, returned. Nothing for any other shape, which the
  // member by member reading then takes or refuses with its reason.
  const NrbfValue* UsualEntry(const NrbfObject& e, std::string_view key_name,
                              std::string_view second_name, int32_t max, EntryLayout& l,
                              int32_t& key) const {
    // A different layout replaces the remembered positions instead of failing, so a list that
    // mixes layouts still reads correctly and merely looks names up more often.
    if (e.layout != l.entry) {
      const NrbfValue* k = g_.Member(e, key_name, 0);
      const NrbfValue* s = g_.Member(e, second_name, 1);
      if (k == nullptr || s == nullptr) return nullptr;
      const NrbfValue* base = g_.values.data() + e.first;
      l.entry = e.layout;
      // The distance from the object's first value is the member's position, which holds for every
      // other object of the same layout.
      l.key = static_cast<uint32_t>(k - base);
      l.second = static_cast<uint32_t>(s - base);
    }
    // An enumeration stored as a bare integer does not resolve to an object and gives nothing
    // here; the member by member reading in MapGameData accepts it.
    const NrbfObject* box = g_.Resolve(g_.values[e.first + l.key]);
    if (box == nullptr || box->kind != NrbfObject::Kind::Class) return nullptr;
    if (box->layout != l.box) {
      const NrbfValue* v = g_.Member(*box, "value__", 0);
      if (v == nullptr) return nullptr;
      l.box = box->layout;
      l.value = static_cast<uint32_t>(v - (g_.values.data() + box->first));
    }
    const NrbfValue& v = g_.values[box->first + l.value];
    if (!v.Is(P::Int32)) return nullptr;
    // Written before the range check, so the key may hold a refused number when nothing is
    // returned. The slower reading that follows sets it again.
    key = static_cast<int32_t>(static_cast<uint32_t>(v.bits));
    if (key < 0 || key > max) return nullptr;
    // The type of this second value is not checked here, because it is a count for two of the
    // lists and a date for the third; each caller tests it.
    return &g_.values[e.first + l.second];
  }

  // A generic list: "_items" (its length is the capacity) and "_size"; calls `element` for
  // each of the first _size entries, which must all be objects. `what` is "owner.name".
  template <typename T, typename F>
  bool List(const NrbfObject& owner_object, std::string_view owner, std::string_view name,
            std::string_view what, uint32_t hint, std::vector<T>& out, F&& element) {
    // The output vector is only reserved here. Adding the entries is the job of the element
    // callback, which also decides whether an entry is acceptable.
    const NrbfValue* v = Need(owner_object, owner, name, hint);
    if (v == nullptr) return false;
    const NrbfObject* list = nullptr;
    if (!ClassRef(*v, owner, name, list, true)) return false;
    if (list == nullptr) return true;  // a null list reads as empty
    int32_t size = 0;
    if (!Int(*list, what, "_size", size, 1)) return false;
    const NrbfValue* items_value = Need(*list, what, "_items", 0);
    if (items_value == nullptr) return false;
    // A list without an array is accepted only when it claims no entries; with a size above 0 the
    // null fails the array check below.
    if (items_value->IsNull() && size == 0) return true;
    const NrbfObject* items = g_.Resolve(*items_value);
    if (items == nullptr || items->kind != NrbfObject::Kind::Array) {
      return Bad(what, "_items", " is not an array");
    }
    // The length counts null slots too, so it is the list's capacity: a size of 5 in an array of 8
    // is in order, a size of 9 is not.
    if (size < 0 || size > items->length) return Bad(what, "_size", " is out of range");
    // Null slots are not stored in the graph, so the reserve is limited by what is really there. A
    // large size over an array of nulls reserves next to nothing.
    out.reserve(std::min<size_t>(static_cast<size_t>(size), g_.Elements(*items).size()));
    const auto elements = g_.Elements(*items);
    // Counts the entries taken and is also the next index that must appear. Stored indexes 0, 1
    // and 3 with size 4 stop at 3, because 2 was expected, and the count of 2 then reveals the
    // null entry.
    int32_t expected = 0;
    for (const NrbfArrayElement& e : elements) {
      // Slots past the size are spare capacity, so whatever they hold is ignored.
      if (e.index >= size) break;
      if (e.index != expected) break;
      const NrbfObject* entry = nullptr;
      if (!ClassRef(e.value, what, "entry", entry)) return false;
      if (!element(*entry)) return false;
      ++expected;
    }
    if (expected != size) return Fail(std::string(what) + " has a null entry");
    return true;
  }

  // Three results are possible: a null member gives a record with no map, a map without stored
  // pairs gives an empty map, and otherwise the pairs are added in file order.
  bool Options(const NrbfObject& root, std::optional<GameData::OptionsMap>& out) {
    const NrbfValue* v = Need(root, "GameData", "Options", 6);
    if (v == nullptr) return false;
    const NrbfObject* map = nullptr;
    if (!ClassRef(*v, "GameData", "Options", map, true)) return false;
    if (map == nullptr) {
      out.reset();
      return true;
    }
    out.emplace();
    const NrbfValue* pairs_value = g_.Member(*map, "KeyValuePairs", 3);
    // An absent member is normal for an empty map, so it is looked up without recording a failure.
    if (pairs_value == nullptr || pairs_value->IsNull()) return true;
    const NrbfObject* pairs = g_.Resolve(*pairs_value);
    if (pairs == nullptr || pairs->kind != NrbfObject::Kind::Array) {
      return Fail("GameData.Options.KeyValuePairs is not an array");
    }
    const auto elements = g_.Elements(*pairs);
    // Unlike a list, the pair array has no separate size, so all its slots must be filled. A
    // length of 3 with 2 stored elements means one of them is null.
    if (static_cast<int32_t>(elements.size()) != pairs->length) {
      return Fail("GameData.Options has a null entry");
    }
    out->reserve(elements.size());
    // A set, not a scan of the keys read so far: a damaged file can hold a great many.
    std::unordered_set<std::string_view> seen;
    seen.reserve(elements.size());
    for (const NrbfArrayElement& e : elements) {
      const NrbfObject* pair = nullptr;
      if (!ClassRef(e.value, "GameData.Options", "entry", pair)) return false;
      const NrbfValue* key_value = Need(*pair, "GameData.Options entry", "key", 0);
      if (key_value == nullptr) return false;
      const NrbfObject* key = g_.Resolve(*key_value);
      if (key == nullptr || key->kind != NrbfObject::Kind::String) {
        return Fail("GameData.Options has a key that is not a text");
      }
      const std::string_view key_text = g_.Text(*key);
      // Checked before the duplicate test, whose message quotes the key.
      if (!IsValidUtf8(key_text)) return Fail("GameData.Options has a key that is not UTF-8");
      int32_t value = 0;
      if (!Int(*pair, "GameData.Options entry", "value", value, 1)) return false;
      // The insert does the lookup and the recording in one step; it reports false when the key
      // was already in the set.
      if (!seen.insert(key_text).second) {
        return Fail("GameData.Options has the key \"" + std::string(key_text) + "\" twice");
      }
      out->emplace_back(std::string(key_text), value);
    }
    return true;
  }

 private:
  // The owner may itself be a path: GameData.Stats and Level give GameData.Stats.Level.
  static std::string Name(std::string_view owner, std::string_view name) {
    std::string s(owner);
    s += '.';
    s += name;
    return s;
  }

  // "owner.name what": kept out of line, as all the failures, so that the readers stay small.
  [[gnu::cold, gnu::noinline]] bool Bad(std::string_view owner, std::string_view name,
                                        std::string_view what) {
    // The third part brings its own leading space, as in GameData.PlayTime is not a number.
    return Fail(Name(owner, name) + std::string(what));
  }
  [[gnu::cold, gnu::noinline]] bool Unknown(std::string_view owner, std::string_view name,
                                            int32_t value) {
    return Fail(Name(owner, name) + " value " + std::to_string(value) + " is unknown");
  }
  // Returns nothing, unlike the other failures, because Need signals the failure with its null
  // pointer.
  [[gnu::cold, gnu::noinline]] void Missing(std::string_view owner, std::string_view name) {
    Fail(std::string(owner) + " has no member " + std::string(name));
  }

  const NrbfGraph& g_;
  std::string error_;
};

// Members may be read in any order here, since the graph is already complete. On failure the
// output can be partly filled, so callers drop it. A root that is not a class object has no
// members and fails at the first lookup.
[[gnu::flatten]] bool MapGameData(Mapper& m, const NrbfObject& root, GameData& out) {
  if (!m.Bool(root, "GameData", "MusicOn", out.MusicOn, 0) ||
      !m.Bool(root, "GameData", "AudioOn", out.AudioOn, 1) ||
      !m.Bool(root, "GameData", "VoiceOn", out.VoiceOn, 2) ||
      !m.Date(root, "GameData", "LastFreeCreditsTime", out.LastFreeCreditsTime, 3) ||
      !m.Float(root, "GameData", "PlayTime", out.PlayTime, 5) || !m.Options(root, out.Options)) {
    return false;
  }
  // The stats object is required: a null here is a failure, while a null options map is not.
  const NrbfValue* stats_value = m.Need(root, "GameData", "Stats", 4);
  const NrbfObject* stats = nullptr;
  if (stats_value == nullptr || !m.ClassRef(*stats_value, "GameData", "Stats", stats)) {
    return false;
  }

  GameData::GameStats& s = out.Stats;
  constexpr std::string_view kStats = "GameData.Stats";
  for (int i = 0; i < kStatCount; ++i) {
    if (!m.Int(*stats, kStats, kStatNames[i], s.*kStatFields[i], static_cast<uint32_t>(i))) {
      return false;
    }
  }
  int32_t second_chance = 0;
  // The limit here is one higher than for the entries of the collection list: MaxCollectionItems
  // itself is accepted as the second chance item but not as an owned one.
  if (!m.Enum(*stats, kStats, "SecondChanceItem", ToInt(eCollectionItem::MaxCollectionItems),
              second_chance, kStatCount)) {
    return false;
  }
  s.SecondChanceItem = static_cast<eCollectionItem>(second_chance);

  // Entries of the usual shape are taken at once; any other goes member by member.
  std::vector<GameData::OwnedPowerup> powerups;
  // The lists are collected in local vectors and handed to the stats only after all three have
  // been read.
  std::vector<GameData::OwnedCollectionItem> items;
  std::vector<GameData::CollectedAchievement> achievements;
  // Each list has its own remembered layout, since the positions of one entry type say nothing
  // about another.
  Mapper::EntryLayout powerup_layout, item_layout, achievement_layout;
  // Shared by the powerup and item callbacks, so that one log line covers both lists however many
  // entries were changed.
  int negative = 0;
  // The Enum limit is inclusive, hence the minus one to leave out the end marker.
  constexpr int32_t kLastPowerup = ToInt(ePowerup::MaxPowerups) - 1;
  constexpr int32_t kLastItem = ToInt(eCollectionItem::MaxCollectionItems) - 1;
  constexpr int32_t kLastAchievement = ToInt(eAchievement::MaxAchievements) - 1;
  const bool lists =
      m.List(*stats, kStats, "OwnedPowerups", "GameData.Stats.OwnedPowerups", kStatCount + 1,
             powerups,
             [&](const NrbfObject& e) {
               int32_t powerup = 0, count = 0;
               const NrbfValue* c =
                   m.UsualEntry(e, "Powerup", "Count", kLastPowerup, powerup_layout, powerup);
               // A count of another integer type takes the slower branch, where Int converts it if
               // it fits in 32 bits.
               if (c != nullptr && c->Is(P::Int32)) {
                 count = static_cast<int32_t>(static_cast<uint32_t>(c->bits));
               } else if (!m.Enum(e, "OwnedPowerup", "Powerup", kLastPowerup, powerup) ||
                          !m.Int(e, "OwnedPowerup", "Count", count, 1)) {
                 return false;
               }
               negative += count < 0 ? 1 : 0;
               // A stored count of -3 is kept as an entry with 0; the entry itself is not dropped.
               powerups.push_back({static_cast<ePowerup>(powerup), std::max(0, count)});
               return true;
             }) &&
      m.List(*stats, kStats, "OwnedCollectionItems", "GameData.Stats.OwnedCollectionItems",
             kStatCount + 2, items,
             [&](const NrbfObject& e) {
               int32_t item = 0, count = 0;
               const NrbfValue* c = m.UsualEntry(e, "Item", "Count", kLastItem, item_layout, item);
               if (c != nullptr && c->Is(P::Int32)) {
                 count = static_cast<int32_t>(static_cast<uint32_t>(c->bits));
               } else if (!m.Enum(e, "OwnedCollectionItem", "Item", kLastItem, item) ||
                          !m.Int(e, "OwnedCollectionItem", "Count", count, 1)) {
                 return false;
               }
               negative += count < 0 ? 1 : 0;
               items.push_back({static_cast<eCollectionItem>(item), std::max(0, count)});
               return true;
             }) &&
      m.List(*stats, kStats, "CollectedAchievements", "GameData.Stats.CollectedAchievements",
             kStatCount + 3, achievements, [&](const NrbfObject& e) {
               int32_t achievement = 0;
               std::optional<DateTime> date;
               const NrbfValue* d = m.UsualEntry(e, "Achievement", "Date", kLastAchievement,
                                                 achievement_layout, achievement);
               // Bits that FromBinary refuses leave the date empty, so the slower reading below
               // runs and records the reason.
               if (d != nullptr && d->Is(P::DateTime)) date = DateTime::FromBinary(d->bits);
               if (!date) {
                 // Gives the slower reading a date to write into; it is used only if that reading
                 // succeeds.
                 date.emplace();
                 if (!m.Enum(e, "CollectedAchievement", "Achievement", kLastAchievement,
                             achievement) ||
                     !m.Date(e, "CollectedAchievement", "Date", *date, 1)) {
                   return false;
                 }
               }
               achievements.push_back({static_cast<eAchievement>(achievement), *date});
               return true;
             });
  // The three lists are joined with a logical and, so reading stopped at the first one that
  // failed, and its reason is the one kept in the mapper.
  if (!lists) return false;
  // No play makes a count negative; such an entry reads as none left.
  if (negative > 0) {
    engine::Log::Info("Save file: " + std::to_string(negative) + " negative counts read as 0");
  }
  s.SetPowerupEntries(std::move(powerups));
  s.SetCollectionItemEntries(std::move(items));
  s.SetAchievementEntries(std::move(achievements));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Reading a file laid out exactly as Write lays it out (every save the game writes): the
// records are walked in the writer's order, each byte matched or taken as a value, with no
// graph in between. Every value passes the checks the mapping above makes; anything else
// (another layout, ids, names or sizes the writer would not produce, a value the mapping would
// refuse or change) makes it give up, and the caller reads the file through the graph.

class AsWrittenReader {
 public:
  // The whole state is two pointers and small tables of ids, so a plain copy of the reader serves
  // as a restore point.
  explicit AsWrittenReader(std::span<const uint8_t> in)
      : p_(in.data()), end_(in.data() + in.size()) {}

  // Ids are not read from the file but counted as the writer counts them and then compared. Each
  // call must therefore stand at the same step as its counterpart in Write.
  int32_t NextId() { return ++counter_; }

  bool Header(int32_t root) {
    // Record type 0 opens the message, followed by the root id, the header id -1 and the format
    // version 1.0.
    return Byte(0) && Int32Is(root) && Int32Is(-1) && Int32Is(1) && Int32Is(0);
  }
  bool Library(std::string_view name, int32_t& id) {
    // The id is taken before anything is matched, as the library uses the same counter as the
    // objects: the root is 1 and the library 2.
    id = NextId();
    return Byte(12) && Int32Is(id) && LpsIs(name);
  }
  // The writer's Class: the first instance of a spec carries its metadata, later ones refer
  // to that first instance.
  [[gnu::always_inline]] bool Class(int32_t id, const NrbfWriter::ClassSpec& spec, int32_t library,
                                    int32_t member_library = -1) {
    // List entries alternate between two specs: the two latest are tried first.
    if (recent_[0].spec == &spec) return ClassWithId(id, recent_[0].id);
    if (recent_[1].spec == &spec) return ClassWithId(id, recent_[1].id);
    return OtherClass(id, spec, library, member_library);
  }

 private:
  [[gnu::noinline]] bool OtherClass(int32_t id, const NrbfWriter::ClassSpec& spec, int32_t library,
                                    int32_t member_library) {
    // Covers a spec's first use and a return to one that has dropped out of the two latest. A spec
    // enters the latest two on its second use, not its first.
    for (uint32_t i = 0; i < written_count_; ++i) {
      if (written_[i].spec == &spec) {
        // Replaces the slot filled longer ago, then flips the index so that the other slot is
        // next.
        recent_[oldest_] = written_[i];
        oldest_ ^= 1;
        return ClassWithId(id, written_[i].id);
      }
    }
    // A full player file with options uses 14 specs. When adding more than two, raise kMaxSpecs,
    // or each such file will be given up here and read through the graph.
    if (written_count_ == kMaxSpecs) return false;
    // Recorded before its bytes are matched. That does no harm after a mismatch, because the
    // reader is then abandoned or, for the options map, restored from a copy.
    written_[written_count_++] = {&spec, id};
    // Record type 4 is a system class with members and types; type 5 is the same for a class from
    // a library, whose id comes at the end of the metadata.
    if (!Byte(library == 0 ? 4 : 5) || !Int32Is(id) || !LpsIs(spec.name) ||
        !Int32Is(static_cast<int32_t>(spec.members.size()))) {
      return false;
    }
    // The format stores the metadata by column: all member names, then all type bytes, then the
    // extra type information. That is why the members are walked three times.
    for (const NrbfWriter::Member& m : spec.members) {
      if (!LpsIs(m.name)) return false;
    }
    for (const NrbfWriter::Member& m : spec.members) {
      if (!Byte(static_cast<uint8_t>(m.type))) return false;
    }
    // For the lists the class is a system class with library 0, while the type of its array
    // belongs to the game's library; the separate argument carries that id.
    const int32_t types_library = member_library < 0 ? library : member_library;
    for (const NrbfWriter::Member& m : spec.members) {
      switch (m.type) {
        case B::Primitive:
        case B::PrimitiveArray:
          if (!Byte(static_cast<uint8_t>(m.primitive))) return false;
          break;
        case B::SystemClass:
          if (!LpsIs(m.className)) return false;
          break;
        case B::Class:
          if (!LpsIs(m.className) || !Int32Is(types_library)) return false;
          break;
        // A string member has no extra type information after its type byte.
        default:
          break;
      }
    }
    return library == 0 || Int32Is(library);
  }

 public:
  // Booleans as the writer writes them: 0 or 1.
  bool Bool(bool& out) {
    if (p_ == end_ || *p_ > 1) return false;
    out = *p_++ != 0;
    return true;
  }
  [[gnu::always_inline]] bool Int32(int32_t& out) {
    // Comparing the distance to the end, rather than advancing first, avoids forming a pointer
    // beyond the data.
    if (end_ - p_ < 4) return false;
    const uint32_t v = Le32(p_);
    p_ += 4;
    out = static_cast<int32_t>(v);
    return true;
  }
  // On a mismatch the four bytes are already consumed. Nothing steps back, so a false result ends
  // the walk unless the caller kept a copy.
  bool Int32Is(int32_t expected) {
    int32_t v = 0;
    return Int32(v) && v == expected;
  }
  // Infinity and NaN pass here; the one caller tests for them itself.
  bool Single(float& out) {
    int32_t bits = 0;
    if (!Int32(bits)) return false;
    out = std::bit_cast<float>(bits);
    return true;
  }
  bool Date(DateTime& out) {
    if (end_ - p_ < 8) return false;
    const uint64_t v = Le<uint64_t>(p_);
    p_ += 8;
    const auto date = DateTime::FromBinary(v);
    if (!date) return false;
    out = *date;
    return true;
  }
  [[gnu::always_inline]] bool Reference(int32_t id) {
    // A reference is the byte 9 and a four-byte id, tested together before the position moves.
    if (end_ - p_ < 5 || p_[0] != 9 || Le32(p_ + 1) != static_cast<uint32_t>(id)) return false;
    p_ += 5;
    return true;
  }
  bool Null() { return Byte(10); }
  bool Nulls(int32_t count) {
    // The form depends on the number of nulls: none writes nothing, one is record 10, 2 to 255 are
    // record 13 with a one-byte count and more are record 14 with a four-byte count. A list of 5
    // in an array of 8 ends with the bytes 13 and 3.
    if (count <= 0) return true;
    if (count == 1) return Null();
    if (count < 256) return Byte(13) && Byte(static_cast<uint8_t>(count));
    return Byte(14) && Int32Is(count);
  }
  // The text is a view into the input and must be copied before the input goes away.
  bool String(int32_t id, std::string_view& text) { return Byte(6) && Int32Is(id) && Lps(text); }
  bool ClassArray(int32_t id, int32_t length, std::string_view element_class, int32_t library) {
    // After the record type and the id come the array type 0 for a plain single dimension, the
    // rank 1 and the length. The element type follows, with a library id only for the game's own
    // classes.
    if (!Byte(7) || !Int32Is(id) || !Byte(0) || !Int32Is(1) || !Int32Is(length)) return false;
    if (library == 0) return Byte(static_cast<uint8_t>(B::SystemClass)) && LpsIs(element_class);
    return Byte(static_cast<uint8_t>(B::Class)) && LpsIs(element_class) && Int32Is(library);
  }
  bool End() { return Byte(11); }

  // Looks without consuming, which lets the caller choose between a reference and a null.
  bool Peek(uint8_t b) const { return p_ != end_ && *p_ == b; }
  size_t Remaining() const { return static_cast<size_t>(end_ - p_); }

 private:
  // The record of an instance of a class met before, as one load.
  [[gnu::always_inline]] bool ClassWithId(int32_t id, int32_t first_id) {
    // The record has nine bytes: the type 1, the object's own id and the id of the instance that
    // carried the metadata. For enumerations and pairs that second id is negative, as the first
    // instance was written inline.
    if (end_ - p_ < 9 || p_[0] != 1 || Le32(p_ + 1) != static_cast<uint32_t>(id) ||
        Le32(p_ + 5) != static_cast<uint32_t>(first_id)) {
      return false;
    }
    p_ += 9;
    return true;
  }
  template <typename T>
  static T Le(const uint8_t* at) {
    T v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Copied rather than read through a cast pointer, since values in the stream have no
      // alignment.
      std::memcpy(&v, at, sizeof v);
    } else {
      // Goes from the last byte to the first, so the byte at the highest address becomes the most
      // significant one.
      for (size_t i = sizeof v; i-- > 0;) v = static_cast<T>(v << 8 | at[i]);
    }
    return v;
  }
  static uint32_t Le32(const uint8_t* at) { return Le<uint32_t>(at); }
  bool Byte(uint8_t expected) {
    if (p_ == end_ || *p_ != expected) return false;
    ++p_;
    return true;
  }
  // A length as the writer encodes it: the fewest 7-bit groups (texts here are short: at
  // most two groups), then the UTF-8 bytes.
  bool Lps(std::string_view& out) {
    if (p_ == end_) return false;
    size_t length = *p_++;
    if (length >= 0x80) {
      // A second byte of 0 would be a longer form than needed, and one of 0x80 or more would
      // announce a third group. Both give up, which limits texts here to 16383 bytes.
      if (p_ == end_ || *p_ == 0 || *p_ >= 0x80) return false;
      // A length of 200 is stored as 0xC8 0x01: the low seven bits give 72 and the second group
      // adds 128.
      length = (length & 0x7F) | (size_t{*p_++} << 7);
    }
    if (static_cast<size_t>(end_ - p_) < length) return false;
    out = std::string_view(reinterpret_cast<const char*>(p_), length);
    p_ += length;
    return true;
  }
  bool LpsIs(std::string_view expected) {
    std::string_view text;
    return Lps(text) && text == expected;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  // The last id handed out; the first call to NextId returns 1.
  int32_t counter_ = 0;
  struct Written {
    const NrbfWriter::ClassSpec* spec = nullptr;
    int32_t id = 0;
  };
  static constexpr uint32_t kMaxSpecs = 16;
  Written written_[kMaxSpecs];
  // Copies of entries in written_. An empty slot has a null spec and so matches nothing.
  Written recent_[2];
  uint32_t oldest_ = 0;  // of recent_
  uint32_t written_count_ = 0;
};

// The largest option map taken this way: the keys are checked against each other one by one.
constexpr int32_t kAsWrittenMaxOptions = 16;

// The steps of Write, each matched. Fills `out` and returns true only when every record is
// the one Write would put there and every value reads as the mapping reads it.
bool ReadAsWrittenInto(std::span<const uint8_t> bytes, GameData& out) {
  // Every call to NextId here pairs with one in Write. With options the ids run: root 1, library
  // 2, stats 3, options 4, second chance item -5, lists 6 to 8. On false the output may be partly
  // filled and the caller discards it.
  AsWrittenReader r(bytes);
  const int32_t root = r.NextId();
  int32_t lib = 0;
  if (!r.Header(root) || !r.Library(kLibrary, lib) || !r.Class(root, kGameDataSpec, lib) ||
      !r.Bool(out.MusicOn) || !r.Bool(out.AudioOn) || !r.Bool(out.VoiceOn) ||
      !r.Date(out.LastFreeCreditsTime)) {
    return false;
  }
  const int32_t stats_id = r.NextId();
  // The stats object is only referenced at this point and follows later, so its id is fixed now
  // and checked again when its record arrives.
  if (!r.Reference(stats_id) || !r.Single(out.PlayTime) || !std::isfinite(out.PlayTime)) {
    return false;
  }
  // Type 9 is a reference, so a map exists. Without one no id may be taken, or all later ids would
  // be off by one.
  const bool has_options = r.Peek(9);
  const int32_t options_id = has_options ? r.NextId() : 0;
  if (has_options ? !r.Reference(options_id) : !r.Null()) return false;

  GameData::GameStats& s = out.Stats;
  if (!r.Class(stats_id, kGameStatsSpec, lib)) return false;
  for (auto field : kStatFields) {
    if (!r.Int32(s.*field)) return false;
  }
  int32_t second_chance = 0;
  // Objects written inline carry the counter negated, but they still use up a number of it.
  if (!r.Class(-r.NextId(), kCollectionItemSpec, lib) || !r.Int32(second_chance) ||
      second_chance < 0 || second_chance > ToInt(eCollectionItem::MaxCollectionItems)) {
    return false;
  }
  s.SecondChanceItem = static_cast<eCollectionItem>(second_chance);
  // A braced list is evaluated from left to right, so the ids are certain to be ascending in list
  // order.
  const int32_t list_ids[3] = {r.NextId(), r.NextId(), r.NextId()};
  for (int32_t id : list_ids) {
    if (!r.Reference(id)) return false;
  }

  int32_t comparer_id = 0, pairs_id = 0, option_count = 0;
  if (has_options) {
    // The map's metadata tells whether it has entries; its count follows.
    const AsWrittenReader before = r;
    bool filled = r.Class(options_id, kDictionarySpec, 0);
    if (!filled) {
      // The filled and the empty map share a class name and differ in member count, 4 against 3.
      // The failed attempt has already moved the position and recorded its spec; restoring the
      // copy undoes both.
      r = before;
      if (!r.Class(options_id, kEmptyDictionarySpec, 0)) return false;
    }
    // The number read is the map's Version, which the writer sets to the entry count. Whether it
    // truly is the count shows further on, when the bucket count and the array length have to
    // agree with it.
    if (!r.Int32(option_count) || (filled ? option_count <= 0 : option_count != 0) ||
        option_count > kAsWrittenMaxOptions) {
      return false;
    }
    comparer_id = r.NextId();
    if (!r.Reference(comparer_id) || !r.Int32Is(HashSize(static_cast<size_t>(option_count)))) {
      return false;
    }
    if (filled) {
      pairs_id = r.NextId();
      if (!r.Reference(pairs_id)) return false;
    }
  }

  const NrbfWriter::ClassSpec* list_specs[3] = {&kPowerupListSpec, &kItemListSpec,
                                                &kAchievementListSpec};
  int32_t sizes[3] = {};
  int32_t array_ids[3] = {};
  for (int i = 0; i < 3; ++i) {
    array_ids[i] = r.NextId();
    // The list's version must equal its size, as Write stores it. A list whose version differs is
    // left to the graph, where the version is not looked at.
    if (!r.Class(list_ids[i], *list_specs[i], 0, lib) || !r.Reference(array_ids[i]) ||
        !r.Int32(sizes[i]) || sizes[i] < 0 || !r.Int32Is(sizes[i])) {
      return false;
    }
  }
  // Each entry takes more than 20 bytes: larger sizes cannot be in the data (and are not
  // reserved for).
  if (static_cast<size_t>(sizes[0]) + sizes[1] + sizes[2] > r.Remaining() / 20) return false;

  if (has_options) {
    // The comparer comes after the three lists although it belongs to the map: objects follow in
    // the order in which they were first referenced.
    if (!r.Class(comparer_id, kComparerSpec, 0)) return false;
    out.Options.emplace();
  } else {
    out.Options.reset();
  }
  if (pairs_id != 0) {
    if (!r.ClassArray(pairs_id, option_count, kKeyValuePair, 0)) return false;
    GameData::OptionsMap& options = *out.Options;
    options.reserve(static_cast<size_t>(option_count));
    // Views are enough for the duplicate check, as the input outlives this function's work; the
    // record gets its own copies.
    std::string_view keys[kAsWrittenMaxOptions];
    for (int32_t k = 0; k < option_count; ++k) {
      int32_t value = 0;
      // The conditions run from left to right, so the pair takes its id before its key does. With
      // options the arrays have ids 11 to 13, the first pair is -14 and its key 15.
      if (!r.Class(-r.NextId(), kKeyValuePairSpec, 0) || !r.String(r.NextId(), keys[k]) ||
          !r.Int32(value) || !IsValidUtf8(keys[k]) ||
          std::find(keys, keys + k, keys[k]) != keys + k) {
        return false;
      }
      options.emplace_back(std::string(keys[k]), value);
    }
  }

  constexpr std::string_view kElementClasses[3] = {
      "GameData+OwnedPowerup", "GameData+OwnedCollectionItem", "GameData+CollectedAchievement"};
  int32_t first_entry_ids[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The file holds only the size; the capacity follows from it and must match the stored array
    // length.
    const int32_t capacity = ListCapacity(static_cast<size_t>(sizes[i]));
    if (!r.ClassArray(array_ids[i], capacity, kElementClasses[i], lib)) return false;
    for (int32_t k = 0; k < sizes[i]; ++k) {
      const int32_t id = r.NextId();
      // The entries of one array get consecutive ids, so the first one is enough: entry k is
      // expected later under that id plus k.
      if (k == 0) first_entry_ids[i] = id;
      if (!r.Reference(id)) return false;
    }
    if (!r.Nulls(capacity - sizes[i])) return false;
  }

  constexpr int32_t kLastPowerup = ToInt(ePowerup::MaxPowerups) - 1;
  constexpr int32_t kLastItem = ToInt(eCollectionItem::MaxCollectionItems) - 1;
  constexpr int32_t kLastAchievement = ToInt(eAchievement::MaxAchievements) - 1;
  // A negative count is read as 0 (and logged) by the mapping: left to it.
  std::vector<GameData::OwnedPowerup> powerups(static_cast<size_t>(sizes[0]));
  for (int32_t k = 0; k < sizes[0]; ++k) {
    int32_t powerup = 0, count = 0;
    // An entry is its own record, then the boxed enumeration inline, its number and the count. The
    // first entry of each type also carries the class metadata, which Class takes care of.
    if (!r.Class(first_entry_ids[0] + k, kOwnedPowerupSpec, lib) ||
        !r.Class(-r.NextId(), kPowerupSpec, lib) || !r.Int32(powerup) || powerup < 0 ||
        powerup > kLastPowerup || !r.Int32(count) || count < 0) {
      return false;
    }
    powerups[static_cast<size_t>(k)] = {static_cast<ePowerup>(powerup), count};
  }
  std::vector<GameData::OwnedCollectionItem> items(static_cast<size_t>(sizes[1]));
  for (int32_t k = 0; k < sizes[1]; ++k) {
    int32_t item = 0, count = 0;
    // The metadata of this enumeration came with SecondChanceItem, so even the first item's boxed
    // value refers back to that record.
    if (!r.Class(first_entry_ids[1] + k, kOwnedItemSpec, lib) ||
        !r.Class(-r.NextId(), kCollectionItemSpec, lib) || !r.Int32(item) || item < 0 ||
        item > kLastItem || !r.Int32(count) || count < 0) {
      return false;
    }
    items[static_cast<size_t>(k)] = {static_cast<eCollectionItem>(item), count};
  }
  std::vector<GameData::CollectedAchievement> achievements(static_cast<size_t>(sizes[2]));
  for (int32_t k = 0; k < sizes[2]; ++k) {
    int32_t achievement = 0;
    GameData::CollectedAchievement& e = achievements[static_cast<size_t>(k)];
    // The date is read straight into the element of the vector, while the enumeration is checked
    // as a number before it is cast.
    if (!r.Class(first_entry_ids[2] + k, kCollectedAchievementSpec, lib) ||
        !r.Class(-r.NextId(), kAchievementSpec, lib) || !r.Int32(achievement) || achievement < 0 ||
        achievement > kLastAchievement || !r.Date(e.Date)) {
      return false;
    }
    e.Achievement = static_cast<eAchievement>(achievement);
  }
  // The entries are handed over only after the end record has matched, so a file cut short at that
  // point does not count as read.
  if (!r.End()) return false;
  s.SetPowerupEntries(std::move(powerups));
  s.SetCollectionItemEntries(std::move(items));
  s.SetAchievementEntries(std::move(achievements));
  return true;
}

// Puts the common beginning before a reason, as in not a readable save file: no root object.
std::string Damaged(const std::string& why) { return "not a readable save file: " + why; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing: the objects in the order .NET's writer puts them: the root, then every referenced
// object in the order first referenced; enumeration values and key/value pairs inline (with
// negative ids); strings inline where first met.

std::vector<uint8_t> NrbfGameData::Write(const GameData& given) {
  // Never a file the reader refuses (a record changed field by field can hold anything).
  std::optional<GameData> storable;
  // The corrected copy is made only for a record that needs it; the usual record is written from
  // the caller's object without copying.
  if (!IsStorable(given)) storable = StorableForm(given);
  const GameData& record = storable ? *storable : given;
  const GameData::GameStats& s = record.Stats;
  const auto& powerups = s.PowerupEntries();
  const auto& items = s.CollectionItemEntries();
  const auto& achievements = s.AchievementEntries();
  // About 31 bytes per list entry, 3 KB for the rest.
  NrbfWriter w(3200 + 40 * (powerups.size() + items.size() + achievements.size()) +
               (record.Options ? 48 * record.Options->size() : 0));

  // Ids are handed out when an object is first referenced, not when it is written. The order of
  // these calls is part of the file's layout and is repeated in ReadAsWrittenInto.
  const int32_t root = w.NextId();
  w.Header(root);
  const int32_t lib = w.Library(kLibrary);
  // The values after this record must follow kGameDataMembers exactly, since nothing in the stream
  // marks which value belongs to which member.
  w.Class(root, kGameDataSpec, lib);
  w.Bool(record.MusicOn);
  w.Bool(record.AudioOn);
  w.Bool(record.VoiceOn);
  w.Date(record.LastFreeCreditsTime);
  // Reserved here and used again when the stats record is written, after the root's last member.
  const int32_t stats_id = w.NextId();
  w.Reference(stats_id);
  w.Single(record.PlayTime);
  // Without a map no number is drawn from the counter, and 0 simply stands for no object.
  const int32_t options_id = record.Options ? w.NextId() : 0;
  if (record.Options) {
    w.Reference(options_id);
  } else {
    w.Null();
  }

  // Stats
  w.Class(stats_id, kGameStatsSpec, lib);
  for (auto field : kStatFields) w.Int32(s.*field);
  w.Class(-w.NextId(), kCollectionItemSpec, lib);
  w.Int32(ToInt(s.SecondChanceItem));
  // The braces guarantee evaluation from left to right; the reader counts on the same ascending
  // ids.
  const int32_t list_ids[3] = {w.NextId(), w.NextId(), w.NextId()};
  for (int32_t id : list_ids) w.Reference(id);

  // Options
  int32_t comparer_id = 0, pairs_id = 0;
  const size_t option_count = record.Options ? record.Options->size() : 0;
  if (record.Options) {
    // The spec decides whether a fourth value is announced, so it must agree with the test below
    // that writes the reference to the pairs.
    w.Class(options_id, option_count > 0 ? kDictionarySpec : kEmptyDictionarySpec, 0);
    w.Int32(static_cast<int32_t>(option_count));  // Version: one change per entry added
    comparer_id = w.NextId();
    w.Reference(comparer_id);
    w.Int32(HashSize(option_count));
    if (option_count > 0) {
      pairs_id = w.NextId();
      w.Reference(pairs_id);
    }
  }

  // The three lists
  const NrbfWriter::ClassSpec* list_specs[3] = {&kPowerupListSpec, &kItemListSpec,
                                                &kAchievementListSpec};
  const size_t sizes[3] = {powerups.size(), items.size(), achievements.size()};
  int32_t array_ids[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The first library argument says that the list is a system class, the second names the
    // library of its array's type.
    w.Class(list_ids[i], *list_specs[i], 0, lib);
    array_ids[i] = w.NextId();
    w.Reference(array_ids[i]);
    w.Int32(static_cast<int32_t>(sizes[i]));
    w.Int32(static_cast<int32_t>(sizes[i]));  // _version: one change per entry added
  }

  if (record.Options) w.Class(comparer_id, kComparerSpec, 0);
  // The id is 0 both without a map and with an empty one, and in neither case is there an array to
  // write.
  if (pairs_id != 0) {
    w.ClassArray(pairs_id, static_cast<int32_t>(option_count), kKeyValuePair, 0);
    for (const auto& [key, value] : *record.Options) {
      // Each pair uses two numbers of the counter, a negated one for the pair and a positive one
      // for its key, because the key can be referenced and is written inline where first met.
      w.Class(-w.NextId(), kKeyValuePairSpec, 0);
      w.String(w.NextId(), key);
      w.Int32(value);
    }
  }

  // The lists' arrays; their entries are referenced and follow.
  constexpr std::string_view kElementClasses[3] = {
      "GameData+OwnedPowerup", "GameData+OwnedCollectionItem", "GameData+CollectedAchievement"};
  int32_t first_entry_ids[3] = {};
  for (int i = 0; i < 3; ++i) {
    // Five powerups give a capacity of 8: five references are written, then one record standing
    // for three nulls.
    const int32_t capacity = ListCapacity(sizes[i]);
    w.ClassArray(array_ids[i], capacity, kElementClasses[i], lib);
    for (size_t k = 0; k < sizes[i]; ++k) {
      const int32_t id = w.NextId();
      // For an empty list this stays 0 and is not used, as the loop over its entries does not run.
      if (k == 0) first_entry_ids[i] = id;
      w.Reference(id);
    }
    w.Nulls(capacity - static_cast<int32_t>(sizes[i]));
  }

  // The entries follow grouped by list, in the order in which the arrays referenced them; their
  // ids were fixed there and are recomputed from the first one.
  for (size_t k = 0; k < powerups.size(); ++k) {
    w.Class(first_entry_ids[0] + static_cast<int32_t>(k), kOwnedPowerupSpec, lib);
    w.Class(-w.NextId(), kPowerupSpec, lib);
    w.Int32(ToInt(powerups[k].Powerup));
    w.Int32(powerups[k].Count);
  }
  for (size_t k = 0; k < items.size(); ++k) {
    w.Class(first_entry_ids[1] + static_cast<int32_t>(k), kOwnedItemSpec, lib);
    // The boxed value is written between the entry's record and its count because Item is the
    // entry's first member.
    w.Class(-w.NextId(), kCollectionItemSpec, lib);
    w.Int32(ToInt(items[k].Item));
    w.Int32(items[k].Count);
  }
  for (size_t k = 0; k < achievements.size(); ++k) {
    w.Class(first_entry_ids[2] + static_cast<int32_t>(k), kCollectedAchievementSpec, lib);
    w.Class(-w.NextId(), kAchievementSpec, lib);
    w.Int32(ToInt(achievements[k].Achievement));
    w.Date(achievements[k].Date);
  }
  w.End();
  return w.Take();
}

// The same frame as for the player record, with a root that has one boolean and refers to nothing,
// so ids 1 and 2 are the only ones.
std::vector<uint8_t> NrbfGameData::Write(const FacebookData& record) {
  NrbfWriter w(160);
  const int32_t root = w.NextId();
  w.Header(root);
  const int32_t lib = w.Library(kLibrary);
  w.Class(root, kFacebookSpec, lib);
  w.Bool(record.LoggedInBefore);
  w.End();
  return w.Take();
}

std::optional<GameData> NrbfGameData::ReadAsWritten(std::span<const uint8_t> bytes) {
  std::optional<GameData> record(std::in_place);
  // A partly filled record is dropped here. An empty result means that the layout is not the
  // writer's, not that the file is damaged.
  if (!ReadAsWrittenInto(bytes, *record)) record.reset();
  return record;
}

ReadResult<GameData> NrbfGameData::ReadGameData(std::span<const uint8_t> bytes) {
  // Failing here is not an error; the second reading begins with the same bytes and a new record.
  if (auto record = ReadAsWritten(bytes)) return std::move(*record);
  return ReadGameDataThroughGraph(bytes);
}

// The class name of the root is not compared: what counts is that the needed members exist with
// usable types. The option keys are copied into the record, so it does not depend on the graph
// after the return.
ReadResult<GameData> NrbfGameData::ReadGameDataThroughGraph(std::span<const uint8_t> bytes) {
  auto graph = NrbfReader::Parse(bytes);
  if (!graph) return ReadError{Damaged(graph.error())};
  const NrbfObject* root = graph.value().Root();
  if (root == nullptr) return ReadError{Damaged("no root object")};
  Mapper m(graph.value());
  GameData record;
  if (!MapGameData(m, *root, record)) return ReadError{Damaged(m.error())};
  return record;
}

// Goes straight to the graph, as there is no byte by byte reading for this record.
ReadResult<FacebookData> NrbfGameData::ReadFacebookData(std::span<const uint8_t> bytes) {
  auto graph = NrbfReader::Parse(bytes);
  if (!graph) return ReadError{Damaged(graph.error())};
  const NrbfObject* root = graph.value().Root();
  if (root == nullptr) return ReadError{Damaged("no root object")};
  Mapper m(graph.value());
  FacebookData record;
  if (!m.Bool(*root, "FacebookData", "LoggedInBefore", record.LoggedInBefore)) {
    return ReadError{Damaged(m.error())};
  }
  return record;
}

ReadResult<std::variant<GameData, FacebookData>> NrbfGameData::ReadAny(
    std::span<const uint8_t> bytes) {
  // Matches player files only, because the root's class name and members are compared; a Facebook
  // file fails there and continues below.
  if (auto record = ReadAsWritten(bytes)) {
    return std::variant<GameData, FacebookData>(std::move(*record));
  }
  auto graph = NrbfReader::Parse(bytes);
  if (!graph) return ReadError{Damaged(graph.error())};
  const NrbfGraph& g = graph.value();
  const NrbfObject* root_object = g.Root();
  if (root_object == nullptr) return ReadError{Damaged("no root object")};
  const NrbfObject& root = *root_object;
  Mapper m(g);
  // The members decide, not the class name. A root with neither Stats nor LoggedInBefore is
  // treated as a player record, so its error speaks of GameData.
  if (g.Member(root, "Stats") == nullptr && g.Member(root, "LoggedInBefore") != nullptr) {
    FacebookData record;
    if (!m.Bool(root, "FacebookData", "LoggedInBefore", record.LoggedInBefore)) {
      return ReadError{Damaged(m.error())};
    }
    return std::variant<GameData, FacebookData>(record);
  }
  GameData record;
  if (!MapGameData(m, root, record)) return ReadError{Damaged(m.error())};
  return std::variant<GameData, FacebookData>(std::move(record));
}

}  // namespace tb

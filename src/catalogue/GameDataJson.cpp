/*
 * Turns the player record into ordered JSON and back, in a short form and a full one that adds the
 * dates and the options. Both writers bring the record to its storable form first, and the full
 * writer builds on the short one's output. Both readers share ReadRecord, which fills in a new
 * record, so a field left out keeps a new record's value; the full reader then lays dates and
 * options over the result. The first error ends a read, and the caller gets its message instead of
 * a half-read record.
 */
#include "catalogue/GameDataJson.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

namespace tb {
namespace {

using Json = nlohmann::ordered_json;

// Ties a JSON key to the counter it stands for, so that writing, reading and the strict key check
// all work from one table.
struct StatField {
  const char* name;
  int32_t GameData::GameStats::*field;
};

// The order here is the order of the keys in the written "Stats". A new row is enough for a plain
// counter; a field of any other kind needs its own code in ToJson and ReadRecord, and its key in
// ReadRecord's strict check.
constexpr StatField kStats[] = {
    {"Level", &GameData::GameStats::Level},
    {"XP", &GameData::GameStats::XP},
    {"Coins", &GameData::GameStats::Coins},
    {"TotalCoins", &GameData::GameStats::TotalCoins},
    {"CoinSquares", &GameData::GameStats::CoinSquares},
    {"Credits", &GameData::GameStats::Credits},
    {"TotalCredits", &GameData::GameStats::TotalCredits},
    {"Score", &GameData::GameStats::Score},
    {"Chests", &GameData::GameStats::Chests},
    {"Stars", &GameData::GameStats::Stars},
    {"Bingos", &GameData::GameStats::Bingos},
    {"Blackouts", &GameData::GameStats::Blackouts},
    {"MegaBlackouts", &GameData::GameStats::MegaBlackouts},
    {"UltraBlackouts", &GameData::GameStats::UltraBlackouts},
    {"TotalCards", &GameData::GameStats::TotalCards},
    {"TotalInvites", &GameData::GameStats::TotalInvites},
    {"TotalCollectionGifts", &GameData::GameStats::TotalCollectionGifts},
};

// Typed field readers that share one error message. Each returns false on bad input; a named field
// that is absent counts as success and leaves `out` alone, so calls can be chained with && and
// stop at the first error.
class Reader {
 public:
  const std::string& error() const { return error_; }

  // Keeps the first message only, since later ones may just follow from it. It returns false so
  // that a caller can fail in one statement. Example: "Stats.Coins" is out of range.
  bool Fail(const std::string& path, const char* what) {
    if (error_.empty()) error_ = "\"" + path + "\" " + what;
    return false;
  }

  // Field lookup: nothing when absent.
  static const Json* Field(const Json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
  }

  bool Bool(const Json& object, const char* name, bool& out) {
    const Json* v = Field(object, name);
    if (v == nullptr) return true;
    if (!v->is_boolean()) return Fail(name, "is not true or false");
    out = v->get<bool>();
    return true;
  }

  // Integers, also written as floats with no fraction, within the 32-bit range.
  bool Int(const Json& v, const std::string& path, int32_t& out) {
    constexpr auto kMin = std::numeric_limits<int32_t>::min();
    constexpr auto kMax = std::numeric_limits<int32_t>::max();
    // The unsigned case must come before the integer one, because the library also calls an
    // unsigned number an integer. Read as int64_t, 18446744073709551615 would turn into -1 and
    // pass the range check.
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(kMax)) return Fail(path, "is out of range");
      out = static_cast<int32_t>(u);
      return true;
    }
    if (v.is_number_integer()) {
      const auto i = v.get<int64_t>();
      if (i < kMin || i > kMax) return Fail(path, "is out of range");
      out = static_cast<int32_t>(i);
      return true;
    }
    if (v.is_number_float()) {
      const double d = v.get<double>();
      // The negated comparison also refuses NaN, and the range test refuses infinities. Both must
      // come before the cast, which is undefined for a value that does not fit. 3.0 gives 3; 3.5
      // and 2147483648.0 are refused.
      if (!(d == std::floor(d)) || d < kMin || d > kMax) return Fail(path, "is not an integer");
      out = static_cast<int32_t>(d);
      return true;
    }
    return Fail(path, "is not a number");
  }

  // `name` is the key to look up in `object`; `path` is the full place in the record and serves
  // only the message.
  bool Int(const Json& object, const char* name, const std::string& path, int32_t& out) {
    const Json* v = Field(object, name);
    return v == nullptr || Int(*v, path, out);
  }

  // `max` is itself allowed: a caller whose Max member is no real value passes Max - 1. `out` is
  // written only after the range check, so the caller can cast it to its enumeration.
  bool Enum(const Json& object, const char* name, const std::string& path, int32_t max,
            int32_t& out) {
    const Json* v = Field(object, name);
    if (v == nullptr) return true;
    int32_t value = 0;
    if (!Int(*v, path, value)) return false;
    if (value < 0 || value > max) return Fail(path, "is not a known value");
    out = value;
    return true;
  }

  // Fails on the first key of `object` that is not in `known`; `path` is the object's own.
  bool OnlyKnownKeys(const Json& object, std::initializer_list<std::string_view> known,
                     const std::string& path) {
    for (const auto& [key, unused] : object.items()) {
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        // A key of the top object is reported bare, a nested one with its place, as in
        // "Stats.OwnedPowerups[0].Foo".
        return Fail(path.empty() ? key : path + "." + key, "is not a field of the record");
      }
    }
    return true;
  }

  // Reads an array through `element`, which gets the entry, its path for messages and the value to
  // fill. `out` is replaced only once every entry has been read. An absent list keeps what `out`
  // held, while an empty array empties it.
  template <typename Element, typename F>
  bool List(const Json& stats, const char* name, std::vector<Element>& out, F&& element) {
    const Json* v = Field(stats, name);
    if (v == nullptr) return true;
    const std::string path = std::string("Stats.") + name;
    if (!v->is_array()) return Fail(path, "is not an array");
    std::vector<Element> list;
    list.reserve(v->size());
    for (size_t i = 0; i < v->size(); ++i) {
      const Json& e = (*v)[i];
      const std::string entry = path + "[" + std::to_string(i) + "]";
      if (!e.is_object()) return Fail(entry, "is not an object");
      Element value{};
      if (!element(e, entry, value)) return false;
      list.push_back(value);
    }
    out = std::move(list);
    return true;
  }

 private:
  std::string error_;
};

}  // namespace

Json GameDataJson::ToJson(const GameData& given) {
  // Never a form the reader refuses (a record changed field by field can hold anything).
  std::optional<GameData> storable;
  // The copy is made only when something has to be dropped. `storable` owns it and must live as
  // long as `record`, which refers to it.
  if (!IsStorable(given)) storable = StorableForm(given);
  const GameData& record = storable ? *storable : given;
  const GameData::GameStats& s = record.Stats;
  Json stats = Json::object();
  for (const StatField& f : kStats) stats[f.name] = s.*f.field;
  stats["SecondChanceItem"] = ToInt(s.SecondChanceItem);
  Json powerups = Json::array(), items = Json::array(), achievements = Json::array();
  for (const auto& e : s.PowerupEntries()) {
    powerups.push_back(Json{{"Powerup", ToInt(e.Powerup)}, {"Count", e.Count}});
  }
  for (const auto& e : s.CollectionItemEntries()) {
    items.push_back(Json{{"Item", ToInt(e.Item)}, {"Count", e.Count}});
  }
  // The dates are left out of this form. ToFullJson adds them by index, so this must stay one
  // element per entry, in list order.
  for (const auto& e : s.AchievementEntries()) {
    achievements.push_back(Json{{"Achievement", ToInt(e.Achievement)}});
  }
  stats["OwnedPowerups"] = std::move(powerups);
  stats["OwnedCollectionItems"] = std::move(items);
  stats["CollectedAchievements"] = std::move(achievements);
  Json j = Json::object();
  j["MusicOn"] = record.MusicOn;
  j["AudioOn"] = record.AudioOn;
  j["VoiceOn"] = record.VoiceOn;
  j["Stats"] = std::move(stats);
  // The float widened exactly; it reads back to the same float.
  j["PlayTime"] = static_cast<double>(record.PlayTime);
  return j;
}

// Without an indent, dump gives a single line. It throws on text that is not UTF-8, but the keys
// in this form are literals and its values are numbers and booleans.
std::string GameDataJson::Write(const GameData& record) { return ToJson(record).dump(); }

namespace {

// The JSON form read onto a new record. `full` is the inspector's form: the fields only the
// save file holds are allowed too, and a key the record does not have is an error (the
// server's form is read leniently, so that a newer server's extra fields do no harm).
ReadResult<GameData> ReadRecord(const Json& json, bool full) {
  if (!json.is_object()) return ReadError{"the player record is not a JSON object"};
  Reader r;
  // The defaults come from here: {"Stats":{"Coins":5}} reads as 5 coins with Level 1, Credits 60
  // and the sound switches on.
  GameData record;
  GameData::GameStats& s = record.Stats;
  // Carries success through the steps below; once it is false, the remaining fields are not read
  // and the first message stands.
  bool ok = true;
  if (full) {
    ok = r.OnlyKnownKeys(
        json,
        {"MusicOn", "AudioOn", "VoiceOn", "LastFreeCreditsTime", "Stats", "PlayTime", "Options"},
        "");
    // A "Stats" of another type is passed over here and reported further down, where both forms
    // are checked for it.
    if (const Json* stats = Reader::Field(json, "Stats"); ok && stats && stats->is_object()) {
      for (const auto& item : stats->items()) {
        // A plain name, not a structured binding: clang 14 cannot capture those in a lambda.
        const std::string& key = item.key();
        const bool known = std::any_of(std::begin(kStats), std::end(kStats),
                                       [&](const StatField& f) { return key == f.name; }) ||
                           key == "SecondChanceItem" || key == "OwnedPowerups" ||
                           key == "OwnedCollectionItems" || key == "CollectedAchievements";
        if (!known) {
          ok = r.Fail("Stats." + key, "is not a field of the record");
          break;
        }
      }
    }
  }
  ok = ok && r.Bool(json, "MusicOn", record.MusicOn) && r.Bool(json, "AudioOn", record.AudioOn) &&
       r.Bool(json, "VoiceOn", record.VoiceOn);
  if (ok) {
    if (const Json* t = Reader::Field(json, "PlayTime")) {
      if (!t->is_number()) {
        ok = r.Fail("PlayTime", "is not a number");
      } else {
        const double d = t->get<double>();
        // Checked while still a double, because narrowing a value beyond the float range is
        // undefined. For example, 1e39 is refused, as the largest float is about 3.4e38.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
          ok = r.Fail("PlayTime", "is out of range");
        } else {
          record.PlayTime = static_cast<float>(d);
        }
      }
    }
  }
  const Json* stats = ok ? Reader::Field(json, "Stats") : nullptr;
  if (stats != nullptr && !stats->is_object()) ok = r.Fail("Stats", "is not an object");
  if (ok && stats != nullptr) {
    for (const StatField& f : kStats) {
      if (!r.Int(*stats, f.name, std::string("Stats.") + f.name, s.*f.field)) {
        ok = false;
        break;
      }
    }
    // Starts from the new record's value, which is kept when the key is absent. MaxCollectionItems
    // is allowed below because here it means that no item is waiting.
    int32_t second_chance = ToInt(s.SecondChanceItem);
    ok = ok && r.Enum(*stats, "SecondChanceItem", "Stats.SecondChanceItem",
                      ToInt(eCollectionItem::MaxCollectionItems), second_chance);
    s.SecondChanceItem = static_cast<eCollectionItem>(second_chance);

    // Starts from the new record's powerups, so a form without "OwnedPowerups" keeps the starting
    // ones, while an empty array leaves none. The other two lists start empty.
    std::vector<GameData::OwnedPowerup> powerups = s.PowerupEntries();
    std::vector<GameData::OwnedCollectionItem> items;
    std::vector<GameData::CollectedAchievement> achievements;
    // Entry fields left out take the zero value (the first member of an enumeration).
    ok = ok &&
         r.List(*stats, "OwnedPowerups", powerups,
                [&](const Json& e, const std::string& path, GameData::OwnedPowerup& out) {
                  int32_t powerup = 0;
                  out.Count = 0;
                  // Entry keys are checked in the full form only. The upper bound is MaxPowerups -
                  // 1, as the Max member is no powerup; 0 is accepted.
                  if ((full && !r.OnlyKnownKeys(e, {"Powerup", "Count"}, path)) ||
                      !r.Enum(e, "Powerup", path + ".Powerup", ToInt(ePowerup::MaxPowerups) - 1,
                              powerup) ||
                      !r.Int(e, "Count", path + ".Count", out.Count)) {
                    return false;
                  }
                  out.Powerup = static_cast<ePowerup>(powerup);
                  // No play makes a count negative: none left.
                  out.Count = std::max(0, out.Count);
                  return true;
                }) &&
         r.List(*stats, "OwnedCollectionItems", items,
                [&](const Json& e, const std::string& path, GameData::OwnedCollectionItem& out) {
                  int32_t item = 0;
                  out.Count = 0;
                  if ((full && !r.OnlyKnownKeys(e, {"Item", "Count"}, path)) ||
                      !r.Enum(e, "Item", path + ".Item",
                              ToInt(eCollectionItem::MaxCollectionItems) - 1, item) ||
                      !r.Int(e, "Count", path + ".Count", out.Count)) {
                    return false;
                  }
                  out.Item = static_cast<eCollectionItem>(item);
                  // As with powerups, a count of -3 becomes 0 and the entry stays.
                  out.Count = std::max(0, out.Count);
                  return true;
                }) &&
         r.List(*stats, "CollectedAchievements", achievements,
                [&](const Json& e, const std::string& path, GameData::CollectedAchievement& out) {
                  int32_t achievement = 0;
                  // "Date" is allowed here but not read. FromFullJson reads it afterwards, and the
                  // minimum date set below stays where none is given.
                  if ((full && !r.OnlyKnownKeys(e, {"Achievement", "Date"}, path)) ||
                      !r.Enum(e, "Achievement", path + ".Achievement",
                              ToInt(eAchievement::MaxAchievements) - 1, achievement)) {
                    return false;
                  }
                  out.Achievement = static_cast<eAchievement>(achievement);
                  out.Date = DateTime::MinValue();
                  return true;
                });
    // The lists go into the record together, once all three have been read.
    if (ok) {
      s.SetPowerupEntries(std::move(powerups));
      s.SetCollectionItemEntries(std::move(items));
      s.SetAchievementEntries(std::move(achievements));
    }
  }
  if (!ok) return ReadError{"bad player record: " + r.error()};
  return record;
}

}  // namespace

// The lenient form: unknown keys are ignored, and so are dates and options, even when present.
ReadResult<GameData> GameDataJson::FromJson(const Json& json) { return ReadRecord(json, false); }

ReadResult<GameData> GameDataJson::Read(std::string_view text) {
  // With exceptions off, bad text gives a discarded value, which has to be tested for before
  // anything else is done with it.
  Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return ReadError{"the player record is not valid JSON"};
  return FromJson(json);
}

// Returns the error, or nothing on success, so a result that holds a value means failure. `record`
// is replaced as a whole and only after a successful read; on an error it is unchanged.
std::optional<std::string> GameDataJson::ReadInto(std::string_view text, GameData& record) {
  auto result = Read(text);
  if (!result) return result.error();
  record = std::move(result).value();
  return std::nullopt;
}

namespace {

// The kind is stored beside the text because DateFromJson needs both to rebuild the date.
Json DateJson(const DateTime& d) {
  return Json{{"Text", d.ToIsoString()}, {"Kind", std::string(ToString(d.Kind()))}};
}

// Takes exactly the two keys DateJson writes; an extra key, a value that is no string or an
// unknown kind gives nothing. The caller words the error, as it knows the field's place.
std::optional<DateTime> DateFromJson(const Json& j) {
  if (!j.is_object() || j.size() != 2) return std::nullopt;
  auto text = j.find("Text");
  auto kind = j.find("Kind");
  if (text == j.end() || kind == j.end() || !text->is_string() || !kind->is_string()) {
    return std::nullopt;
  }
  const auto k = DateTimeKindFromString(kind->get_ref<const std::string&>());
  if (!k) return std::nullopt;
  return DateTime::FromIsoString(text->get_ref<const std::string&>(), *k);
}

}  // namespace

Json GameDataJson::ToFullJson(const GameData& given) {
  // Done here as well as in ToJson, because the dates and options below are read from `record`
  // itself. Its achievement list must match the one in `base` entry for entry, or dates would land
  // on the wrong achievements.
  std::optional<GameData> storable;
  if (!IsStorable(given)) storable = StorableForm(given);
  const GameData& record = storable ? *storable : given;
  Json base = ToJson(record);
  auto achievements = record.Stats.AchievementEntries();
  Json& list = base["Stats"]["CollectedAchievements"];
  for (size_t i = 0; i < achievements.size(); ++i) list[i]["Date"] = DateJson(achievements[i].Date);
  // null stands for a record without a map and {} for an empty map; FromFullJson reads them back
  // as different.
  Json options = nullptr;
  if (record.Options) {
    // The stored form's keys are unique: appended as they are, without the object's own
    // search for each key (a damaged record can hold a great many).
    options = Json::object();
    auto& entries = options.get_ref<Json::object_t&>();
    entries.reserve(record.Options->size());
    for (const auto& [key, value] : *record.Options) entries.emplace_back(key, value);
  }
  // Declaration order: the date after the switches, the map last.
  Json j = Json::object();
  // The fields are moved to a new object because an ordered object puts a new key at its end:
  // added to `base`, the date would come after "PlayTime".
  j["MusicOn"] = base["MusicOn"];
  j["AudioOn"] = base["AudioOn"];
  j["VoiceOn"] = base["VoiceOn"];
  j["LastFreeCreditsTime"] = DateJson(record.LastFreeCreditsTime);
  j["Stats"] = std::move(base["Stats"]);
  j["PlayTime"] = base["PlayTime"];
  j["Options"] = std::move(options);
  return j;
}

// This one key is also how FromFullJson tells a social record from a player record.
Json GameDataJson::ToFullJson(const FacebookData& record) {
  return Json{{"LoggedInBefore", record.LoggedInBefore}};
}

// The keys decide the kind of record: social when "LoggedInBefore" is there and no player field
// is, otherwise player. So {} reads as a new player record, and "LoggedInBefore" next to "Stats"
// is refused as an unknown field of the player record.
ReadResult<std::variant<GameData, FacebookData>> GameDataJson::FromFullJson(const Json& json) {
  if (!json.is_object()) return ReadError{"the record is not a JSON object"};
  bool player_fields = false;
  for (const char* key :
       {"MusicOn", "AudioOn", "VoiceOn", "LastFreeCreditsTime", "Stats", "PlayTime", "Options"}) {
    player_fields = player_fields || json.contains(key);
  }
  if (json.contains("LoggedInBefore") && !player_fields) {
    if (json.size() != 1) {
      // Looks for the extra key only to name it in the message.
      for (const auto& [key, unused] : json.items()) {
        if (key != "LoggedInBefore") {
          return ReadError{"bad social record: \"" + key + "\" is not a field of the record"};
        }
      }
    }
    const Json& v = *json.find("LoggedInBefore");
    if (!v.is_boolean())
      return ReadError{"bad social record: \"LoggedInBefore\" is not true or false"};
    return std::variant<GameData, FacebookData>(FacebookData{v.get<bool>()});
  }
  auto base = ReadRecord(json, true);
  // This message already begins with "bad player record:", so it is passed on as it is; `fail`
  // adds that prefix for the checks below.
  if (!base) return ReadError{base.error()};
  GameData record = std::move(base).value();
  auto fail = [](const std::string& what) { return ReadError{"bad player record: " + what}; };
  if (auto it = json.find("LastFreeCreditsTime"); it != json.end()) {
    const auto date = DateFromJson(*it);
    if (!date) return fail("\"LastFreeCreditsTime\" is not a date");
    record.LastFreeCreditsTime = *date;
  }
  // An absent key keeps the new record's empty map, null takes the map away, and an object
  // replaces it, with its keys in the order given.
  if (auto it = json.find("Options"); it != json.end()) {
    if (it->is_null()) {
      record.Options.reset();
    } else if (!it->is_object()) {
      return fail("\"Options\" is not an object or null");
    } else {
      GameData::OptionsMap options;
      for (const auto& [key, value] : it->items()) {
        Reader r;
        int32_t v = 0;
        // Values follow the same rules as the counters; a bad one is reported with its key, as in
        // "Options.tutorial".
        if (!r.Int(value, "Options." + key, v)) return fail(r.error());
        options.emplace_back(key, v);
      }
      record.Options = std::move(options);
    }
  }
  // FromJson checked that "Stats" is an object and the list an array of objects.
  const Json* list_field = nullptr;
  if (auto stats = json.find("Stats"); stats != json.end()) {
    if (auto it = stats->find("CollectedAchievements"); it != stats->end()) list_field = &*it;
  }
  if (list_field != nullptr) {
    const Json& list = *list_field;
    auto achievements = record.Stats.AchievementEntries();
    // ReadRecord made one entry for each array element, in order, so the same index means the same
    // achievement in both lists.
    for (size_t i = 0; i < list.size() && i < achievements.size(); ++i) {
      auto date = list[i].find("Date");
      if (date == list[i].end()) continue;
      const auto d = DateFromJson(*date);
      if (!d) {
        return fail("\"Stats.CollectedAchievements[" + std::to_string(i) +
                    "].Date\" is not a date");
      }
      achievements[i].Date = *d;
    }
    // The record hands out its list read-only, so the dates are set on a copy that then replaces
    // it.
    record.Stats.SetAchievementEntries(std::move(achievements));
  }
  return std::variant<GameData, FacebookData>(std::move(record));
}

}  // namespace tb

#pragma once
// GameDataJson: the JSON form of the player record, the text exchanged with the save-game
// server. Public and list fields in declaration order; enumerations as numbers; no date-time
// fields and no options map. Reading starts from a new record and overwrites only the fields
// present, so absent fields keep their defaults (a read record has an empty options map and
// its achievements carry the minimum date).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "catalogue/FacebookData.h"
#include "catalogue/GameData.h"

namespace tb {

class GameDataJson {
 public:
  static nlohmann::ordered_json ToJson(const GameData& record);
  // The compact text.
  static std::string Write(const GameData& record);

  // A malformed text, a field of the wrong type or an enumeration value out of range is an
  // error naming the field.
  static ReadResult<GameData> FromJson(const nlohmann::ordered_json& json);
  static ReadResult<GameData> Read(std::string_view text);
  // Reads into `record`; on failure returns the reason and leaves `record` as it was.
  static std::optional<std::string> ReadInto(std::string_view text, GameData& record);

  // --- The full form, for the save-file inspector (tools/tollivar-save) ---
  // The JSON form plus what only the save file holds: "LastFreeCreditsTime", "Options" (an
  // object, or null when the record has no map) and each achievement's "Date". A date is
  // {"Text": "YYYY-MM-DDTHH:MM:SS.fffffff", "Kind": "Unspecified" | "Utc" | "Local"}.
  static nlohmann::ordered_json ToFullJson(const GameData& record);
  // {"LoggedInBefore": ...}
  static nlohmann::ordered_json ToFullJson(const FacebookData& record);
  // Either record, told apart by their fields. Absent fields keep their defaults.
  static ReadResult<std::variant<GameData, FacebookData>> FromFullJson(
      const nlohmann::ordered_json& json);
};

}  // namespace tb

#pragma once
// NrbfGameData: the MS-NRBF stored forms of the player record ("gamedata.bin") and the social
// record ("facebook.bin"). The writer lays the graph out exactly as .NET's BinaryFormatter does
// for these classes (the same type and library names, ids, list capacities and map sizes), so a
// .NET reader takes our files as its own. The reader matches members by name and accepts any
// type and library names.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "catalogue/FacebookData.h"
#include "catalogue/GameData.h"

namespace tb {

class NrbfGameData {
 public:
  static std::vector<uint8_t> Write(const GameData& record);
  static std::vector<uint8_t> Write(const FacebookData& record);

  // Files laid out as Write lays them out are read at once (ReadAsWritten), any other
  // through the object graph (ReadGameDataThroughGraph), with the same checks and result.
  static ReadResult<GameData> ReadGameData(std::span<const uint8_t> bytes);
  // The record when `bytes` are what Write makes of it (whatever follows the end ignored, as
  // the graph does); nothing for any other file, also one the graph reads fine (other names,
  // ids or sizes) or refuses.
  static std::optional<GameData> ReadAsWritten(std::span<const uint8_t> bytes);
  static ReadResult<GameData> ReadGameDataThroughGraph(std::span<const uint8_t> bytes);
  static ReadResult<FacebookData> ReadFacebookData(std::span<const uint8_t> bytes);
  // Either record, told apart by the root object's members.
  static ReadResult<std::variant<GameData, FacebookData>> ReadAny(std::span<const uint8_t> bytes);
};

}  // namespace tb

// Fuzzes the save-file reader. Any input must be read or refused with a reason; whatever is
// read must survive our writer and the inspector's JSON unchanged; the read at once must agree
// with the read through the graph.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "catalogue/GameDataJson.h"
#include "catalogue/NrbfGameData.h"
#include "engine/Log.h"

namespace {

std::vector<uint8_t> WriteAny(const std::variant<tb::GameData, tb::FacebookData>& record) {
  return std::visit([](const auto& r) { return tb::NrbfGameData::Write(r); }, record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const std::span<const uint8_t> input(data, size);
  // Read at once, the bytes give the graph's record or nothing.
  if (const auto fast = tb::NrbfGameData::ReadAsWritten(input)) {
    const auto graph = tb::NrbfGameData::ReadGameDataThroughGraph(input);
    if (!graph || !(graph.value() == *fast)) std::abort();
  }
  const auto record = tb::NrbfGameData::ReadAny(input);
  if (!record) {
    if (record.error().empty()) std::abort();
    return 0;
  }
  // Written and read again: the same record (compared in its written form).
  const auto bytes = WriteAny(record.value());
  const auto again = tb::NrbfGameData::ReadAny(bytes);
  if (!again || WriteAny(again.value()) != bytes) std::abort();
  // Through the inspector's JSON and back: the same record too.
  const auto json =
      std::visit([](const auto& r) { return tb::GameDataJson::ToFullJson(r); }, record.value());
  const auto text = json.dump();
  const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (parsed.is_discarded()) std::abort();
  const auto from_json = tb::GameDataJson::FromFullJson(parsed);
  if (!from_json || WriteAny(from_json.value()) != bytes) std::abort();
  return 0;
}

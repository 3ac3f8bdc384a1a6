// tollivar-save: inspect and write the game's save files.
//   tollivar-save dump FILE        print gamedata.bin or facebook.bin as JSON
//   tollivar-save write JSON OUT   write the record in the JSON file (or "-" for stdin) to OUT
// Exit codes: 0 done, 1 a damaged file, bad JSON or a failed write, 2 usage.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/GameDataJson.h"
#include "catalogue/NrbfGameData.h"
#include "engine/Log.h"
#include "root/SaveFiles.h"

namespace {

constexpr const char* kUsage =
    "usage: tollivar-save dump FILE\n"
    "       tollivar-save write JSON OUT   (JSON may be - for standard input)\n";

bool ReadAll(const std::string& path, std::string& out) {
  std::ostringstream text;
  if (path == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text << in.rdbuf();
    if (in.bad()) return false;
  }
  out = text.str();
  return true;
}

int Dump(const std::string& path) {
  std::string bytes;
  if (!ReadAll(path, bytes)) {
    std::cerr << "tollivar-save: cannot read " << path << "\n";
    return 1;
  }
  auto record = tb::NrbfGameData::ReadAny(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!record) {
    std::cerr << "tollivar-save: " << path << ": " << record.error() << "\n";
    return 1;
  }
  const auto json =
      std::visit([](const auto& r) { return tb::GameDataJson::ToFullJson(r); }, record.value());
  std::cout << json.dump(2) << "\n";
  return 0;
}

int Write(const std::string& json_path, const std::string& out_path) {
  std::string text;
  if (!ReadAll(json_path, text)) {
    std::cerr << "tollivar-save: cannot read " << json_path << "\n";
    return 1;
  }
  const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    std::cerr << "tollivar-save: " << json_path << ": not valid JSON\n";
    return 1;
  }
  auto record = tb::GameDataJson::FromFullJson(json);
  if (!record) {
    std::cerr << "tollivar-save: " << json_path << ": " << record.error() << "\n";
    return 1;
  }
  const auto bytes =
      std::visit([](const auto& r) { return tb::NrbfGameData::Write(r); }, record.value());
  std::filesystem::path out(out_path);
  if (out.filename().empty()) {
    std::cerr << "tollivar-save: " << out_path << " is not a file name\n";
    return 2;
  }
  // All or nothing, like the game's own saves.
  tb::SaveFiles files(out.has_parent_path() ? out.parent_path() : std::filesystem::path("."));
  if (!files.WriteAtomically(out.filename().string(), bytes)) {
    std::cerr << "tollivar-save: cannot write " << out_path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Diagnostics go to stderr, never into the JSON on stdout.
  engine::Log::SetSink([](engine::LogLevel level, std::string_view line) {
    if (level != engine::LogLevel::Info) std::cerr << "tollivar-save: " << line << "\n";
  });
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  if (args.size() == 3 && args[0] == "write") return Write(args[1], args[2]);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}

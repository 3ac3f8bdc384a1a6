#pragma once
// The catalogue tables as the game's design writes them, copied once into
// tests/fixtures/catalogue/*.json. Tests take their expectations from here, never from the
// code's own tables, so a single changed value in a table fails a test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace tb::test {

// The fixture `name` ("rooms.json"); a missing or unreadable fixture fails the calling test.
inline const nlohmann::json& Golden(const std::string& name) {
  static std::map<std::string, nlohmann::json> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  const auto path = std::filesystem::path(TB_FIXTURES_DIR) / "catalogue" / name;
  std::ifstream in(path);
  nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!in.is_open() || json.is_discarded() || !json.is_object()) {
    ADD_FAILURE() << "cannot read the golden table " << path;
    static const nlohmann::json none = nlohmann::json::object();
    return none;
  }
  return cache.emplace(name, std::move(json)).first->second;
}

}  // namespace tb::test

#pragma once
// Test support: the player record in the dump form of the MS-NRBF peer (tests/peer/peer), so
// records can be compared with what a .NET reader sees.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/FacebookData.h"
#include "catalogue/GameData.h"

namespace tb::test {

inline std::string PeerDate(const DateTime& d) {
  return std::to_string(d.Ticks()) + ":" + std::to_string(static_cast<int>(d.Kind()));
}

// Same fields and value forms as the peer prints; PlayTime as a double holding the float.
inline nlohmann::json PeerDump(const GameData& g) {
  using nlohmann::json;
  const auto& s = g.Stats;
  json stats = {{"Level", s.Level},
                {"XP", s.XP},
                {"Coins", s.Coins},
                {"TotalCoins", s.TotalCoins},
                {"CoinSquares", s.CoinSquares},
                {"Credits", s.Credits},
                {"TotalCredits", s.TotalCredits},
                {"Score", s.Score},
                {"Chests", s.Chests},
                {"Stars", s.Stars},
                {"Bingos", s.Bingos},
                {"Blackouts", s.Blackouts},
                {"MegaBlackouts", s.MegaBlackouts},
                {"UltraBlackouts", s.UltraBlackouts},
                {"TotalCards", s.TotalCards},
                {"TotalInvites", s.TotalInvites},
                {"TotalCollectionGifts", s.TotalCollectionGifts},
                {"SecondChanceItem", ToInt(s.SecondChanceItem)}};
  json powerups = json::array(), items = json::array(), achievements = json::array();
  for (const auto& e : s.PowerupEntries()) powerups.push_back({ToInt(e.Powerup), e.Count});
  for (const auto& e : s.CollectionItemEntries()) items.push_back({ToInt(e.Item), e.Count});
  for (const auto& e : s.AchievementEntries()) {
    achievements.push_back({ToInt(e.Achievement), PeerDate(e.Date)});
  }
  stats["OwnedPowerups"] = powerups;
  stats["OwnedCollectionItems"] = items;
  stats["CollectedAchievements"] = achievements;
  json options = nullptr;
  if (g.Options) {
    options = json::object();
    for (const auto& [k, v] : *g.Options) options[k] = v;
  }
  return {{"MusicOn", g.MusicOn},
          {"AudioOn", g.AudioOn},
          {"VoiceOn", g.VoiceOn},
          {"LastFreeCreditsTime", PeerDate(g.LastFreeCreditsTime)},
          {"PlayTime", static_cast<double>(g.PlayTime)},
          {"Options", options},
          {"Stats", stats}};
}

inline nlohmann::json PeerDump(const FacebookData& f) {
  return {{"LoggedInBefore", f.LoggedInBefore}};
}

// A peer dump as read from its text: the placeholder key dropped and PlayTime narrowed to the
// float it prints, so it compares equal to PeerDump of the same record.
inline nlohmann::json NormalisePeerDump(nlohmann::json j) {
  j.erase("_");
  if (j.contains("PlayTime")) {
    j["PlayTime"] = static_cast<double>(static_cast<float>(j["PlayTime"].get<double>()));
  }
  return j;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string text = ReadText(path);
  return {text.begin(), text.end()};
}

inline std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(TB_FIXTURES_DIR) / "nrbf" / name;
}

inline const std::vector<std::string>& GameDataFixtures() {
  static const std::vector<std::string> names = {"default.gamedata.bin", "rich1.gamedata.bin",
                                                 "rich2-trailing.gamedata.bin",
                                                 "null-options.gamedata.bin"};
  return names;
}

inline const std::vector<std::string>& FacebookFixtures() {
  static const std::vector<std::string> names = {"default.facebook.bin", "logged-in.facebook.bin"};
  return names;
}

}  // namespace tb::test

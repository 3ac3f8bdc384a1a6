#pragma once
// OnlineSettings: the base URLs of the game's servers and the offline switch. The app fills them
// from --config FILE (a JSON object, every key optional) and --offline; the defaults point at
// the game's own server on loopback (scripts/play.sh starts it there).
//
//   {"saveGameUrl": "http://127.0.0.1:8640", "inviteUrl": "http://127.0.0.1:8640/",
//    "graphUrl": "http://127.0.0.1:8640/graph", "storeUrl": "http://127.0.0.1:8640/store",
//    "bundleUrl": "http://127.0.0.1:8640", "webUrl": "http://127.0.0.1:8640",
//    "merchandiseUrl": "http://127.0.0.1:8640/shop"}
//
// A value must be an http or https URL without spaces or control characters; unknown keys and
// bad values are reported and ignored. The invite base always ends in "/".

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

struct OnlineSettings {
  static constexpr const char* kDefaultBase = "http://127.0.0.1:8640";

  std::string saveGameUrl = kDefaultBase;
  std::string inviteUrl = std::string(kDefaultBase) + "/";
  std::string graphUrl = std::string(kDefaultBase) + "/graph";
  std::string storeUrl = std::string(kDefaultBase) + "/store";
  std::string bundleUrl = kDefaultBase;
  std::string webUrl = kDefaultBase;
  // The merchandise shop the main menu opens in the system browser.
  std::string merchandiseUrl = std::string(kDefaultBase) + "/shop";
  // Nothing is sent; every online operation fails at once.
  bool offline = false;

  // The settings of this run.
  static OnlineSettings& Current();

  // Applies the keys of a config text to `into`; returns one line per problem (also logged).
  static std::vector<std::string> ApplyConfig(std::string_view jsonText, OnlineSettings& into);
  // The same for a file; a file that cannot be read is one problem.
  static std::vector<std::string> LoadConfigFile(const std::filesystem::path& file,
                                                 OnlineSettings& into);
  static bool IsValidBaseUrl(std::string_view url);
};

}  // namespace tb

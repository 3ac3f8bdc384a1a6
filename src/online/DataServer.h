#pragma once
// DataServer: the save-game server client. Checks the stored access token, uploads the player
// record and downloads the server's copy. Each exchange is a timed sequence on `controller`
// (the screen or the root that asked): send, wait on later frames, decide, call back once on the
// main thread. Without a token nothing is sent and the callback gets failure at once. A sequence
// whose controller is destroyed ends with it, without calling back.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/DateTime.h"
#include "catalogue/GameData.h"
#include "engine/Coroutine.h"

namespace engine {
class Behaviour;
}

namespace tb {

class DataServer {
 public:
  static constexpr const char* TokenKey = "FacebookToken";
  static constexpr double ConnectTimeout = 5.0;
  static constexpr double TotalTimeout = 15.0;
  static constexpr std::size_t MaxBody = 1u << 20;

  static void CheckIsTokenValid(engine::Behaviour& controller,
                                std::function<void(bool valid)> is_valid_callback);
  static void LoadGameDataFromBackEnd(
      engine::Behaviour& controller,
      std::function<void(bool success, std::optional<GameData> record)> OnJsonLoad);
  // `record` is the current record at the start of the upload; its JSON form is what is sent.
  static void SaveGameDataAsJSON(engine::Behaviour& controller, const GameData& record,
                                 std::function<void(bool success)> success_callback);

  // The stored access token ("" when not logged in).
  static std::string Token();

  // "M/d/yyyy h:mm:ss AM" (the general date-and-time form of the en-US locale).
  static std::string GeneralDateTimeText(const DateTime& time);
  // Reads that form and the "YYYY-MM-DDTHH:MM:SS[.fffffff]" form (kind Local).
  static std::optional<DateTime> ParseDateTimeText(std::string_view text);
  // Whether a "/load" answer says the server holds no record for the player yet (both members
  // empty), as it answers before the first upload.
  static bool IsNoRecordAnswer(std::string_view body);
  // Reads a "/load" answer body into a record; nothing when any part of it is unusable.
  static std::optional<GameData> ParseLoadAnswer(std::string_view body);
};

}  // namespace tb

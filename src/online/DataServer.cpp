/*
 * Checks the player's token and loads or saves the game record over HTTP. Each public call reads
 * the stored token first: without one it calls back with failure at once, before returning;
 * otherwise it starts a sequence on the controller that polls once a frame and calls back in the
 * end. Loading passes the reply through IsNoRecordAnswer and then ParseLoadAnswer, which rebuilds
 * the record and its timestamp. Saving writes that timestamp with GeneralDateTimeText, in a form
 * ParseDateTimeText reads back.
 */
#include "online/DataServer.h"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "catalogue/GameDataJson.h"
#include "engine/Behaviour.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "online/OnlineSettings.h"

namespace tb {

using engine::Http;
using engine::HttpRequest;
using engine::Log;

namespace {

// Shared by the three calls, so each carries the token header and the same limits.
HttpRequest Request(std::string path, const std::string& token) {
  HttpRequest r;
  r.url = OnlineSettings::Current().saveGameUrl + path;
  r.headers = {{"facebookToken", token}};
  r.connectTimeoutSeconds = DataServer::ConnectTimeout;
  r.totalTimeoutSeconds = DataServer::TotalTimeout;
  r.maxBodyBytes = DataServer::MaxBody;
  return r;
}

engine::Coroutine CheckSequence(std::string token, std::function<void(bool)> done) {
  auto op = Http::Start(Request("/isvalid", token));
  while (!op->done()) co_await engine::NextFrame();
  const auto& r = op->response();
  // Tested before the status, which means something only when a reply arrived.
  if (r.networkError) {
    Log::Info("Isvalid check error " + r.error);
    if (done) done(false);
    co_return;
  }
  // Exactly 200 counts as valid; other statuses, including the rest of the 2xx range, report
  // false.
  if (r.status == 200) {
    Log::Info("Token is valid");
    if (done) done(true);
    co_return;
  }
  if (done) done(false);
}

engine::Coroutine LoadSequence(std::string token,
                               std::function<void(bool, std::optional<GameData>)> done) {
  auto op = Http::Start(Request("/load", token));
  while (!op->done()) co_await engine::NextFrame();
  const auto& r = op->response();
  if (r.networkError) {
    Log::Info("Load json error " + r.error);
    if (done) done(false, std::nullopt);
    co_return;
  }
  // The caller gets the same failure as for other errors; only the log tells a refused token
  // apart.
  if (r.status == 404) {
    Log::Info("Token not valid");
    if (done) done(false, std::nullopt);
    co_return;
  }
  if (r.status < 200 || r.status >= 300) {
    Log::Warning("Load json error status " + std::to_string(r.status));
    if (done) done(false, std::nullopt);
    co_return;
  }
  // A player the server has kept nothing for yet (a first login) is no failure.
  if (DataServer::IsNoRecordAnswer(r.body)) {
    Log::Info("Load: no saved record on the server");
    if (done) done(false, std::nullopt);
    co_return;
  }
  // Must follow the no-record test: the parser also refuses empty texts, so a first login would
  // otherwise be logged as an error.
  auto record = DataServer::ParseLoadAnswer(r.body);
  if (!record) {
    Log::Error("Load json error: the answer holds no readable record");
    if (done) done(false, std::nullopt);
    co_return;
  }
  if (done) done(true, std::move(record));
}

engine::Coroutine SaveSequence(HttpRequest request, std::function<void(bool)> done) {
  auto op = Http::Start(std::move(request));
  while (!op->done()) co_await engine::NextFrame();
  const auto& r = op->response();
  if (r.networkError) {
    Log::Info("Save error " + r.error);
    if (done) done(false);
    co_return;
  }
  if (r.status == 404) {
    Log::Info("Token not valid");
    if (done) done(false);
    co_return;
  }
  // Only a stored record counts: an error status is no save.
  if (r.status < 200 || r.status >= 300) {
    Log::Info("Save error status " + std::to_string(r.status));
    if (done) done(false);
    co_return;
  }
  if (done) done(true);
}

// Takes up to maxDigits leading digits and removes them from the front of s. With fewer than
// minDigits it fails and leaves s and out untouched. The callers' limit of 4 digits keeps the
// value far below int overflow.
bool ReadInt(std::string_view& s, int& out, size_t minDigits, size_t maxDigits) {
  size_t n = 0;
  while (n < s.size() && n < maxDigits && s[n] >= '0' && s[n] <= '9') ++n;
  if (n < minDigits) return false;
  std::from_chars(s.data(), s.data() + n, out);
  s.remove_prefix(n);
  return true;
}

bool Expect(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

}  // namespace

std::string DataServer::Token() { return engine::Settings::Global().GetString(TokenKey); }

std::string DataServer::GeneralDateTimeText(const DateTime& time) {
  // From the ISO form: YYYY-MM-DDTHH:MM:SS.fffffff
  const std::string iso = time.ToIsoString();
  int y = 1, mo = 1, d = 1, h = 0, mi = 0, sec = 0;
  std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &sec);
  // Hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
  const int h12 = h % 12 == 0 ? 12 : h % 12;
  char buf[48];
  // Month comes first and the fraction of a second is dropped, as in "3/5/2024 1:07:09 PM" for the
  // fifth of March.
  std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", mo, d, y, h12, mi, sec,
                h < 12 ? "AM" : "PM");
  return buf;
}

std::optional<DateTime> DataServer::ParseDateTimeText(std::string_view text) {
  // ISO text is tried first; anything else must fit the month-first form below.
  if (auto iso = DateTime::FromIsoString(text, DateTimeKind::Local)) return iso;
  std::string_view s = text;
  int mo = 0, d = 0, y = 0, h = 0, mi = 0, sec = 0;
  // Each step consumes its part of s, so the order of the terms is the format itself, and the
  // first mismatch stops the chain.
  if (!ReadInt(s, mo, 1, 2) || !Expect(s, '/') || !ReadInt(s, d, 1, 2) || !Expect(s, '/') ||
      !ReadInt(s, y, 4, 4) || !Expect(s, ' ') || !ReadInt(s, h, 1, 2) || !Expect(s, ':') ||
      !ReadInt(s, mi, 2, 2) || !Expect(s, ':') || !ReadInt(s, sec, 2, 2)) {
    return std::nullopt;
  }
  // What remains must be exactly one of these suffixes or nothing; with nothing, the hour is taken
  // as written, on a 24-hour clock.
  if (s == " AM" || s == " PM") {
    if (h < 1 || h > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the PM offset: 12 AM gives 0, 12 PM gives 12 and 1 PM
    // gives 13.
    h = h % 12 + (s == " PM" ? 12 : 0);
  } else if (!s.empty()) {
    return std::nullopt;
  }
  return DateTime::FromCivil(y, mo, d, h, mi, sec, 0, DateTimeKind::Local);
}

bool DataServer::IsNoRecordAnswer(std::string_view body) {
  // With exceptions switched off, malformed text yields a discarded value, tested next.
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return false;
  const auto time = json.find("LastFreeCreditsTime");
  const auto data = json.find("GameData");
  // Both keys must be present and hold empty strings; one filled field makes it an ordinary answer
  // for the parser.
  return time != json.end() && data != json.end() && *time == "" && *data == "";
}

std::optional<GameData> DataServer::ParseLoadAnswer(std::string_view body) {
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto time = json.find("LastFreeCreditsTime");
  const auto data = json.find("GameData");
  // The type check is needed because get_ref and get throw on a value that is not a string.
  if (time == json.end() || data == json.end() || !time->is_string() || !data->is_string()) {
    return std::nullopt;
  }
  const auto& timeText = time->get_ref<const std::string&>();
  std::string recordText = data->get<std::string>();
  if (timeText.empty() || recordText.empty()) return std::nullopt;
  // The record's JSON form comes escaped inside a text and holds no text values of its own.
  std::erase(recordText, '\\');
  auto record = GameDataJson::Read(recordText);
  if (!record) return std::nullopt;
  const auto when = ParseDateTimeText(timeText);
  if (!when) return std::nullopt;
  GameData result = std::move(record).value();
  // The time sent beside the record replaces whatever the record's own JSON gave.
  result.LastFreeCreditsTime = *when;
  // Options are replaced as a whole, so a loaded record starts with this single entry.
  result.Options = GameData::OptionsMap{{"tutorial", 1}};
  return result;
}

void DataServer::CheckIsTokenValid(engine::Behaviour& controller,
                                   std::function<void(bool)> is_valid_callback) {
  std::string token = Token();
  if (token.empty()) {
    if (is_valid_callback) is_valid_callback(false);
    return;
  }
  controller.StartCoroutine(CheckSequence(std::move(token), std::move(is_valid_callback)));
}

void DataServer::LoadGameDataFromBackEnd(
    engine::Behaviour& controller, std::function<void(bool, std::optional<GameData>)> OnJsonLoad) {
  std::string token = Token();
  if (token.empty()) {
    if (OnJsonLoad) OnJsonLoad(false, std::nullopt);
    return;
  }
  controller.StartCoroutine(LoadSequence(std::move(token), std::move(OnJsonLoad)));
}

void DataServer::SaveGameDataAsJSON(engine::Behaviour& controller, const GameData& record,
                                    std::function<void(bool)> success_callback) {
  std::string token = Token();
  if (token.empty()) {
    if (success_callback) success_callback(false);
    return;
  }
  // From the record as it is now. Made only when it will be sent: the JSON text costs more
  // than the rest of a save's frame.
  const std::string body =
      Http::FormEncode({{"GameStats", GameDataJson::Write(record)},
                        {"LastFreeCreditsTime", GeneralDateTimeText(record.LastFreeCreditsTime)}});
  // The body is already a finished text, so the sequence keeps no reference to the record, and the
  // caller may change it while the save is under way.
  HttpRequest r = Request("/save", token);
  r.method = HttpRequest::Method::Post;
  r.body = body;
  r.contentType = "JSON";
  controller.StartCoroutine(SaveSequence(std::move(r), std::move(success_callback)));
}

}  // namespace tb

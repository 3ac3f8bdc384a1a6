/*
 * Asks the invite server two questions over HTTP and reduces each reply to one integer. A public
 * call checks the login, builds the request and starts a sequence on the controller; the sequence
 * polls once a frame until the operation is done, then reports. Failed requests and unreadable
 * replies both arrive as -1.
 */
#include "online/Backend.h"

#include <charconv>

#include "engine/Behaviour.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "online/DataServer.h"
#include "online/FacebookManager.h"
#include "online/OnlineSettings.h"

namespace tb {

using engine::Http;
using engine::HttpRequest;
using engine::Log;

namespace {

HttpRequest Request(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  r.connectTimeoutSeconds = Backend::ConnectTimeout;
  r.totalTimeoutSeconds = Backend::TotalTimeout;
  r.maxBodyBytes = Backend::MaxBody;
  return r;
}

std::string ErrorText(const engine::HttpResponse& r) {
  return r.networkError ? r.error : "HTTP status " + std::to_string(r.status);
}

// Both parameters are taken by value so that they live in the coroutine frame; the starting call
// has returned long before the reply comes.
engine::Coroutine CountSequence(HttpRequest request, std::function<void(int)> done) {
  auto op = Http::Start(std::move(request));
  while (!op->done()) co_await engine::NextFrame();
  const auto& r = op->response();
  if (!r.ok()) {
    Log::Info("Network error: " + ErrorText(r));
    // The callback may be empty, and calling an empty std::function throws.
    if (done) done(-1);
    co_return;
  }
  if (done) done(Backend::ParseCount(r.body).value_or(-1));
}

engine::Coroutine AcceptSequence(HttpRequest request, std::function<void(int)> done) {
  auto op = Http::Start(std::move(request));
  while (!op->done()) co_await engine::NextFrame();
  const auto& r = op->response();
  if (!r.ok()) {
    Log::Info("Network error: " + ErrorText(r));
    if (done) done(-1);
    co_return;
  }
  // The match is exact: a reply of OK followed by a line break counts as -1.
  const int result = r.body == "OK" ? 1 : (r.body == "EXISTS" ? 0 : -1);
  if (done) done(result);
}

}  // namespace

std::optional<int> Backend::ParseCount(std::string_view body) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!body.empty() && space(body.front())) body.remove_prefix(1);
  while (!body.empty() && space(body.back())) body.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus, so "+7" needs its sign removed first.
  if (body.starts_with('+')) body.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  // Parsing must use up the whole text: "12" gives 12, while "12abc" and a number too large for
  // int give nothing.
  if (body.empty() || ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return value;
}

void Backend::GetFriendsInvitedCount(engine::Behaviour& controller, const FacebookManager& fb,
                                     std::function<void(int)> OnFinished) {
  if (!fb.IsLoggedIn()) return;
  const auto id = fb.GetUseriD();
  // A missing id ends the call like a missing login: no request and no callback.
  if (!id) return;
  HttpRequest r =
      Request(OnlineSettings::Current().inviteUrl + "invites.php?fbid=" + Http::UrlEscape(*id));
  controller.StartCoroutine(CountSequence(std::move(r), std::move(OnFinished)));
}

void Backend::AcceptFriendRequest(engine::Behaviour& controller, const FacebookManager& fb,
                                  const std::string& friend_id,
                                  std::function<void(int)> OnFinished) {
  if (!fb.IsLoggedIn()) return;
  const auto id = fb.GetUseriD();
  if (!id) return;
  // Both ids are escaped so that a character such as & inside one cannot start another query
  // parameter.
  const std::string url = OnlineSettings::Current().inviteUrl +
                          "invited.php?fbidinvited=" + Http::UrlEscape(*id) +
                          "&fbidinvitor=" + Http::UrlEscape(friend_id);
  Log::Info(">>>> URL is:  " + url);
  HttpRequest r = Request(url);
  // The server records an acceptance only for the player the token belongs to.
  const std::string token = DataServer::Token();
  if (!token.empty()) r.headers = {{"facebookToken", token}};
  controller.StartCoroutine(AcceptSequence(std::move(r), std::move(OnFinished)));
}

}  // namespace tb

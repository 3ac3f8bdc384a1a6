/*
 * Logs the player in to a social network over HTTP, then lists friends, sends app requests and
 * posts links for them. Login shows a code in an overlay and polls the server until the player
 * approves it on another device. Init (from the stored login) and PollForToken set token_, which
 * API sends with each request; ToResult turns the raw answers into Results. Every dialog is
 * registered through OpenOverlay, and overlay_ is what the entry points test before starting
 * another. Callbacks that need the SDK hold a weak pointer to alive_ and give up once it has gone.
 */
#include "platform/social/GraphSocialSdk.h"

#include <algorithm>

#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "platform/social/SocialOverlay.h"

namespace engine::social {

namespace {

using Weak = std::weak_ptr<GraphSocialSdk*>;

// Accepts 1 to `max` bytes, each from 0x21 to 0x7e, so spaces, line breaks and non-ASCII bytes are
// refused. Tokens that pass can go into a header line and the settings as they are.
bool Printable(const std::string& s, size_t max) {
  if (s.empty() || s.size() > max) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f;
  });
}

// A missing key, a value of another type and a document that is not an object all give an empty
// string. PollForToken relies on this: it passes its parse result on unchecked, and a body that is
// not JSON then simply has no members.
std::string StringMember(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return {};
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double NumberMember(const nlohmann::json& j, const char* key, double fallback) {
  if (!j.is_object()) return fallback;
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// One login attempt: reported once, whichever of approval, denial, expiry or cancel comes first.
struct LoginAttempt {
  SocialSdk::ResultCallback callback;
  // Shared by the overlay's callback and the polling coroutine; whichever finishes second sees it
  // set and stays quiet.
  bool finished = false;
  void Finish(SocialSdk::Result r) {
    if (finished) return;
    // Set before the callback runs, so that a callback which leads back here cannot report a
    // second time.
    finished = true;
    if (callback) callback(r);
  }
  void Fail(std::string error) {
    SocialSdk::Result r;
    r.error = std::move(error);
    Finish(std::move(r));
  }
};

// Decodes form-style text: '+' becomes a space and %XX the byte with that hex value, so
// "Big+Win%21" gives "Big Win!". A '%' with fewer than two characters after it is copied as it
// stands.
std::string Percent(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '%' && i + 2 < v.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(v.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(v[i] == '+' ? ' ' : v[i]);
    }
  }
  return out;
}

// The value of `key` in a URL's query, decoded.
std::string QueryValue(const std::string& url, const std::string& key) {
  // Walks the pairs after the first '?' and returns the first whose key matches. Keys are compared
  // undecoded, pairs without '=' are skipped, and no match gives an empty string, the same as an
  // empty value.
  const auto q = url.find('?');
  if (q == std::string::npos) return {};
  std::string_view rest = std::string_view(url).substr(q + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const auto pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == key) {
      return Percent(pair.substr(eq + 1));
    }
    // The last pair has no '&' after it. Without this break, npos + 1 would wrap to 0, remove
    // nothing and repeat the same pair forever.
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return {};
}

}  // namespace

// alive_ holds this object's address in a shared cell of which callbacks keep only weak pointers.
// Locking one tells whether the object still exists but does not keep it alive, so the result is
// for use within that callback only.
GraphSocialSdk::GraphSocialSdk(Config config)
    : config_(std::move(config)), alive_(std::make_shared<GraphSocialSdk*>(this)) {}

GraphSocialSdk::~GraphSocialSdk() {
  // Goes first, so that an overlay callback run by the destruction below can no longer reach this
  // half-destroyed object.
  alive_.reset();
  // The SDK may outlive the engine; the overlay is looked up and destroyed only while there is
  // one.
  if (Engine::TryCurrent()) {
    if (auto* o = overlay_.Get()) GameObject::Destroy(&o->gameObject());
  }
}

SocialOverlay* GraphSocialSdk::overlay() const { return overlay_.Get(); }

// Leading slashes are dropped so that "/me" and "me" give the same address. The base is asked for
// on each call, so a changed graphUrl takes effect with the next request.
std::string GraphSocialSdk::Url(const std::string& query) const {
  std::string q = query;
  while (!q.empty() && q.front() == '/') q.erase(q.begin());
  return (config_.graphUrl ? config_.graphUrl() : std::string()) + "/" + q;
}

// Passes on whether the game is in view again: false when a dialog opens over it, true when the
// dialog closes.
void GraphSocialSdk::Hide(bool shown) {
  if (onHide_) onHide_(shown);
}

void GraphSocialSdk::OpenOverlay(SocialOverlay* overlay) {
  // Nothing here clears overlay_ when a dialog closes; the checks for an open dialog rely on the
  // handle going empty along with its object.
  overlay_ = overlay;
  Hide(false);
}

// A network error gives only an error text. Otherwise the body is kept even on failure, and any
// 2xx status leaves the error empty, also when the body is not JSON, so callers must check the
// members they need.
SocialSdk::Result GraphSocialSdk::ToResult(const HttpResponse& r) {
  Result out;
  if (r.networkError) {
    out.error = r.error.empty() ? "network error" : r.error;
    return out;
  }
  out.rawResult = r.body;
  out.json = nlohmann::json::parse(r.body, nullptr, false);
  // With exceptions turned off, a failed parse yields a discarded value; it is replaced by null so
  // that callers get an ordinary JSON value.
  if (out.json.is_discarded()) out.json = nullptr;
  if (r.status >= 200 && r.status < 300) return out;
  // The error may be an object or a plain string: {"error":{"message":"x"}} and {"error":"x"} both
  // give "x". With neither, a 404 gives "HTTP status 404".
  std::string message;
  if (out.json.is_object() && out.json.contains("error")) {
    const auto& e = out.json["error"];
    message =
        e.is_object() ? StringMember(e, "message") : (e.is_string() ? e.get<std::string>() : "");
  }
  out.error = message.empty() ? "HTTP status " + std::to_string(r.status) : message;
  return out;
}

// Calls onInit at once when no login is stored or Init has completed before; otherwise it waits
// for the server's answer and calls it whatever that answer is. If the SDK is destroyed first,
// onInit is not called.
void GraphSocialSdk::Init(std::function<void()> onInit, std::function<void(bool)> onHide) {
  onHide_ = std::move(onHide);
  const std::string stored = Settings::Global().GetString(TokenKey);
  if (stored.empty() || initialized_) {
    initialized_ = true;
    if (onInit) onInit();
    return;
  }
  // A stored login is checked once: the server names the player it belongs to.
  HttpRequest r;
  r.url = Url("me");
  r.headers = {{"Authorization", "Bearer " + stored}};
  r.connectTimeoutSeconds = config_.connectTimeout;
  r.totalTimeoutSeconds = config_.totalTimeout;
  r.maxBodyBytes = config_.maxBody;
  Weak alive = alive_;
  Http::Send(std::move(r), [alive, stored, onInit](const HttpResponse& resp) {
    auto self = alive.lock();
    if (!self) return;
    GraphSocialSdk& sdk = **self;
    const Result res = ToResult(resp);
    const std::string id = StringMember(res.json, "id");
    if (res.ok() && !id.empty()) {
      sdk.token_ = AccessToken{stored, id};
      Log::Info("Social network: logged in from the stored login");
    } else if (!resp.networkError && resp.status == 401) {
      Log::Info("Social network: the stored login is no longer accepted; logged out");
      Settings::Global().DeleteKey(TokenKey);
    } else {
      Log::Info("Social network: the stored login could not be checked (" + res.error + ")");
    }
    sdk.initialized_ = true;
    if (onInit) onInit();
  });
}

void GraphSocialSdk::LogOut() {
  token_.reset();
  // The stored copy must go too, or the next start's Init would log the player in again.
  Settings::Global().DeleteKey(TokenKey);
}

namespace {

// Polls the token address until there is an outcome or the deadline passes. Parameters are taken
// by value because the coroutine runs on after its caller has returned, when references would
// dangle. With an interval of 5 and 600 seconds to go, it asks roughly 120 times at most.
engine::Coroutine PollForToken(Weak alive, Handle<SocialOverlay> overlay,
                               std::shared_ptr<LoginAttempt> attempt, std::string deviceCode,
                               std::string clientId, std::string tokenUrl, double interval,
                               double deadline, GraphSocialSdk::Config config) {
  while (!attempt->finished) {
    co_await WaitForSecondsRealtime(static_cast<float>(interval));
    // The player may have closed the overlay during the wait; the attempt is then already reported
    // as cancelled.
    if (attempt->finished) co_return;
    if (Time::unscaledTime() >= deadline) {
      attempt->Fail("the login code expired");
      break;
    }
    HttpRequest r;
    r.method = HttpRequest::Method::Post;
    r.url = tokenUrl;
    r.contentType = "application/x-www-form-urlencoded";
    r.body = Http::FormEncode({{"grant_type", "urn:ietf:params:oauth:grant-type:device_code"},
                               {"device_code", deviceCode},
                               {"client_id", clientId}});
    r.connectTimeoutSeconds = config.connectTimeout;
    r.totalTimeoutSeconds = config.totalTimeout;
    r.maxBodyBytes = config.maxBody;
    // Waits for the answer frame by frame, so the game keeps running meanwhile.
    auto op = Http::Start(std::move(r));
    while (!op->done()) co_await NextFrame();
    // Checked again after the request: a token that arrives once the player has cancelled must not
    // be stored or log them in.
    if (attempt->finished) co_return;
    const HttpResponse& resp = op->response();
    if (resp.networkError || resp.status >= 500) {
      continue;  // the server may come back before the code expires
    }
    const auto json = nlohmann::json::parse(resp.body, nullptr, false);
    if (resp.status == 200) {
      const std::string token = StringMember(json, "access_token");
      const std::string user = StringMember(json, "user_id");
      if (!Printable(token, 512) || !Printable(user, 128)) {
        attempt->Fail("the login server's answer cannot be read");
        break;
      }
      auto self = alive.lock();
      if (!self) co_return;
      // The token is stored and handed to the SDK before Finish, so the login callback already
      // finds the player logged in. The overlay is still open at that point, since it is closed
      // after the loop.
      Settings::Global().SetString(GraphSocialSdk::TokenKey, token);
      (*self)->LoginSucceeded(SocialSdk::AccessToken{token, user});
      Log::Info("Social network: logged in");
      SocialSdk::Result ok;
      ok.rawResult = "{}";
      ok.json = nlohmann::json::object();
      attempt->Finish(std::move(ok));
      break;
    }
    const std::string error = StringMember(json, "error");
    if (error == "authorization_pending") continue;
    if (error == "slow_down") {
      // The longer wait holds for the rest of this attempt: 5 seconds becomes 10, then 15 if the
      // server asks again.
      interval += 5.0;
      continue;
    }
    if (error == "access_denied") {
      attempt->Fail("access_denied");
    } else if (error == "expired_token") {
      attempt->Fail("the login code expired");
    } else {
      attempt->Fail(error.empty() ? "HTTP status " + std::to_string(resp.status) : error);
    }
    break;
  }
  if (auto* o = overlay.Get()) o->Cancel();  // closes it; the attempt has its outcome already
}

}  // namespace

void GraphSocialSdk::LoginSucceeded(AccessToken token) { token_ = std::move(token); }

// Asks the server for a device code, shows it in an overlay and leaves the rest to PollForToken.
// The callback gets an error when the login cannot start, and nothing at all if the SDK is
// destroyed before the server answers.
void GraphSocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                              ResultCallback callback) {
  auto attempt = std::make_shared<LoginAttempt>();
  attempt->callback = std::move(callback);
  if (overlay_) {
    attempt->Fail("a login is already on screen");
    return;
  }
  std::string scope;
  // Joins the permissions with commas: {"a", "b"} gives "a,b", and an empty list an empty scope.
  for (const auto& p : permissions) scope += (scope.empty() ? "" : ",") + p;
  HttpRequest r;
  r.method = HttpRequest::Method::Post;
  r.url = Url("oauth/device_authorization");
  r.contentType = "application/x-www-form-urlencoded";
  r.body = Http::FormEncode({{"client_id", config_.clientId}, {"scope", scope}});
  r.connectTimeoutSeconds = config_.connectTimeout;
  r.totalTimeoutSeconds = config_.totalTimeout;
  r.maxBodyBytes = config_.maxBody;
  Weak alive = alive_;
  Http::Send(std::move(r), [alive, attempt](const HttpResponse& resp) {
    auto self = alive.lock();
    if (!self) return;
    GraphSocialSdk& sdk = **self;
    const Result res = ToResult(resp);
    if (!res.ok()) {
      Log::Info("Social network: login could not start (" + res.error + ")");
      attempt->Fail(res.error);
      return;
    }
    const std::string deviceCode = StringMember(res.json, "device_code");
    const std::string userCode = StringMember(res.json, "user_code");
    const std::string uri = StringMember(res.json, "verification_uri");
    std::string complete = StringMember(res.json, "verification_uri_complete");
    auto web = [](const std::string& u) {
      return (u.starts_with("http://") || u.starts_with("https://")) && Printable(u, 1024);
    };
    // The overlay opens only when all three parts are usable, since the player needs the address
    // and the code, and the polling needs the device code.
    if (!Printable(deviceCode, 512) || !Printable(userCode, 32) || !web(uri)) {
      Log::Info("Social network: the login server's answer cannot be read");
      attempt->Fail("the login server's answer cannot be read");
      return;
    }
    // The complete address is optional. Without a usable one the picture leads to the plain
    // address, and the player types in the code shown in the text.
    if (!web(complete)) complete = uri;
    // Keeps the server's numbers within bounds: an interval of 0 becomes 1 second, a missing one
    // 5. For the expiry, maxLoginSeconds must be at least 10, because std::clamp needs its lower
    // bound not above its upper one.
    const double interval = std::clamp(NumberMember(res.json, "interval", 5.0), 1.0, 60.0);
    const double expires =
        std::clamp(NumberMember(res.json, "expires_in", 600.0), 10.0, sdk.config_.maxLoginSeconds);
    SocialOverlay::Spec spec;
    spec.title = "Log in";
    spec.body = "On your phone or computer go to\n" + uri + "\nand enter the code\n" + userCode;
    spec.picture = MakeQrTexture(complete);
    Weak aliveAgain = alive;
    SocialOverlay* overlay = SocialOverlay::Open(
        std::move(spec), [aliveAgain, attempt](SocialOverlay::Outcome, const std::vector<int>&) {
          // Still unfinished here means that the overlay closed before the polling had an outcome,
          // which counts as a cancel. When PollForToken closes it, only the Hide below has any
          // effect.
          if (!attempt->finished) {
            SocialSdk::Result cancelled;
            cancelled.cancelled = true;
            attempt->Finish(std::move(cancelled));
          }
          if (auto s = aliveAgain.lock()) (*s)->Hide(true);
        });
    sdk.OpenOverlay(overlay);
    // The deadline is a point in unscaled time, not a duration: 600 seconds granted at time 100
    // end at 700.
    overlay->StartCoroutine(PollForToken(alive, Handle<SocialOverlay>(overlay), attempt, deviceCode,
                                         sdk.config_.clientId, sdk.Url("oauth/token"), interval,
                                         Time::unscaledTime() + expires, sdk.config_));
  });
}

// `form` is sent only with Post; Get and Delete ignore it. The token is read when the request is
// made, so a later login or logout does not change a request under way.
void GraphSocialSdk::API(const std::string& query, HttpMethod method, ResultCallback callback,
                         std::vector<std::pair<std::string, std::string>> form) {
  HttpRequest r;
  r.url = Url(query);
  switch (method) {
    case HttpMethod::Get:
      r.method = HttpRequest::Method::Get;
      break;
    case HttpMethod::Post:
      r.method = HttpRequest::Method::Post;
      r.contentType = "application/x-www-form-urlencoded";
      r.body = Http::FormEncode(form);
      break;
    case HttpMethod::Delete:
      r.method = HttpRequest::Method::Delete;
      break;
  }
  if (token_) r.headers = {{"Authorization", "Bearer " + token_->tokenString}};
  r.connectTimeoutSeconds = config_.connectTimeout;
  r.totalTimeoutSeconds = config_.totalTimeout;
  r.maxBodyBytes = config_.maxBody;
  // Captures no SDK pointer, as ToResult is static, so the callback does not depend on the SDK
  // still existing.
  Http::Send(std::move(r), [callback](const HttpResponse& resp) {
    if (callback) callback(ToResult(resp));
  });
}

// Fetches the friends, lets the player choose in an overlay, then posts the request for those
// chosen. The third parameter is ignored. `callback` gets a cancelled result, an error, or the
// answer to the final post.
void GraphSocialSdk::AppRequest(const std::string& message, const std::vector<std::string>& to,
                                const std::vector<std::string>&,
                                const std::vector<std::string>& excludeIds,
                                std::optional<int> maxRecipients, const std::string& data,
                                const std::string& title, ResultCallback callback) {
  if (!token_) {
    Result r;
    r.error = "not logged in";
    if (callback) callback(r);
    return;
  }
  if (overlay_) {
    Result r;
    r.error = "a dialog is already on screen";
    if (callback) callback(r);
    return;
  }
  Weak alive = alive_;
  // The friends to choose from, then the dialog.
  API("me/friends", HttpMethod::Get,
      [alive, message, to, excludeIds, maxRecipients, data, title, callback](const Result& list) {
        auto self = alive.lock();
        if (!self) return;
        GraphSocialSdk& sdk = **self;
        std::vector<std::pair<std::string, std::string>> friends;  // id, name
        // Given recipients replace the friend list and are shown by id, having no names here;
        // excludeIds is not applied to them. The list is fetched in either case, and if that fails
        // the dialog opens with no friends.
        for (const auto& id : to) friends.emplace_back(id, id);
        if (to.empty() && list.ok() && list.json.is_object() && list.json.contains("data") &&
            list.json["data"].is_array()) {
          for (const auto& f : list.json["data"]) {
            const std::string id = StringMember(f, "id");
            if (id.empty()) continue;
            if (std::find(excludeIds.begin(), excludeIds.end(), id) != excludeIds.end()) continue;
            const std::string name = StringMember(f, "name");
            friends.emplace_back(id, name.empty() ? id : name);
          }
        }
        SocialOverlay::Spec spec;
        spec.title = title.empty() ? "Invite Friends" : title;
        spec.body = friends.empty() ? message + "\n\n(No friends to invite yet.)" : message;
        // Choices keep the order of `friends`, because the overlay reports the chosen ones as
        // indices, and the callback looks them up in its own copy.
        for (const auto& f : friends) spec.choices.push_back(f.second);
        spec.confirmLabel = friends.empty() ? "" : "Send";
        SocialOverlay* overlay = SocialOverlay::Open(
            std::move(spec), [alive, friends, message, maxRecipients, data, title, callback](
                                 SocialOverlay::Outcome outcome, const std::vector<int>& chosen) {
              auto s = alive.lock();
              if (!s) return;
              (*s)->Hide(true);
              // Confirming with nobody chosen counts as a cancel, so no request without recipients
              // is posted.
              if (outcome == SocialOverlay::Outcome::Cancelled || chosen.empty()) {
                Result r;
                r.cancelled = true;
                if (callback) callback(r);
                return;
              }
              std::string ids;
              // No maximum, zero or a negative one means no limit. With a maximum of 2 and choices
              // 0, 3 and 5, only friends 0 and 3 are sent.
              const size_t limit = maxRecipients && *maxRecipients > 0
                                       ? static_cast<size_t>(*maxRecipients)
                                       : chosen.size();
              for (size_t i = 0; i < chosen.size() && i < limit; ++i) {
                ids += (ids.empty() ? "" : ",") + friends[static_cast<size_t>(chosen[i])].first;
              }
              std::vector<std::pair<std::string, std::string>> form = {{"message", message},
                                                                       {"to", ids}};
              if (!title.empty()) form.emplace_back("title", title);
              if (!data.empty()) form.emplace_back("data", data);
              (*s)->API("me/apprequests", HttpMethod::Post, callback, std::move(form));
            });
        sdk.OpenOverlay(overlay);
      });
}

// Asks for confirmation, then posts only the link to the player's feed. The three unnamed texts
// are ignored; the dialog shows the title carried in the link's own "t" parameter, if it has one.
void GraphSocialSdk::ShareLink(const std::string& contentUrl, const std::string&,
                               const std::string&, const std::string&, ResultCallback callback) {
  if (!token_ || overlay_) {
    Result r;
    // Being logged out is reported first; with a token present, the open dialog must be the
    // reason.
    r.error = token_ ? "a dialog is already on screen" : "not logged in";
    if (callback) callback(r);
    return;
  }
  SocialOverlay::Spec spec;
  spec.title = "Share";
  const std::string postTitle = QueryValue(contentUrl, "t");
  spec.body = postTitle.empty() ? "Post this to your wall?" : postTitle;
  spec.confirmLabel = "Post";
  Weak alive = alive_;
  SocialOverlay* overlay = SocialOverlay::Open(
      std::move(spec),
      [alive, contentUrl, callback](SocialOverlay::Outcome outcome, const std::vector<int>&) {
        auto s = alive.lock();
        if (!s) return;
        (*s)->Hide(true);
        if (outcome == SocialOverlay::Outcome::Cancelled) {
          Result r;
          r.cancelled = true;
          if (callback) callback(r);
          return;
        }
        (*s)->API("me/feed", HttpMethod::Post, callback, {{"link", contentUrl}});
      });
  OpenOverlay(overlay);
}

}  // namespace engine::social

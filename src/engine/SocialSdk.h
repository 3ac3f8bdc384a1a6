#pragma once
// SocialSdk: the social network as a platform service (initialisation, login with read
// permissions, Graph requests, the app-request and share-link dialogs, the current access token,
// hiding and showing the game around the SDK's own screens). The game's FacebookManager is its
// only user; platform/social has the real one (a Graph-API-style HTTP client).
//
// Contract: every call returns at once; each callback runs once, on the main thread (in a later
// frame when the answer comes from the network; at once when the call fails locally, e.g. no
// token). A result succeeds when `error` is empty and it was not cancelled. The access token is a
// secret: implementations never log it and keep it only in the settings store.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class SocialSdk {
 public:
  struct AccessToken {
    std::string tokenString;
    std::string userId;
  };
  struct Result {
    std::string error;       // empty on success
    bool cancelled = false;  // the user closed the dialog
    std::string rawResult;   // the answer's body text
    nlohmann::json json;     // the answer parsed (null when it is not JSON)
    bool ok() const { return error.empty() && !cancelled; }
  };
  enum class HttpMethod { Get, Post, Delete };
  using ResultCallback = std::function<void(const Result&)>;

  virtual ~SocialSdk() = default;

  // Starts initialisation; `onInit` runs once when it is done (IsInitialized tells how), and
  // `onHide(isGameShown)` runs whenever an SDK screen hides (false) or shows (true) the game.
  virtual void Init(std::function<void()> onInit, std::function<void(bool)> onHide) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual void ActivateApp() = 0;
  virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                        ResultCallback callback) = 0;
  virtual void LogOut() = 0;
  virtual std::optional<AccessToken> CurrentAccessToken() const = 0;

  // A Graph request; `query` is a path relative to the Graph base, with or without a leading "/"
  // ("me", "/me/apprequests", "12345"). `form` is sent with Post.
  virtual void API(const std::string& query, HttpMethod method, ResultCallback callback,
                   std::vector<std::pair<std::string, std::string>> form = {}) = 0;

  virtual void AppRequest(const std::string& message, const std::vector<std::string>& to,
                          const std::vector<std::string>& filters,
                          const std::vector<std::string>& excludeIds,
                          std::optional<int> maxRecipients, const std::string& data,
                          const std::string& title, ResultCallback callback) = 0;
  virtual void ShareLink(const std::string& contentUrl, const std::string& contentTitle,
                         const std::string& contentDescription, const std::string& photoUrl,
                         ResultCallback callback) = 0;
};

}  // namespace engine

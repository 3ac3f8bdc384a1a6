#pragma once
// GraphSocialSdk: the social network over a Graph-API-style HTTP protocol (the game's own server
// by default). Logs in with the OAuth 2.0 device authorization grant (RFC 8628): the game shows
// the verification address, the user code and a QR code of the address, and polls the token
// endpoint until the user approves in a browser, denies, cancels or the code expires. The token
// is kept in the settings store under "FacebookToken" and sent only as an Authorization header.
// The app-request and share-link dialogs are in-game overlays (SocialOverlay).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.h"
#include "engine/SocialSdk.h"

namespace engine {
struct HttpResponse;
}

namespace engine::social {

class SocialOverlay;

class GraphSocialSdk final : public SocialSdk {
 public:
  struct Config {
    // Graph base, e.g. http://127.0.0.1:8640/graph (no trailing "/").
    std::function<std::string()> graphUrl;
    std::string clientId = "tollivar-bingo";
    double connectTimeout = 5.0;
    double totalTimeout = 15.0;
    std::size_t maxBody = 256 * 1024;
    // Upper bound on how long a device code is polled, whatever the server says.
    double maxLoginSeconds = 900.0;
  };
  static constexpr const char* TokenKey = "FacebookToken";

  explicit GraphSocialSdk(Config config);
  ~GraphSocialSdk() override;

  void Init(std::function<void()> onInit, std::function<void(bool)> onHide) override;
  bool IsInitialized() const override { return initialized_; }
  bool IsLoggedIn() const override { return token_.has_value(); }
  void ActivateApp() override {}
  void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                ResultCallback callback) override;
  void LogOut() override;
  std::optional<AccessToken> CurrentAccessToken() const override { return token_; }
  void API(const std::string& query, HttpMethod method, ResultCallback callback,
           std::vector<std::pair<std::string, std::string>> form = {}) override;
  void AppRequest(const std::string& message, const std::vector<std::string>& to,
                  const std::vector<std::string>& filters,
                  const std::vector<std::string>& excludeIds, std::optional<int> maxRecipients,
                  const std::string& data, const std::string& title,
                  ResultCallback callback) override;
  void ShareLink(const std::string& contentUrl, const std::string& contentTitle,
                 const std::string& contentDescription, const std::string& photoUrl,
                 ResultCallback callback) override;

  // Called by the login sequence when the user approved.
  void LoginSucceeded(AccessToken token);
  // The overlay on screen (login, app request or share), or null.
  SocialOverlay* overlay() const;

  // The outcome of an answer: success with its JSON, or the error text to report.
  static Result ToResult(const HttpResponse& response);

 private:
  struct State;
  std::string Url(const std::string& query) const;
  void Hide(bool shown);
  void OpenOverlay(SocialOverlay* overlay);

  Config config_;
  bool initialized_ = false;
  bool initializing_ = false;
  std::optional<AccessToken> token_;
  std::function<void(bool)> onHide_;
  Handle<SocialOverlay> overlay_;
  // Shared with pending callbacks, which do nothing once the SDK is gone.
  std::shared_ptr<GraphSocialSdk*> alive_;
};

}  // namespace engine::social

#pragma once
// Http: web requests that never block a frame.
//
//   auto op = engine::Http::Start({.url = base + "/load", .headers = {{"facebookToken", t}}});
//   while (!op->done()) co_await engine::NextFrame();
//   if (op->response().networkError) ...
//
// (a plain loop: GCC 12 mishandles lambda temporaries that capture inside a co_await), or,
// without a sequence:
//
//   engine::Http::Send(request, [](const engine::HttpResponse& r) { ... });
//
// Contract of every client:
//   - Send returns at once; the engine polls the client once per frame (after input, before the
//     fixed steps), and the completion runs inside that poll, on the main thread, in a later
//     frame than the Send. Every request ends in exactly one completion unless it is cancelled
//     first; a cancelled request never calls back.
//   - Every request has a connect timeout, a total timeout and a cap on the body it accepts; a
//     request that runs past either timeout or whose answer is bigger than the cap ends as a
//     network error.
//   - A network error (no connection, timeout, body too big, TLS failure) is told apart from an
//     HTTP error status: `networkError` is set only for the former.
//   - Headers and bodies may carry secrets (the access token goes in a header): clients never log
//     them; they log method, the URL without its query, and the outcome.
// Without a client set on the engine every request fails with "offline" at the next poll.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  enum class Method { Get, Post, Delete };
  Method method = Method::Get;
  std::string url;
  HttpHeaders headers;
  std::string body;         // sent with Post
  std::string contentType;  // Content-Type of the body; empty: none sent
  double connectTimeoutSeconds = 5.0;
  double totalTimeoutSeconds = 15.0;
  std::size_t maxBodyBytes = 1u << 20;
};

struct HttpResponse {
  bool networkError = false;
  std::string error;  // why the request failed (network error), empty otherwise
  long status = 0;    // HTTP status; 0 after a network error
  HttpHeaders headers;
  std::string body;

  // An answer arrived with a status outside 200-399.
  bool httpError() const { return !networkError && (status < 200 || status >= 400); }
  bool ok() const { return !networkError && !httpError(); }
  // First header of that name (case-insensitive), or empty.
  std::string_view Header(std::string_view name) const;
};

using HttpRequestId = uint64_t;

class HttpClient {
 public:
  using Completion = std::function<void(const HttpResponse&)>;
  virtual ~HttpClient() = default;

  // Starts the request; the completion follows in a later Poll.
  virtual HttpRequestId Send(HttpRequest request, Completion completion) = 0;
  // Drops a request that has not completed; its completion is never called.
  virtual void Cancel(HttpRequestId id) = 0;
  // Advances every transfer without waiting and runs the completions of finished ones.
  virtual void Poll() = 0;
  // Requests sent and not yet completed or cancelled.
  virtual std::size_t InFlight() const = 0;
};

// Fails every request with "offline" at the next poll (the game's --offline, and the engine's
// client until the app sets a real one).
class OfflineHttpClient final : public HttpClient {
 public:
  HttpRequestId Send(HttpRequest request, Completion completion) override;
  void Cancel(HttpRequestId id) override;
  void Poll() override;
  std::size_t InFlight() const override { return pending_.size(); }

 private:
  struct Pending {
    HttpRequestId id;
    Completion completion;
  };
  std::vector<Pending> pending_;
  HttpRequestId next_ = 1;
};

// A request started with Http::Start. Dropping the last reference to an unfinished operation
// cancels the request, so a sequence that ends early (its object destroyed) leaves nothing behind.
class HttpOperation {
 public:
  HttpOperation() = default;
  ~HttpOperation();
  HttpOperation(const HttpOperation&) = delete;
  HttpOperation& operator=(const HttpOperation&) = delete;

  bool done() const { return done_; }
  const HttpResponse& response() const { return response_; }

 private:
  friend class Http;
  HttpRequestId id_ = 0;
  bool done_ = false;
  HttpResponse response_;
};

class Http {
 public:
  // The running engine's client.
  static HttpClient& Client();
  static HttpRequestId Send(HttpRequest request, HttpClient::Completion completion);
  static std::shared_ptr<HttpOperation> Start(HttpRequest request);

  // application/x-www-form-urlencoded form of the fields, in order.
  static std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);
  // Percent-encodes everything but unreserved characters (RFC 3986).
  static std::string UrlEscape(std::string_view text);
  // The URL without its query and fragment (what may be logged).
  static std::string_view WithoutQuery(std::string_view url);
};

}  // namespace engine

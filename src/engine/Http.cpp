/*
 * Holds the shared side of web requests: case-blind header lookup, a client that queues
 * completions and fails them all when polled, and static helpers that send through the running
 * engine's client or build URL text. Start ties a request to a shared operation: the completion
 * copies the response into it and marks it done, while destroying it first cancels the request by
 * its stored id.
 */
#include "engine/Http.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"

namespace engine {

namespace {
bool SameNoCase(std::string_view a, std::string_view b) {
  // The size test comes first because this std::equal reads b for as many characters as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char may hold.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// The view points into `headers`, so it lasts only while this response is alive and unchanged.
std::string_view HttpResponse::Header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (SameNoCase(k, name)) return v;
  }
  return {};
}

HttpRequestId OfflineHttpClient::Send(HttpRequest /*request*/, Completion completion) {
  const HttpRequestId id = next_++;
  pending_.push_back({id, std::move(completion)});
  return id;
}

void OfflineHttpClient::Cancel(HttpRequestId id) {
  std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
}

void OfflineHttpClient::Poll() {
  // Completions may send new requests; those fail at the next poll.
  std::vector<Pending> now;
  // Emptying pending_ first lets a completion call Send without disturbing the loop below.
  now.swap(pending_);
  HttpResponse r;
  r.networkError = true;
  r.error = "offline";
  for (auto& p : now) {
    if (p.completion) p.completion(r);
  }
}

HttpOperation::~HttpOperation() {
  // Id 0 means nothing was sent; a finished request has nothing to cancel.
  if (!done_ && id_ != 0) {
    if (Engine* e = Engine::TryCurrent()) e->http().Cancel(id_);
  }
}

HttpClient& Http::Client() { return Engine::Current().http(); }

HttpRequestId Http::Send(HttpRequest request, HttpClient::Completion completion) {
  return Client().Send(std::move(request), std::move(completion));
}

std::shared_ptr<HttpOperation> Http::Start(HttpRequest request) {
  auto op = std::make_shared<HttpOperation>();
  // The completion holds the operation weakly: a dropped operation has cancelled its request.
  std::weak_ptr<HttpOperation> weak = op;
  op->id_ = Client().Send(std::move(request), [weak](const HttpResponse& r) {
    if (auto o = weak.lock()) {
      o->response_ = r;
      o->done_ = true;
    }
  });
  return op;
}

std::string Http::UrlEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      // High half first: '/' is 0x2F, giving "%2F".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string Http::FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [k, v] : fields) {
    if (!out.empty()) out.push_back('&');
    out += UrlEscape(k);
    out.push_back('=');
    out += UrlEscape(v);
  }
  return out;
}

std::string_view Http::WithoutQuery(std::string_view url) {
  const auto cut = url.find_first_of("?#");
  return cut == std::string_view::npos ? url : url.substr(0, cut);
}

}  // namespace engine

/*
 * Runs HTTP requests over libcurl's multi interface, calling libcurl through function pointers
 * looked up at run time. Send builds a Transfer and adds its easy handle to the multi handle; Poll
 * advances them all, matches finished handles to their Transfers, fills in the responses and then
 * runs the completions. Requests that fail during set-up wait in a list of their own and leave
 * through the next Poll. libcurl's callbacks write into the Transfer through a raw pointer, so it
 * must keep its address while its handle exists.
 */
#include "platform/net/CurlHttpClient.h"

// Calls go through pointers from dlopen, which the header's type-checking macros cannot wrap.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"

namespace engine::net {

namespace {

// libcurl is opened on first use, not linked: its thirty-odd libraries (TLS, LDAP, Kerberos...)
// cost every start about 20 ms before main, offline and headless runs included.
struct CurlApi {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// The outcome of the one attempt to load libcurl. While ok is false, pointers in api may be null
// and problem holds the reason.
struct CurlLibrary {
  CurlApi api;
  bool ok = false;
  std::string problem;
};

CurlLibrary OpenCurl() {
  CurlLibrary lib;
  // Kept open for the process: curl's global state lives until exit.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, which must not reach the string concatenation.
    const char* why = dlerror();
    lib.problem = std::string("cannot load libcurl.so.4: ") + (why ? why : "?");
    return lib;
  }
  bool all = true;
  // Looks up one function and stores its address in fn. The bits are copied because dlsym returns
  // an object pointer, which C++ does not promise to cast to a function pointer. A missing name
  // does not end the lookups, so problem names the last one missing.
  auto get = [&](auto& fn, const char* name) {
    void* symbol = dlsym(handle, name);
    static_assert(sizeof(fn) == sizeof(symbol));
    std::memcpy(&fn, &symbol, sizeof fn);
    if (!symbol) {
      all = false;
      lib.problem = std::string("libcurl.so.4 has no ") + name;
    }
  };
  CurlApi& a = lib.api;
  get(a.global_init, "curl_global_init");
  get(a.easy_init, "curl_easy_init");
  get(a.easy_cleanup, "curl_easy_cleanup");
  get(a.easy_setopt, "curl_easy_setopt");
  get(a.easy_getinfo, "curl_easy_getinfo");
  get(a.easy_strerror, "curl_easy_strerror");
  get(a.multi_init, "curl_multi_init");
  get(a.multi_cleanup, "curl_multi_cleanup");
  get(a.multi_add_handle, "curl_multi_add_handle");
  get(a.multi_remove_handle, "curl_multi_remove_handle");
  get(a.multi_perform, "curl_multi_perform");
  get(a.multi_info_read, "curl_multi_info_read");
  get(a.slist_append, "curl_slist_append");
  get(a.slist_free_all, "curl_slist_free_all");
  // Must come before the next call, since global_init may itself be the missing pointer.
  if (!all) return lib;
  if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    lib.problem = "curl_global_init failed";
    return lib;
  }
  lib.ok = true;
  return lib;
}

// The static local makes the load happen once, on the first call, even with several threads. A
// failure is kept too: later calls return it without trying again.
const CurlLibrary& Library() {
  static const CurlLibrary lib = OpenCurl();
  return lib;
}

// Does not look at ok; CreateCurlHttpClient does that before any client exists.
const CurlApi& Curl() { return Library().api; }

// Seconds to whole milliseconds for libcurl's timeouts, capped at one hour: 2.5 gives 2500 and
// 7200 gives 3600000. Zero and negative values give 1, because libcurl takes a timeout of 0 as a
// request for its default. The negated test sends NaN the same way.
long Millis(double seconds) {
  if (!(seconds > 0)) return 1;
  return static_cast<long>(std::min(seconds * 1000.0, 3'600'000.0));
}

const char* MethodName(HttpRequest::Method m) {
  switch (m) {
    case HttpRequest::Method::Get:
      return "GET";
    case HttpRequest::Method::Post:
      return "POST";
    case HttpRequest::Method::Delete:
      return "DELETE";
  }
  return "?";
}

// Everything one request needs from Send to its completion. The Transfer owns the easy handle and
// the header list, and the handle must be off the multi handle before the Transfer is destroyed.
struct Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpClient::Completion completion;
  HttpResponse response;
  std::size_t maxBody = 0;
  std::size_t maxHeaders = 0;
  std::size_t headerBytes = 0;
  // A callback that stops a transfer gives libcurl only a general write error; these two flags let
  // Finish name the real cause.
  bool bodyTooBig = false;
  bool headersTooBig = false;
  std::string logUrl;  // no query: queries may carry user data
  HttpRequest::Method method = HttpRequest::Method::Get;
  // libcurl writes its message here during the transfer, so the buffer has to last as long as the
  // easy handle.
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The handle goes first because it still points at the header list, which libcurl does not
    // copy.
    if (easy) Curl().easy_cleanup(easy);
    if (headers) Curl().slist_free_all(headers);
  }
};

// Collects the body as it arrives. The size is tested before appending, so the stored body stays
// within maxBody: with a limit of 1000 and 900 bytes held, a piece of 100 is kept and one of 101
// ends the transfer. This also covers answers that do not announce their length.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->response.body.size() + n > t->maxBody) {
    t->bodyTooBig = true;
    return 0;  // aborts the transfer
  }
  t->response.body.append(data, n);
  return n;
}

// Receives one header line per call, line end included. Returning anything but n would abort the
// transfer, so lines that are not stored, such as the blank one closing the block, still return n.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // The count runs on across redirects, although the stored headers are cleared: with a limit of
  // 65536, three answers with 30000 bytes of headers each stop at the third.
  t->headerBytes += n;
  if (t->headerBytes > t->maxHeaders) {
    t->headersTooBig = true;
    return 0;
  }
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    t->response.headers.clear();  // a new answer after a redirect or 100 Continue
    return n;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  return n;
}

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient(CURLM* multi, CurlOptions options) : multi_(multi), options_(options) {}
  ~CurlHttpClient() override {
    // Handles leave the multi handle before they are cleaned up, and the multi handle goes last.
    // Completions of requests still under way are not called.
    for (auto& [id, t] : transfers_) Curl().multi_remove_handle(multi_, t->easy);
    transfers_.clear();
    Curl().multi_cleanup(multi_);
  }

  // Returns an id even when the request could not be started, so the caller learns of failures in
  // one place, the completion.
  HttpRequestId Send(HttpRequest request, Completion completion) override {
    auto t = std::make_unique<Transfer>();
    t->id = next_++;
    t->completion = std::move(completion);
    t->maxBody = request.maxBodyBytes;
    t->maxHeaders = options_.maxHeaderBytes;
    t->logUrl = std::string(Http::WithoutQuery(request.url));
    t->method = request.method;
    t->easy = Curl().easy_init();
    if (!t->easy || !Configure(*t, request)) {
      // Reported like any failure: in the next poll, never from inside Send.
      t->response.networkError = true;
      t->response.error = "the request could not be set up";
      failed_.push_back(std::move(t));
      // The move has emptied t, so the id is read from the list.
      return failed_.back()->id;
    }
    if (Curl().multi_add_handle(multi_, t->easy) != CURLM_OK) {
      t->response.networkError = true;
      t->response.error = "the request could not be started";
      failed_.push_back(std::move(t));
      return failed_.back()->id;
    }
    // Copied first, because t is empty once it has moved into the map.
    const HttpRequestId id = t->id;
    transfers_.emplace(id, std::move(t));
    return id;
  }

  // Drops a request without calling its completion; an id found in neither container does nothing.
  // The handle is detached before erase, which destroys the Transfer and cleans the handle up.
  void Cancel(HttpRequestId id) override {
    if (auto it = transfers_.find(id); it != transfers_.end()) {
      Curl().multi_remove_handle(multi_, it->second->easy);
      transfers_.erase(it);
      return;
    }
    std::erase_if(failed_, [id](const std::unique_ptr<Transfer>& t) { return t->id == id; });
  }

  void Poll() override {
    std::vector<std::unique_ptr<Transfer>> finished;
    // Taking the whole list leaves failed_ empty, so a Send that fails inside a completion waits
    // for the next Poll.
    finished.swap(failed_);
    if (!transfers_.empty()) {
      int running = 0;
      Curl().multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = Curl().multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* user = nullptr;
        // Gets back the Transfer pointer that Configure stored in the handle.
        Curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &user);
        auto* raw = static_cast<Transfer*>(user);
        auto it = transfers_.find(raw->id);
        if (it == transfers_.end()) continue;
        // The result is read before the handle is removed, since removal invalidates msg.
        Finish(*raw, msg->data.result);
        Curl().multi_remove_handle(multi_, raw->easy);
        // Only the owning pointer moves, the Transfer stays where it is; the entry erased next is
        // already empty.
        finished.push_back(std::move(it->second));
        transfers_.erase(it);
      }
    }
    // Completions run last: they may send or cancel requests.
    for (auto& t : finished) {
      if (t->completion) t->completion(t->response);
    }
  }

  std::size_t InFlight() const override { return transfers_.size() + failed_.size(); }

 private:
  // Sets up the easy handle and returns false if any step fails, which Send turns into a failed
  // request. libcurl copies the strings given here, but keeps bare pointers to the Transfer, its
  // error buffer and its header list.
  bool Configure(Transfer& t, const HttpRequest& r) {
    CURL* e = t.easy;
    bool ok = true;
    // Once one option has failed, ok stays false whatever follows.
    auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
    set(Curl().easy_setopt(e, CURLOPT_URL, r.url.c_str()));
    set(Curl().easy_setopt(e, CURLOPT_PRIVATE, &t));
    set(Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer));
    set(Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
    set(Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(Curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(Curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, options_.maxRedirects > 0 ? 1L : 0L));
    set(Curl().easy_setopt(e, CURLOPT_MAXREDIRS, options_.maxRedirects));
    set(Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(r.connectTimeoutSeconds)));
    set(Curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(r.totalTimeoutSeconds)));
    set(Curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes)));
    // The system's certificate store (libcurl's built-in default), always verified.
    set(Curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
    set(Curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
    set(Curl().easy_setopt(e, CURLOPT_USERAGENT, "tollivar-bingo"));
    set(Curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody));
    set(Curl().easy_setopt(e, CURLOPT_WRITEDATA, &t));
    set(Curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader));
    set(Curl().easy_setopt(e, CURLOPT_HEADERDATA, &t));
    switch (r.method) {
      case HttpRequest::Method::Get:
        set(Curl().easy_setopt(e, CURLOPT_HTTPGET, 1L));
        break;
      // The size has to be set before the body: COPYPOSTFIELDS then copies that many bytes, zero
      // bytes included, instead of stopping at the first one.
      case HttpRequest::Method::Post:
        set(Curl().easy_setopt(e, CURLOPT_POST, 1L));
        set(Curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(r.body.size())));
        set(Curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str()));
        break;
      case HttpRequest::Method::Delete:
        set(Curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE"));
        break;
    }
    std::vector<std::string> lines;
    if (!r.contentType.empty()) lines.push_back("Content-Type: " + r.contentType);
    // A POST body is sent at once, without waiting for 100 Continue.
    if (r.method == HttpRequest::Method::Post) lines.push_back("Expect:");
    for (const auto& [k, v] : r.headers) {
      if (k.find_first_of(":\r\n") != std::string::npos ||
          v.find_first_of("\r\n") != std::string::npos) {
        return false;  // would split the header block
      }
      lines.push_back(k + ": " + v);
    }
    for (const auto& l : lines) {
      // On failure the old list is untouched and still in t.headers, so the destructor frees it.
      curl_slist* next = Curl().slist_append(t.headers, l.c_str());
      if (!next) return false;
      t.headers = next;
    }
    if (t.headers) set(Curl().easy_setopt(e, CURLOPT_HTTPHEADER, t.headers));
    return ok;
  }

  // Turns libcurl's result into the response. An HTTP error such as 404 is still CURLE_OK here and
  // shows only in status; networkError means no complete answer came, and whatever had arrived is
  // discarded.
  void Finish(Transfer& t, CURLcode result) {
    HttpResponse& r = t.response;
    if (result == CURLE_OK) {
      long status = 0;
      Curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      r.status = status;
      return;
    }
    r.networkError = true;
    r.status = 0;
    r.headers.clear();
    r.body.clear();
    // The flags are tested before libcurl's own message, which would only report the aborted
    // write.
    if (t.bodyTooBig || result == CURLE_FILESIZE_EXCEEDED) {
      r.error = "the answer is larger than " + std::to_string(t.maxBody) + " bytes";
    } else if (t.headersTooBig) {
      r.error = "the answer's headers are too large";
    } else if (t.errorBuffer[0] != '\0') {
      r.error = t.errorBuffer;
    } else {
      r.error = Curl().easy_strerror(result);
    }
    Log::Info(std::string("HTTP ") + MethodName(t.method) + " " + t.logUrl + " failed: " + r.error);
  }

  CURLM* multi_;
  CurlOptions options_;
  // Requests on the multi handle, by id; those that never got there are in failed_.
  std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::unique_ptr<Transfer>> failed_;
  HttpRequestId next_ = 1;
};

}  // namespace

std::unique_ptr<HttpClient> CreateCurlHttpClient(CurlOptions options) {
  // Has to pass before Curl() is used, as the pointers may be null otherwise. The new client takes
  // over the multi handle and frees it.
  if (!Library().ok) {
    Log::Error("HTTP: " + Library().problem + "; online services are off");
    return nullptr;
  }
  CURLM* multi = Curl().multi_init();
  if (!multi) {
    Log::Error("HTTP: libcurl could not be initialised; online services are off");
    return nullptr;
  }
  return std::make_unique<CurlHttpClient>(multi, options);
}

}  // namespace engine::net

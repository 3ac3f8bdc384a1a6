/*
 * Serves the game over HTTP with httplib: saves, invitations, device login, a Graph-style API,
 * share pages, a sandbox store and asset bundles. The Impl constructor settles the options, opens
 * the storage, fixes the receipt key, indexes the post images and registers the routes. A request
 * then runs on a pool thread through the wrapper H, and the handler checks its input, talks to
 * Storage and writes JSON, text or HTML. Handlers share one Impl, so the state they change in it
 * sits behind the limiters' own mutexes and bundleMutex. Bind comes first, then Run, which blocks
 * its thread, and Stop is called from another thread.
 */
#include "server/Server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "catalogue/GameDataJson.h"
#include "server/Crypto.h"
#include "server/Png.h"
#include "server/RateLimiter.h"
#include "server/Storage.h"
#include "server/Store.h"
#include "server/Web.h"

namespace tb::server {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using httplib::Request;
using httplib::Response;

namespace {

// 64 KiB, or 65,536 bytes. httplib enforces it through set_payload_max_length, so handlers can
// parse a body without a size check of their own.
constexpr size_t kMaxBody = 64 * 1024;
constexpr size_t kMaxLastFreeCreditsTime = 64;
// This limit and the message and share limits are compared with std::string sizes, so they count
// bytes: 40 times "é" is 80 bytes in UTF-8 and is refused as a name.
constexpr size_t kMaxName = 40;
constexpr size_t kMaxMessage = 1000;
constexpr size_t kMaxShareValue = 1000;
// Compared after duplicates are dropped, so it bounds the distinct recipients of one call.
constexpr size_t kMaxRecipients = 50;
constexpr std::string_view kAppId = "715191700000001";
constexpr std::string_view kAppName = "Tollivar Bingo";
// Twenty consonants, so eight letters give 20^8 = 25.6 billion codes. NewUserCode draws from this
// set and NormaliseUserCode refuses anything outside it, so a change affects both at once.
constexpr std::string_view kUserCodeAlphabet = "BCDFGHJKLMNPQRSTVWXZ";
// The grant name fixed by RFC 8628 for device logins. DeviceToken compares it exactly.
constexpr std::string_view kDeviceGrant = "urn:ietf:params:oauth:grant-type:device_code";
// PostImage finds this through the same index as other pictures, so the file must lie at the top
// of the post images directory for the default picture to load.
constexpr std::string_view kDefaultPostImage = "FB_WallPosts_CreditIncrease.png";

// Json is nlohmann's ordered_json, so keys go out in the order the handlers write them. The
// default strict error handler would throw on bad UTF-8, and H would turn that into a 500.
void SendJson(Response& res, int status, const Json& body) {
  res.status = status;
  // Texts echoed from a request may not be UTF-8; they go out with U+FFFD in their place.
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// Like SendJson, GraphError and OAuthError it returns void, so a void handler can answer and leave
// with one "return SendText(...)".
void SendText(Response& res, int status, std::string_view text) {
  res.status = status;
  res.set_content(std::string(text), "text/plain; charset=utf-8");
}

// The social network's error shape.
void GraphError(Response& res, int status, int code, std::string_view message) {
  // The HTTP status and the code in the body are separate values. The codes used below are 4 for
  // too many requests, 100 for a bad parameter, 190 for a bad token and 803 for an unknown object.
  SendJson(res, status,
           Json{{"error", Json{{"message", message}, {"type", "OAuthException"}, {"code", code}}}});
}

// The status is 400 even while a login is merely pending: a polling client decides what to do from
// the "error" text, not from the status.
void OAuthError(Response& res, std::string_view error, std::string_view description) {
  res.set_header("Cache-Control", "no-store");
  SendJson(res, 400, Json{{"error", error}, {"error_description", description}});
}

// "Bearer <token>".
std::string BearerToken(const Request& req) {
  // The scheme is matched with its exact case, and the header must be longer than the
  // seven-character prefix. "Bearer abc" gives "abc"; a bare "Bearer " or another scheme gives the
  // empty text.
  const std::string header = req.get_header_value("Authorization");
  constexpr std::string_view kPrefix = "Bearer ";
  if (header.size() > kPrefix.size() && header.compare(0, kPrefix.size(), kPrefix) == 0) {
    return header.substr(kPrefix.size());
  }
  return {};
}

// A missing parameter and an empty one look the same here. Callers that must tell them apart, such
// as Me and Picture, ask has_param themselves.
std::string Param(const Request& req, const char* name) {
  return req.has_param(name) ? req.get_param_value(name) : std::string();
}

// Reduces "bcdf-ghjk", "BCDFGHJK" or " bcdf ghjk " to "BCDF-GHJK"; nothing when it cannot be a
// user code.
std::optional<std::string> NormaliseUserCode(std::string_view text) {
  std::string letters;
  for (char c : text) {
    if (c == '-' || c == ' ') continue;
    // Upper-cases ASCII by arithmetic, so the result does not depend on the process locale.
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // A vowel, a digit or any other foreign character refuses the whole text instead of being
    // skipped, so a mistyped code is not shortened into a different one.
    if (kUserCodeAlphabet.find(upper) == std::string_view::npos) return std::nullopt;
    letters.push_back(upper);
  }
  // Counted after the separators are gone, so their position does not matter: "BC-DF GHJK" also
  // becomes "BCDF-GHJK".
  if (letters.size() != 8) return std::nullopt;
  return letters.substr(0, 4) + "-" + letters.substr(4);
}

// Gives the same "XXXX-XXXX" form that NormaliseUserCode produces, so a stored code and a typed
// one can be compared as plain text. Nothing here checks that the code is free;
// DeviceAuthorization draws again when the storage refuses it.
std::string NewUserCode() {
  std::string letters;
  for (int i = 0; i < 8; ++i) {
    letters.push_back(kUserCodeAlphabet[RandomBetween(0, kUserCodeAlphabet.size() - 1)]);
  }
  return letters.substr(0, 4) + "-" + letters.substr(4);
}

// Host header values we are willing to put into absolute URLs.
bool IsSafeHost(std::string_view host) {
  // Base copies the client's Host header into links and pages. The permitted characters cover
  // names, a port after a colon and bracketed IPv6 addresses, while a slash, a quote, a space or
  // "@" is refused because it could change what the URL means. Only characters are checked, not
  // the syntax of a host.
  if (host.empty() || host.size() > 255) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

// The path part of an absolute http(s) URL, or nothing.
std::optional<std::string_view> UrlPath(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (url.starts_with(scheme)) {
      const std::string_view rest = url.substr(scheme.size());
      const size_t slash = rest.find('/');
      if (slash == std::string_view::npos || slash == 0) return std::nullopt;
      return rest.substr(slash);
    }
  }
  return std::nullopt;
}

// The platform in a bundle URL becomes a directory name, so a fixed set decides which names can
// reach the file system. The static is built once, on first use, and C++ makes that initialisation
// thread-safe.
const std::set<std::string, std::less<>>& BundlePlatforms() {
  static const std::set<std::string, std::less<>> kPlatforms = {"osx", "ios", "android", "webgl",
                                                                "windows"};
  return kPlatforms;
}

// The name becomes the last part of a file path. Without a slash and without a leading dot it can
// be neither "." nor ".." and cannot leave the platform's directory. Upper-case letters are
// refused too.
bool IsBundleName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-')) {
      return false;
    }
  }
  return true;
}

// When both flags are false the header is to be ignored and the whole file sent. The two are never
// true together, and offset and length count only when `valid` is set.
struct ByteRange {
  bool valid = false;          // a single satisfiable range
  bool unsatisfiable = false;  // well formed, but outside the file
  size_t offset = 0, length = 0;
};

// "bytes=a-b", "bytes=a-" or "bytes=-n" against a file of `size` bytes. Anything else (several
// ranges, another unit, bad syntax) is not valid and the whole file is served.
ByteRange ParseByteRange(std::string_view header, size_t size) {
  // For a file of 1000 bytes, "bytes=0-499" gives offset 0 and length 500, "bytes=900-" gives 900
  // and 100, "bytes=-200" gives 800 and 200, and "bytes=500-2000" is cut to 500 and 500.
  ByteRange out;
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return out;
  const std::string_view spec = header.substr(kUnit.size());
  if (spec.find(',') != std::string_view::npos) return out;
  const size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return out;
  auto number = [](std::string_view text) -> std::optional<uint64_t> {
    // Eighteen digits stay below 10^18, which fits in 64 bits, so the multiplication below cannot
    // overflow.
    if (text.empty() || text.size() > 18) return std::nullopt;
    uint64_t v = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
  };
  const auto first = number(spec.substr(0, dash));
  const auto last = number(spec.substr(dash + 1));
  if (!first && !last) return out;
  if (!first) {  // the last n bytes
    // A request for the last zero bytes is well formed but names no byte, so it is unsatisfiable,
    // not ignored.
    if (*last == 0) {
      out.unsatisfiable = true;
      return out;
    }
    // A suffix longer than the file means the whole file: n = 2000 with size 1000 gives length
    // 1000 and offset 0. Taking the minimum first also keeps the subtraction below from wrapping.
    out.length = static_cast<size_t>(std::min<uint64_t>(*last, size));
    out.offset = size - out.length;
    out.valid = size > 0;
    out.unsatisfiable = size == 0;
    return out;
  }
  // A reversed range such as "bytes=5-2" is bad syntax, so it must be sorted out before the size
  // test, which would call some of them unsatisfiable.
  if (last && *last < *first) return out;
  // This also catches an empty file, where every first position is at or past the end, so `size -
  // 1` below cannot wrap.
  if (*first >= size) {
    out.unsatisfiable = true;
    return out;
  }
  // Both ends of a byte range are inclusive, hence the last index here and the + 1 in the length.
  const uint64_t end = std::min<uint64_t>(last ? *last : size - 1, size - 1);
  out.offset = static_cast<size_t>(*first);
  out.length = static_cast<size_t>(end - *first + 1);
  out.valid = true;
  return out;
}

// Escapes the title but inserts `body` as it is, because callers pass markup. Any value inside
// that markup must already have gone through HtmlEscape.
std::string DevicePage(std::string_view title, std::string_view body) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         HtmlEscape(title) +
         "</title><style>body{font-family:sans-serif;max-width:30em;margin:2em auto;padding:0 1em}"
         "input{font-size:1.3em;width:100%;margin:.3em 0 1em}button{font-size:1.2em;margin-right:"
         "1em}</style></head><body><h1>" +
         HtmlEscape(title) + "</h1>" + std::string(body) + "</body></html>\n";
}

// Both /device handlers call this before anything else, so their error pages carry the headers
// too. The policy allows no scripts at all, lets the inline style of DevicePage work and lets the
// form post only to this server. A script or an outside resource added to the page would need a
// change here.
void SecurePageHeaders(Response& res) {
  res.set_header("Content-Security-Policy",
                 "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                 "frame-ancestors 'none'; base-uri 'none'");
  res.set_header("X-Frame-Options", "DENY");
  res.set_header("Cache-Control", "no-store");
  // Not "no-referrer": under it browsers send "Origin: null" with the form, which the Origin
  // check must refuse, so no real browser could approve a login.
  res.set_header("Referrer-Policy", "same-origin");
  res.set_header("X-Content-Type-Options", "nosniff");
}

}  // namespace

struct Server::Impl {
  // The steps depend on each other: the database path must be settled before Storage::Open, and
  // the storage must be open before the receipt key can be asked for. Nothing listens yet, so
  // members are filled without locks.
  explicit Impl(ServerOptions o)
      : options(std::move(o)),
        tokenLimiter(options.rateLimitPerSecond, options.rateLimitBurst),
        addressLimiter(options.addressRateLimitPerSecond, options.addressRateLimitBurst) {
    if (options.db.empty()) {
      // It holds the records and the receipt signing key: a directory we make is ours alone.
      if (!fs::exists(options.dataDir)) {
        // create_directories takes the mode from the process umask, so it is narrowed afterwards
        // to owner read, write and search. A directory that already exists keeps the permissions
        // it has.
        fs::create_directories(options.dataDir);
        fs::permissions(options.dataDir, fs::perms::owner_all, fs::perm_options::replace);
      }
      options.db = (fs::path(options.dataDir) / "server.sqlite3").string();
    }
    if (options.bundlesDir.empty())
      options.bundlesDir = (fs::path(options.dataDir) / "bundles").string();
    // The connection count is raised to at least 1 before the cast, since a negative number would
    // turn into an enormous size_t. Each engine has its own option for waiting on the disk.
    storage = Storage::Open(
        options.db, static_cast<size_t>(std::max(1, options.dbConnections)),
        Storage::IsPostgresUrl(options.db) ? options.postgresFullSync : options.sqliteFullSync);
    // A configured key wins over the stored one. Purchase signs and VerifyReceiptRoute verifies
    // with this one value, so it has to stay the same across restarts, and across processes
    // serving the same players, for older receipts to remain valid.
    receiptKey = options.receiptKey.empty() ? storage->Secret("receipt-key", RandomHex(32))
                                            : options.receiptKey;
    LoadPostImages();
    Routes();
  }

  // Milliseconds since the Unix epoch. The limiters and the storage get their time from here, so
  // options.clock replaces it for all of them. Wall time can step backwards; RateLimiter then
  // simply adds no tokens.
  int64_t Now() const {
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // How clients reach this server, for the absolute URLs in answers.
  std::string Base(const Request& req) const {
    if (!options.publicUrl.empty()) return options.publicUrl;
    const std::string host = req.get_header_value("Host");
    if (IsSafeHost(host)) return "http://" + host;
    return "http://127.0.0.1:" + std::to_string(port);
  }

  // Walks the directory once and maps each relative name, such as "sub/a.png" with forward slashes
  // on every platform, to its file. Requests are answered from this map, so a picture added later
  // is not found until a restart.
  void LoadPostImages() {
    if (options.postImagesDir.empty()) return;
    std::error_code ec;
    const fs::path root(options.postImagesDir);
    // The error_code forms keep a missing or unreadable directory from throwing in the
    // constructor: the walk ends and the server runs with the images found so far.
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file() && it->path().extension() == ".png") {
        postImages.emplace(fs::relative(it->path(), root).generic_string(), it->path());
      }
    }
  }

  // --- Authentication and limits -------------------------------------------------------------

  bool AllowAddress(const Request& req) {
    // remote_addr is the peer of the connection, so clients that arrive through one proxy share a
    // bucket.
    return addressLimiter.Allow("a:" + req.remote_addr, Now());
  }

  // Selects how a refusal looks: plain text with 404 for an unknown token on the save-game routes,
  // or the Graph error JSON with 401.
  enum class AuthStyle { SaveGame, Graph };
  // The token's player; otherwise answers the request (unknown token, or too many requests).
  std::optional<Player> Authenticate(const Request& req, Response& res, const std::string& token,
                                     AuthStyle style) {
    // Writes the answer and returns nullopt, so one return statement both answers and tells the
    // handler to stop. The save-game style has no place for `code` and drops it.
    auto reject = [&](int status, int code, std::string_view message) {
      if (style == AuthStyle::Graph) {
        GraphError(res, status, code, message);
      } else {
        SendText(res, status, message);
      }
      return std::nullopt;
    };
    // A missing or misshapen token cannot identify a bucket, so it is charged to the address, and
    // it is refused without a database query.
    if (!IsTokenShaped(token)) {
      if (!AllowAddress(req)) return reject(429, 4, "too many requests");
      return style == AuthStyle::Graph ? reject(401, 190, "invalid access token")
                                       : reject(404, 190, "unknown token");
    }
    // The limiter and the storage get only the hash, never the token. The limit is tested before
    // the lookup, so a request over the limit costs no query.
    const std::string hash = Sha256Hex(token);
    if (!tokenLimiter.Allow("t:" + hash, Now())) {
      res.set_header("Retry-After", "1");
      return reject(429, 4, "too many requests");
    }
    auto player = storage->PlayerByToken(hash);
    if (!player) {
      return style == AuthStyle::Graph ? reject(401, 190, "invalid access token")
                                       : reject(404, 190, "unknown token");
    }
    return player;
  }

  // The facebookToken header goes first and Authorization is read only when it is empty, so a
  // request carrying both is judged by facebookToken alone. The Graph routes accept the Bearer
  // form only.
  std::optional<Player> SaveGameAuth(const Request& req, Response& res) {
    std::string token = req.get_header_value("facebookToken");
    if (token.empty()) token = BearerToken(req);
    return Authenticate(req, res, token, AuthStyle::SaveGame);
  }
  std::optional<Player> GraphAuth(const Request& req, Response& res) {
    return Authenticate(req, res, BearerToken(req), AuthStyle::Graph);
  }

  // Wraps a handler: a failure inside becomes a 500 with a plain body, logged without the
  // request's values.
  httplib::Server::Handler H(void (Impl::*handler)(const Request&, Response&)) {
    // The lambda keeps a raw `this`, which is sound because httplib::Server is a member of the
    // same Impl. Headers a handler set before it threw stay on the 500 answer; the status and the
    // body are replaced.
    return [this, handler](const Request& req, Response& res) {
      try {
        (this->*handler)(req, res);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
        SendText(res, 500, "internal error");
      }
    };
  }

  void Routes() {
    http.set_payload_max_length(kMaxBody);
    // Answers go out in more than one write; without this, Nagle and delayed ACKs add 40 ms.
    http.set_tcp_nodelay(true);
    // httplib keeps a pool thread on a connection for as long as it stays open, so the short idle
    // timeout below is what gives the thread back when a client goes quiet.
    http.set_keep_alive_max_count(10'000);
    http.set_keep_alive_timeout(5);
    http.set_read_timeout(10);
    http.set_write_timeout(10);
    // At least two threads, so that a single held connection cannot occupy the whole pool.
    const int threads = std::max(2, options.threads);
    // httplib owns the queue it is given.
    http.new_task_queue = [threads] {
      return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    if (options.accessLog) {
      // Path and status only: queries and bodies can carry codes and texts we never log.
      http.set_logger([](const Request& req, const Response& res) {
        std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
      });
    }
    // httplib calls this for statuses of 400 and above, including those set by handlers. The test
    // for an empty body leaves their own messages alone; the 416 from Bundle has no body and gets
    // its text here.
    http.set_error_handler([](const Request&, Response& res) {
      if (res.body.empty()) {
        const std::string text = res.status == 413   ? "request body too large"
                                 : res.status == 404 ? "not found"
                                 : res.status == 416 ? "range not satisfiable"
                                                     : "bad request";
        res.set_content(text, "text/plain; charset=utf-8");
      }
    });

    http.Get("/isvalid", H(&Impl::IsValid));
    http.Get("/load", H(&Impl::Load));
    http.Post("/save", H(&Impl::Save));
    http.Get("/invites.php", H(&Impl::Invites));
    http.Get("/invited.php", H(&Impl::Invited));

    http.Post("/graph/oauth/device_authorization", H(&Impl::DeviceAuthorization));
    http.Post("/graph/oauth/token", H(&Impl::DeviceToken));
    http.Get("/device", H(&Impl::DevicePageGet));
    http.Post("/device", H(&Impl::DevicePagePost));

    http.Get("/graph/me", H(&Impl::Me));
    http.Get("/graph/me/apprequests", H(&Impl::ListAppRequests));
    http.Post("/graph/me/apprequests", H(&Impl::PostAppRequest));
    http.Get("/graph/me/friends", H(&Impl::FriendsList));
    http.Post("/graph/me/feed", H(&Impl::Share));
    // At most 18 digits, which fit in int64_t. A longer number does not match the route and ends
    // as a plain 404.
    http.Get(R"(/graph/(\d{1,18})/picture)", H(&Impl::Picture));
    http.Delete(R"(/graph/([^/]+))", H(&Impl::DeleteAppRequest));

    // httplib tries the patterns of one method in order of registration, so this must stay ahead
    // of the catch-all below, which would otherwise look for a picture named "index.php".
    http.Get("/BingoServer/index.php", H(&Impl::SharePage));
    http.Get(R"(/BingoServer/(.+))", H(&Impl::PostImage));

    http.Get("/store/products", H(&Impl::Products));
    http.Post("/store/purchases", H(&Impl::Purchase));
    http.Get("/store/purchases", H(&Impl::Purchases));
    http.Post("/store/receipts/verify", H(&Impl::VerifyReceiptRoute));
    http.Post(R"(/store/purchases/(\d{1,18})/consume)", H(&Impl::Consume));

    http.Get(R"(/bundles/([^/]+)/([^/]+))", H(&Impl::Bundle));
    http.Get("/", H(&Impl::Home));
  }

  // --- Save-game -------------------------------------------------------------------------------

  void IsValid(const Request& req, Response& res) {
    // Authenticate has already written the refusal, so there is nothing left to send. The other
    // handlers stop in the same way.
    if (!SaveGameAuth(req, res)) return;
    SendText(res, 200, "OK");
  }

  void Load(const Request& req, Response& res) {
    const auto player = SaveGameAuth(req, res);
    if (!player) return;
    const auto record = storage->LoadRecord(player->id);
    res.set_header("Cache-Control", "no-store");
    // A player who has not saved yet gets 200 with empty texts. A 404 would be mistaken for an
    // unknown token, which has that status in the save-game style.
    if (!record) {
      SendJson(res, 200, Json{{"LastFreeCreditsTime", ""}, {"GameData", ""}});
      return;
    }
    SendJson(
        res, 200,
        Json{{"LastFreeCreditsTime", record->lastFreeCreditsTime}, {"GameData", record->gameData}});
  }

  // All checks come before SaveRecord, so a refused request leaves the previous save untouched.
  void Save(const Request& req, Response& res) {
    const auto player = SaveGameAuth(req, res);
    if (!player) return;
    const auto form = ParseForm(req.body);
    if (!form) return SendText(res, 400, "malformed form body");
    const auto stats = form->find("GameStats");
    const auto lastFree = form->find("LastFreeCreditsTime");
    // An empty value counts as missing, so an empty GameStats cannot replace an existing record.
    if (stats == form->end() || stats->second.empty()) {
      return SendText(res, 400, "GameStats missing");
    }
    if (lastFree == form->end() || lastFree->second.empty()) {
      return SendText(res, 400, "LastFreeCreditsTime missing");
    }
    if (lastFree->second.size() > kMaxLastFreeCreditsTime || !IsPrintableText(lastFree->second)) {
      return SendText(res, 400, "LastFreeCreditsTime is not a date-time text");
    }
    // What is stored is the parsed record written out again, not the client's text, so Load
    // returns the form GameDataJson::Write produces.
    auto record = GameDataJson::Read(stats->second);
    if (!record) return SendText(res, 400, "GameStats is not a player record: " + record.error());
    storage->SaveRecord(player->id, GameDataJson::Write(record.value()), lastFree->second, Now());
    SendText(res, 200, "OK");
  }

  // --- Invites ---------------------------------------------------------------------------------

  void Invites(const Request& req, Response& res) {
    const auto id = ParseId(Param(req, "fbid"));
    if (!id) return SendText(res, 400, "bad fbid");
    SendText(res, 200, std::to_string(storage->InviteCount(*id)));
  }

  // Called by the invited player, whose token must belong to fbidinvited; nobody can accept in
  // another's name. The request must also run from the invitor to the invited, so swapping the two
  // ids does not count.
  void Invited(const Request& req, Response& res) {
    const auto player = SaveGameAuth(req, res);
    if (!player) return;
    const auto invited = ParseId(Param(req, "fbidinvited"));
    const auto invitor = ParseId(Param(req, "fbidinvitor"));
    if (!invited || !invitor) return SendText(res, 400, "bad fbidinvited or fbidinvitor");
    if (*invited != player->id) return SendText(res, 403, "not your id");
    if (*invitor == *invited) return SendText(res, 400, "a player cannot invite themselves");
    if (!storage->RequestExists(*invitor, *invited)) return SendText(res, 404, "no invitation");
    // A repeated call gets "EXISTS", also with 200, so a client that retries after a lost answer
    // does not see an error.
    SendText(res, 200, storage->AcceptInvite(*invitor, *invited, Now()) ? "OK" : "EXISTS");
  }

  // --- Device login ----------------------------------------------------------------------------

  void DeviceAuthorization(const Request& req, Response& res) {
    // Needs no token, since the game has none yet; the address limit bounds how fast codes can be
    // made.
    if (!AllowAddress(req)) return GraphError(res, 429, 4, "too many requests");
    const std::string deviceCode = RandomHex(32);
    const int64_t now = Now();
    std::string userCode;
    // Eleven attempts, numbered 0 to 10: the throw comes after the eleventh code is refused, and H
    // turns it into a 500.
    for (int attempt = 0;; ++attempt) {
      userCode = NewUserCode();
      // The device code is stored as a hash, while the user code is stored as text because the
      // player types it in. The lifetime goes from seconds to milliseconds: 600 s would become
      // 600,000, and the LL suffix does the product in 64 bits.
      if (storage->CreateDeviceCode(Sha256Hex(deviceCode), userCode,
                                    now + options.deviceCodeSeconds * 1000LL,
                                    options.pollIntervalSeconds, now)) {
        break;
      }
      if (attempt == 10) throw std::runtime_error("no free user code");
    }
    // A user code is letters and one hyphen, so it can be appended to the query below without URL
    // encoding.
    const std::string verify = Base(req) + "/device";
    res.set_header("Cache-Control", "no-store");
    SendJson(res, 200,
             Json{{"device_code", deviceCode},
                  {"user_code", userCode},
                  {"verification_uri", verify},
                  {"verification_uri_complete", verify + "?user_code=" + userCode},
                  {"expires_in", options.deviceCodeSeconds},
                  {"interval", options.pollIntervalSeconds}});
  }

  // The game polls this while the player approves in a browser. Every outcome but Granted leaves
  // through OAuthError, whose error name tells the game whether to keep polling, slow down or
  // start again.
  void DeviceToken(const Request& req, Response& res) {
    if (!AllowAddress(req)) return GraphError(res, 429, 4, "too many requests");
    const auto form = ParseForm(req.body);
    if (!form) return OAuthError(res, "invalid_request", "malformed form body");
    const auto grant = form->find("grant_type");
    if (grant == form->end()) return OAuthError(res, "invalid_request", "grant_type missing");
    if (grant->second != kDeviceGrant) {
      return OAuthError(res, "unsupported_grant_type", "only the device code grant is served");
    }
    const auto code = form->find("device_code");
    if (code == form->end() || code->second.empty()) {
      return OAuthError(res, "invalid_request", "device_code missing");
    }
    if (!IsTokenShaped(code->second))
      return OAuthError(res, "invalid_grant", "unknown device code");
    // Drawn before the outcome is known because PollDevice needs its hash to store on a grant. In
    // every other outcome the token is dropped. The storage holds no plain copy, so the answer
    // below cannot be repeated later.
    const std::string token = RandomHex(32);
    const DevicePoll poll = storage->PollDevice(Sha256Hex(code->second), Sha256Hex(token), Now());
    // There is no default case, so a compiler that warns about unhandled enum values can point
    // here when an outcome is added.
    switch (poll.outcome) {
      case DevicePoll::Outcome::Pending:
        return OAuthError(res, "authorization_pending", "the code has not been approved yet");
      case DevicePoll::Outcome::SlowDown:
        return OAuthError(res, "slow_down", "polled faster than the interval");
      case DevicePoll::Outcome::Denied:
        return OAuthError(res, "access_denied", "the player denied the login");
      case DevicePoll::Outcome::Expired:
        return OAuthError(res, "expired_token", "the code has expired");
      case DevicePoll::Outcome::Invalid:
        return OAuthError(res, "invalid_grant", "unknown or used device code");
      case DevicePoll::Outcome::Granted:
        break;
    }
    const auto player = storage->PlayerById(poll.playerId);
    res.set_header("Cache-Control", "no-store");
    SendJson(res, 200,
             Json{{"access_token", token},
                  {"token_type", "bearer"},
                  {"user_id", std::to_string(poll.playerId)},
                  {"name", player ? player->name : ""}});
  }

  // The browser's session player, when its cookie names one.
  std::optional<Player> SessionPlayer(const Request& req) {
    // Having no player is normal: a browser without the cookie, with a misshapen one or with an
    // unknown session is treated as new, and DevicePagePost makes it an account on approval.
    const auto session = CookieValue(req.get_header_value("Cookie"), "tb_session");
    if (!session || !IsTokenShaped(*session)) return std::nullopt;
    return storage->PlayerBySession(Sha256Hex(*session));
  }

  // Used for the first page and for a failed submission, which passes its message and the code
  // again. Each inserted text goes through HtmlEscape, as DevicePage does not escape the body. The
  // maxlength of 12 leaves room for stray spaces around the nine characters of a code.
  std::string DeviceForm(const std::string& csrf, std::string_view userCode,
                         const std::optional<Player>& player, std::string_view message) {
    std::string body;
    if (!message.empty())
      body += "<p class=\"message\"><strong>" + HtmlEscape(message) + "</strong></p>";
    if (player) {
      body += "<p>Signed in as " + HtmlEscape(player->name) + " (player id " +
              std::to_string(player->id) + ").</p>";
    } else {
      body += "<p>Your first approval makes your player account; this browser remembers it.</p>";
    }
    body +=
        "<form method=\"post\" action=\"/device\">"
        "<input type=\"hidden\" name=\"csrf\" value=\"" +
        HtmlEscape(csrf) +
        "\"><label for=\"user_code\">Code shown by the game</label>"
        "<input id=\"user_code\" name=\"user_code\" autocomplete=\"off\" maxlength=\"12\" "
        "value=\"" +
        HtmlEscape(userCode) +
        "\"><label for=\"name\">Your name</label>"
        "<input id=\"name\" name=\"name\" maxlength=\"40\" value=\"" +
        HtmlEscape(player ? player->name : "") +
        "\"><button type=\"submit\" name=\"action\" value=\"approve\">Approve</button>"
        "<button type=\"submit\" name=\"action\" value=\"deny\">Deny</button></form>";
    return body;
  }

  // The double-submit cookie of the approval form; kept when the browser already has one.
  std::string CsrfCookie(const Request& req, Response& res) {
    // Reusing the cookie keeps forms in other tabs working: a new value would no longer match the
    // hidden field of a page that is already open.
    const auto existing = CookieValue(req.get_header_value("Cookie"), "tb_csrf");
    if (existing && IsTokenShaped(*existing)) return *existing;
    const std::string fresh = RandomHex(32);
    // The path limits the cookie to /device, and SameSite=Strict keeps the browser from sending it
    // with a form posted from another site.
    res.set_header("Set-Cookie", "tb_csrf=" + fresh + "; Path=/device; HttpOnly; SameSite=Strict");
    return fresh;
  }

  // Changes nothing in the storage; deciding a code takes the POST. A user_code that cannot be
  // read leaves the field empty instead of failing the page, so a broken link still shows the
  // form.
  void DevicePageGet(const Request& req, Response& res) {
    SecurePageHeaders(res);
    const std::string csrf = CsrfCookie(req, res);
    const std::string code = NormaliseUserCode(Param(req, "user_code")).value_or("");
    res.status = 200;
    res.set_content(
        DevicePage("Tollivar Bingo login", DeviceForm(csrf, code, SessionPlayer(req), "")),
        "text/html; charset=utf-8");
  }

  // The order matters: address limit, form, cookie check, code and its status, and only then the
  // deny or approve action. An account is therefore not created for a forged form or an unknown
  // code. `page` ends the attempt with a plain message, while `again` shows the form for another
  // try.
  void DevicePagePost(const Request& req, Response& res) {
    SecurePageHeaders(res);
    auto page = [&](int status, std::string_view title, std::string_view text) {
      res.status = status;
      res.set_content(DevicePage(title, "<p>" + HtmlEscape(text) + "</p>"),
                      "text/html; charset=utf-8");
    };
    if (!AllowAddress(req)) return page(429, "Too many attempts", "Wait a moment and try again.");
    const auto form = ParseForm(req.body);
    if (!form) return page(400, "Login failed", "The form could not be read.");
    auto field = [&](const char* name) {
      const auto it = form->find(name);
      return it == form->end() ? std::string() : it->second;
    };
    // The form's hidden value must repeat the browser's own cookie, which another site cannot
    // read; a present Origin must be ours.
    const auto cookie = CookieValue(req.get_header_value("Cookie"), "tb_csrf");
    const std::string origin = req.get_header_value("Origin");
    // A missing Origin passes, because not every client sends one; the cookie comparison still
    // applies then.
    const bool originOk = origin.empty() || origin == Base(req);
    if (!cookie || !IsTokenShaped(*cookie) || !ConstantTimeEqual(*cookie, field("csrf")) ||
        !originOk) {
      return page(403, "Login failed", "The form has expired. Reload the page and try again.");
    }
    const auto code = NormaliseUserCode(field("user_code"));
    auto player = SessionPlayer(req);
    // Captures `player` by reference, so if the final approval fails after an account was created,
    // the form already shows it as signed in.
    auto again = [&](int status, std::string_view message) {
      res.status = status;
      res.set_content(DevicePage("Tollivar Bingo login",
                                 DeviceForm(*cookie, code.value_or(""), player, message)),
                      "text/html; charset=utf-8");
    };
    if (!code) return again(400, "That is not a code the game shows (eight letters).");
    const int64_t now = Now();
    // Checked before the name and the account, so a wrong or expired code creates no player and
    // renames nobody.
    switch (storage->DeviceStatusByUserCode(*code, now)) {
      case DeviceStatus::Pending:
        break;
      case DeviceStatus::Unknown:
        return again(400, "Unknown code. Check the code the game shows.");
      case DeviceStatus::Expired:
        return again(400, "This code has expired. Start the login again in the game.");
      default:
        return again(400, "This code has already been used.");
    }
    // Denying needs neither a name nor an account, so it returns before both are handled.
    if (field("action") == "deny") {
      storage->DenyDevice(*code, now);
      return page(200, "Login denied", "The game will not be logged in.");
    }
    const std::string name = field("name");
    if (name.empty() || name.size() > kMaxName || !IsPrintableText(name)) {
      return again(400, "Enter a name of 1 to 40 characters.");
    }
    if (!player) {
      // The browser gets the session value and the storage its hash, which SessionPlayer computes
      // again on later visits. Max-Age is 365 × 86,400 = 31,536,000 seconds, one year.
      // SameSite=Lax still sends the cookie when the player follows a link to the page.
      const std::string session = RandomHex(32);
      player = storage->CreatePlayer(name, Sha256Hex(session), now);
      res.set_header("Set-Cookie", "tb_session=" + session +
                                       "; Path=/; HttpOnly; SameSite=Lax; Max-Age=31536000");
    } else if (player->name != name) {
      // The name field also serves to rename an existing account. The local copy is updated too,
      // since the closing page prints it.
      storage->RenamePlayer(player->id, name);
      player->name = name;
    }
    // Another request may have used the code since the status was read, so the result of this call
    // decides, not the earlier check.
    if (!storage->ApproveDevice(*code, player->id, now)) {
      return again(400, "This code has expired or was already used.");
    }
    page(200, "Login approved",
         "You can return to the game, " + player->name + ". Your player id is " +
             std::to_string(player->id) + ".");
  }

  // --- Graph -----------------------------------------------------------------------------------

  Json PictureData(const Request& req, int64_t id, int width, int height) {
    // Points at the Picture route with the sizes spelled out, so fetching the URL gives an image
    // of exactly the size reported beside it.
    const std::string url = Base(req) + "/graph/" + std::to_string(id) +
                            "/picture?width=" + std::to_string(width) +
                            "&height=" + std::to_string(height);
    return Json{
        {"data",
         Json{{"height", height}, {"width", width}, {"is_silhouette", false}, {"url", url}}}};
  }

  void Me(const Request& req, Response& res) {
    const auto player = GraphAuth(req, res);
    if (!player) return;
    // The id is present whatever fields are asked for, and it is a text: JSON readers that use
    // doubles lose digits above 2^53, and ids can have 18 digits.
    Json out{{"id", std::to_string(player->id)}};
    if (!req.has_param("fields")) {
      out["name"] = player->name;
      return SendJson(res, 200, out);
    }
    // fields=a,b,picture.height(256).width(128)
    const std::string fieldsParam = req.get_param_value("fields");
    // The loop below cuts views out of fieldsParam, so that string must stay alive and unchanged
    // until the loop ends.
    std::string_view fields = fieldsParam;
    while (!fields.empty()) {
      const size_t comma = fields.find(',');
      std::string_view field = fields.substr(0, comma);
      // A trailing comma is harmless, as nothing is left to read. A doubled one, as in "name,,id",
      // yields an empty field that is refused below as unknown.
      fields = comma == std::string_view::npos ? std::string_view() : fields.substr(comma + 1);
      const size_t dot = field.find('.');
      const std::string_view base = field.substr(0, dot);
      // The id is already in the answer. An email is accepted but left out, so a client that asks
      // for it does not fail.
      if (base == "id" || base == "email") continue;
      if (base == "name") {
        out["name"] = player->name;
        continue;
      }
      if (base != "picture") return GraphError(res, 400, 100, "unknown field " + std::string(base));
      int width = 50, height = 50;
      bool widthSet = false, heightSet = false;
      std::string_view modifiers = dot == std::string_view::npos ? "" : field.substr(dot + 1);
      while (!modifiers.empty()) {
        const size_t next = modifiers.find('.');
        const std::string_view m = modifiers.substr(0, next);
        modifiers =
            next == std::string_view::npos ? std::string_view() : modifiers.substr(next + 1);
        const size_t open = m.find('(');
        // The search for "(" comes first so that back() is not called on an empty modifier, as in
        // "picture.".
        if (open == std::string_view::npos || m.back() != ')') {
          return GraphError(res, 400, 100, "bad picture modifier");
        }
        // For "height(256)" the parenthesis is at 6 and the length is 11, so the number starts at
        // 7 and has 11 - 6 - 2 = 3 characters: "256".
        const auto value = ParseId(m.substr(open + 1, m.size() - open - 2));
        if (!value) return GraphError(res, 400, 100, "bad picture size");
        // Clamped while still 64 bits wide, so a huge number becomes 512 instead of overflowing
        // the int. Picture applies the same 16 to 512, which keeps the URL and the reported size
        // in agreement.
        const int size = static_cast<int>(std::clamp<int64_t>(*value, 16, 512));
        if (m.substr(0, open) == "height") {
          height = size;
          heightSet = true;
        } else if (m.substr(0, open) == "width") {
          width = size;
          widthSet = true;
        } else {
          return GraphError(res, 400, 100, "bad picture modifier");
        }
      }
      // One side given: a square picture, as the social network answers.
      if (heightSet && !widthSet) width = height;
      if (widthSet && !heightSet) height = width;
      out["picture"] = PictureData(req, player->id, width, height);
    }
    SendJson(res, 200, out);
  }

  // Takes no token, so the picture's URL works in a plain image tag; the address limit bounds the
  // drawing work instead.
  void Picture(const Request& req, Response& res) {
    if (!AllowAddress(req)) return GraphError(res, 429, 4, "too many requests");
    const auto id = ParseId(req.matches[1].str());
    if (!id || !storage->PlayerById(*id)) return GraphError(res, 404, 803, "unknown user");
    int size = 50;
    const std::string type = Param(req, "type");
    // The type only sets the starting size, and width and height override it one by one:
    // type=large&width=300 gives 300 × 200.
    if (type == "normal") size = 100;
    if (type == "large") size = 200;
    int width = size, height = size;
    // Returns false only for a value that cannot be read. An absent parameter leaves the preset in
    // `out` and counts as success.
    auto dimension = [&](const char* name, int& out) {
      if (!req.has_param(name)) return true;
      const auto v = ParseId(req.get_param_value(name));
      if (!v) return false;
      out = static_cast<int>(std::clamp<int64_t>(*v, 16, 512));
      return true;
    };
    if (!dimension("width", width) || !dimension("height", height)) {
      return GraphError(res, 400, 100, "bad picture size");
    }
    // redirect=false asks for the description of the picture, so it is answered before anything is
    // drawn.
    if (Param(req, "redirect") == "false" || Param(req, "redirect") == "0") {
      return SendJson(res, 200, PictureData(req, *id, width, height));
    }
    res.status = 200;
    res.set_header("Cache-Control", "public, max-age=86400");
    // The seed holds only the id, so an avatar survives a rename and may be cached for a day under
    // the same URL.
    res.set_content(AvatarPng("player " + std::to_string(*id), width, height), "image/png");
  }

  // Lists requests addressed to the player. Ids go out as texts, as in Me, and the id given here
  // is what DeleteAppRequest accepts.
  void ListAppRequests(const Request& req, Response& res) {
    const auto player = GraphAuth(req, res);
    if (!player) return;
    const std::string base = Base(req);
    Json data = Json::array();
    for (const auto& r : storage->PendingRequests(player->id)) {
      data.push_back(
          Json{{"id", std::to_string(r.id)},
               {"application", Json{{"id", kAppId}, {"name", kAppName}, {"link", base + "/"}}},
               {"to", Json{{"id", std::to_string(r.to.id)}, {"name", r.to.name}}},
               {"from", Json{{"id", std::to_string(r.from.id)}, {"name", r.from.name}}},
               {"message", r.message},
               {"created_time", GraphTime(r.createdAt)},
               {"data", r.data}});
    }
    SendJson(res, 200, Json{{"data", data}});
  }

  void PostAppRequest(const Request& req, Response& res) {
    const auto player = GraphAuth(req, res);
    if (!player) return;
    const auto form = ParseForm(req.body);
    if (!form) return GraphError(res, 400, 100, "malformed form body");
    auto field = [&](const char* name) {
      const auto it = form->find(name);
      return it == form->end() ? std::string() : it->second;
    };
    const std::string message = field("message");
    const std::string data = field("data");
    if (message.empty() || message.size() > kMaxMessage || !IsValidUtf8(message)) {
      return GraphError(res, 400, 100, "message must be 1 to 1000 characters");
    }
    if (data.size() > kMaxMessage || !IsValidUtf8(data))
      return GraphError(res, 400, 100, "data too long");
    std::vector<int64_t> recipients;
    // `to` is a view into the parsed form, which lives until the handler returns. The loop cuts it
    // at commas.
    std::string_view to = form->count("to") ? std::string_view(form->at("to")) : std::string_view();
    while (!to.empty()) {
      const size_t comma = to.find(',');
      const auto id = ParseId(to.substr(0, comma));
      to = comma == std::string_view::npos ? std::string_view() : to.substr(comma + 1);
      if (!id) return GraphError(res, 400, 100, "to: bad user id");
      // "5,7,5" becomes 5 and 7, so a recipient gets one request per call however often it is
      // named. The linear search stays cheap because the body limit bounds the list.
      if (std::find(recipients.begin(), recipients.end(), *id) == recipients.end())
        recipients.push_back(*id);
    }
    if (recipients.empty() || recipients.size() > kMaxRecipients) {
      return GraphError(res, 400, 100, "to: 1 to 50 user ids");
    }
    // Checks all recipients before any request is created, so an unknown id at the end of the list
    // does not leave the earlier ones already invited.
    for (int64_t id : recipients) {
      if (id == player->id) return GraphError(res, 400, 100, "to: cannot invite yourself");
      if (!storage->PlayerById(id))
        return GraphError(res, 400, 100, "to: unknown user " + std::to_string(id));
    }
    Json ids = Json::array();
    int64_t first = 0;
    for (int64_t id : recipients) {
      const int64_t requestId = storage->CreateRequest(player->id, id, message, data, Now());
      // Each recipient has a request of its own, but the answer has room for one id and carries
      // that of the first; 0 marks that none has been noted yet.
      if (first == 0) first = requestId;
      ids.push_back(std::to_string(id));
    }
    SendJson(res, 200, Json{{"request", std::to_string(first)}, {"to", ids}});
  }

  void FriendsList(const Request& req, Response& res) {
    const auto player = GraphAuth(req, res);
    if (!player) return;
    Json data = Json::array();
    for (const auto& f : storage->Friends(player->id)) {
      data.push_back(Json{{"id", std::to_string(f.id)}, {"name", f.name}});
    }
    SendJson(res, 200, Json{{"data", data}});
  }

  void DeleteAppRequest(const Request& req, Response& res) {
    const auto player = GraphAuth(req, res);
    if (!player) return;
    std::string owned = req.matches[1].str();
    // The social network's request ids may carry "_<recipient id>".
    const size_t underscore = owned.find('_');
    // For player 45, "123_45" is cut to "123". A suffix naming someone else gets the same 404 as
    // an unknown request, so the answer does not reveal whether that request exists.
    if (underscore != std::string::npos) {
      if (owned.substr(underscore + 1) != std::to_string(player->id)) {
        return GraphError(res, 404, 803, "unknown request");
      }
      owned.resize(underscore);
    }
    const auto id = ParseId(owned);
    if (!id || !storage->DeleteRequest(*id, player->id)) {
      return GraphError(res, 404, 803, "unknown request");
    }
    SendJson(res, 200, Json{{"success", true}});
  }

  void Share(const Request& req, Response& res) {
    const auto player = GraphAuth(req, res);
    if (!player) return;
    const auto form = ParseForm(req.body);
    if (!form) return GraphError(res, 400, 100, "malformed form body");
    const auto link = form->find("link");
    if (link == form->end() || link->second.size() > 4096 || !IsPrintableText(link->second)) {
      return GraphError(res, 400, 100, "link missing or too long");
    }
    // Compares the path and not the host, since this server can be reached under several names.
    // The "?" in the prefix means a link without a query is refused.
    const auto path = UrlPath(link->second);
    if (!path || !path->starts_with("/BingoServer/index.php?")) {
      return GraphError(res, 400, 100, "link must be a Tollivar Bingo share page");
    }
    const int64_t post = storage->CreatePost(player->id, link->second, Now());
    // Joins the player's and the post's id: player 45 and post 9 give "45_9".
    SendJson(res, 200, Json{{"id", std::to_string(player->id) + "_" + std::to_string(post)}});
  }

  // --- Share page and images -------------------------------------------------------------------

  void SharePage(const Request& req, Response& res) {
    // Built from the query alone, with no token and no storage lookup, so a shared link keeps
    // working whatever happens to the post.
    const std::string base = Base(req);
    auto value = [&](const char* name, std::string fallback) {
      std::string v = Param(req, name);
      if (v.empty() || !IsValidUtf8(v)) return fallback;
      // Cuts by bytes, which can split a character: 999 bytes followed by a two-byte "é" leave
      // half of it at byte 1000, and the loop below removes that, giving 999. A UTF-8 character
      // has at most four bytes, so it takes three steps at most.
      if (v.size() > kMaxShareValue) v.resize(kMaxShareValue);
      while (!IsValidUtf8(v)) v.pop_back();  // a cut inside a character
      return v;
    };
    const std::string title = value("t", "Tollivar Bingo");
    const std::string description = value("d", "Tollivar Bingo");
    // Only our own post images: the page never points at a picture elsewhere.
    std::string image = base + "/BingoServer/" + UrlEncodePath(std::string(kDefaultPostImage));
    const std::string asked = Param(req, "i");
    // The decoded name must be a key of postImages, otherwise the default stays. Only the path of
    // the asked URL is used, and the link is rebuilt on our own base, so the host in the request
    // has no effect.
    if (const auto path = UrlPath(asked); path && path->starts_with("/BingoServer/")) {
      const auto file = UrlDecode(path->substr(std::string_view("/BingoServer/").size()), false);
      if (file && postImages.count(*file)) image = base + "/BingoServer/" + UrlEncodePath(*file);
    }
    // Rebuilt from the values after fallback and cutting, so the og:url of the page names what is
    // really shown and not the raw query.
    const std::string self = base + "/BingoServer/index.php?t=" + UrlEncode(title) +
                             "&d=" + UrlEncode(description) + "&i=" + UrlEncode(image);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\" prefix=\"og: https://ogp.me/ns#\"><head>"
        "<meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    html += "<title>" + HtmlEscape(title) + "</title>";
    html += "<meta property=\"og:type\" content=\"website\">";
    html += "<meta property=\"og:site_name\" content=\"Tollivar Bingo\">";
    html += "<meta property=\"og:title\" content=\"" + HtmlEscape(title) + "\">";
    html += "<meta property=\"og:description\" content=\"" + HtmlEscape(description) + "\">";
    html += "<meta property=\"og:image\" content=\"" + HtmlEscape(image) + "\">";
    html += "<meta property=\"og:url\" content=\"" + HtmlEscape(self) + "\">";
    html += "<meta name=\"description\" content=\"" + HtmlEscape(description) + "\">";
    html +=
        "<style>body{font-family:sans-serif;max-width:40em;margin:2em auto;padding:0 1em}"
        "img{max-width:100%}</style></head><body>";
    html +=
        "<h1>" + HtmlEscape(title) + "</h1><p><img src=\"" + HtmlEscape(image) + "\" alt=\"\"></p>";
    html += "<p>" + HtmlEscape(description) + "</p></body></html>\n";
    // img-src 'self' works only while the picture's URL has the same origin as the page, so
    // publicUrl must be the address browsers actually use.
    res.set_header(
        "Content-Security-Policy",
        "default-src 'none'; img-src 'self'; style-src 'unsafe-inline'; base-uri 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.status = 200;
    res.set_content(html, "text/html; charset=utf-8");
  }

  // Encodes each segment by itself and puts the slashes back: "a b/c.png" is encoded as "a b" and
  // "c.png". Encoding the whole path at once would escape the slash as well.
  static std::string UrlEncodePath(const std::string& path) {
    std::string out;
    size_t start = 0;
    for (;;) {
      const size_t slash = path.find('/', start);
      out += UrlEncode(
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      if (slash == std::string::npos) break;
      out += '/';
      start = slash + 1;
    }
    return out;
  }

  // The request is only a key into the map, so no file path is ever built from it. The file is
  // read from disk on each request, unlike the bundles.
  void PostImage(const Request& req, Response& res) {
    const auto it = postImages.find(req.matches[1].str());
    if (it == postImages.end()) return SendText(res, 404, "not found");
    std::ifstream in(it->second, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    res.status = 200;
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_content(data.str(), "image/png");
  }

  // --- Store -----------------------------------------------------------------------------------

  void Products(const Request& req, Response& res) {
    const std::string locale = Param(req, "locale");
    Json products = Json::array();
    for (const auto& p : StoreProducts()) {
      const LocalPrice price = PriceFor(p, locale);
      products.push_back(Json{{"id", p.id},
                              {"type", "consumable"},
                              {"title", std::to_string(p.reward) + " " + std::string(p.grants)},
                              {"price", price.text},
                              {"price_micros", price.micros},
                              {"currency", price.currency}});
    }
    SendJson(res, 200, Json{{"products", products}});
  }

  // A new purchase is answered without the flag, as it cannot have been consumed yet; the list in
  // Purchases includes it.
  Json PurchaseJson(const PurchaseRow& p, bool withConsumed) {
    Json out{{"purchase_id", std::to_string(p.id)},
             {"product_id", p.productId},
             {"user_id", std::to_string(p.playerId)},
             {"purchase_time", IsoUtc(p.createdAt)},
             {"receipt", p.receipt}};
    if (withConsumed) out["consumed"] = p.consumed;
    return out;
  }

  void Purchase(const Request& req, Response& res) {
    const auto player = GraphAuth(req, res);
    if (!player) return;
    const auto form = ParseForm(req.body);
    if (!form) return SendJson(res, 400, Json{{"error", "invalid_request"}});
    const auto productId = form->count("product_id") ? form->at("product_id") : std::string();
    const StoreProduct* product = FindProduct(productId);
    if (!product) return SendJson(res, 404, Json{{"error", "product_unavailable"}});
    const std::string simulate = form->count("simulate") ? form->at("simulate") : std::string();
    // Lets a client rehearse a failed payment: the two accepted texts come back as the error with
    // 402, and nothing is stored.
    if (!simulate.empty()) {
      if (simulate != "user_cancelled" && simulate != "payment_declined") {
        return SendJson(res, 400, Json{{"error", "invalid_request"}});
      }
      return SendJson(res, 402, Json{{"error", simulate}});
    }
    const int64_t now = Now();
    for (int attempt = 0; attempt < 5; ++attempt) {
      // The id must exist before signing, because the receipt contains it; that is why the receipt
      // starts empty and is filled in next. A new draw therefore needs a new signature too.
      PurchaseRow row{NewId(), player->id, std::string(product->id), now, false, ""};
      row.receipt = SignReceipt(
          Receipt{std::to_string(row.id), row.productId, std::to_string(row.playerId), IsoUtc(now)},
          receiptKey);
      int64_t pending = 0;
      // A false result has two meanings, told apart by `pending`: a nonzero value is an earlier
      // purchase that must be consumed first, answered with 409, while zero means the id is taken
      // and the loop tries again, five times in all.
      if (storage->CreatePurchase(row.id, row.playerId, row.productId, now, row.receipt, pending)) {
        return SendJson(res, 200, PurchaseJson(row, false));
      }
      if (pending != 0) {
        return SendJson(
            res, 409,
            Json{{"error", "existing_purchase_pending"}, {"purchase_id", std::to_string(pending)}});
      }
      // Otherwise the random id was taken: draw again.
    }
    throw std::runtime_error("no free purchase id");
  }

  // Lets a client that lost the answer to a purchase find it again with its receipt and consume
  // it, which also clears the 409 from Purchase.
  void Purchases(const Request& req, Response& res) {
    const auto player = GraphAuth(req, res);
    if (!player) return;
    Json data = Json::array();
    for (const auto& p : storage->UnconsumedPurchases(player->id))
      data.push_back(PurchaseJson(p, true));
    SendJson(res, 200, Json{{"data", data}});
  }

  void VerifyReceiptRoute(const Request& req, Response& res) {
    if (!AllowAddress(req)) return SendJson(res, 429, Json{{"error", "too_many_requests"}});
    const auto form = ParseForm(req.body);
    const std::string text = form && form->count("receipt") ? form->at("receipt") : std::string();
    // Each step yields nothing when the one before it failed, so a missing field, a bad signature
    // and an unknown purchase all end in the same answer below.
    const auto receipt = VerifyReceipt(text, receiptKey);
    const auto id = receipt ? ParseId(receipt->purchaseId) : std::nullopt;
    const auto row = id ? storage->PurchaseById(*id) : std::nullopt;
    // A good signature is not enough: the purchase must exist in this database with the same
    // player and product. `receipt` and `row` are tested first because the comparisons dereference
    // them.
    if (!receipt || !row || std::to_string(row->playerId) != receipt->userId ||
        row->productId != receipt->productId) {
      return SendJson(res, 400, Json{{"valid", false}, {"error", "signature_invalid"}});
    }
    SendJson(res, 200,
             Json{{"valid", true},
                  {"purchase_id", receipt->purchaseId},
                  {"product_id", receipt->productId},
                  {"user_id", receipt->userId},
                  {"consumed", row->consumed}});
  }

  void Consume(const Request& req, Response& res) {
    const auto player = GraphAuth(req, res);
    if (!player) return;
    const auto id = ParseId(req.matches[1].str());
    const auto row = id ? storage->PurchaseById(*id) : std::nullopt;
    // Another player's purchase gets the same answer as one that does not exist.
    if (!row || row->playerId != player->id)
      return SendJson(res, 404, Json{{"error", "unknown_purchase"}});
    // The row read above may be out of date by now, so its consumed flag is not consulted; the
    // result of this call decides between success and 409.
    if (!storage->ConsumePurchase(*id, player->id)) {
      return SendJson(res, 409, Json{{"error", "already_consumed"}});
    }
    SendJson(res, 200, Json{{"consumed", true}});
  }

  // --- Bundles ---------------------------------------------------------------------------------

  struct BundleFile {
    // Together with the size this is the test for a changed file. A file replaced by one with the
    // same size and time would still be served from the cache.
    fs::file_time_type mtime;
    uintmax_t size = 0;
    std::string etag;
    // Shared and constant, so copying a BundleFile does not copy the bytes, and an answer still
    // being sent keeps its version alive when the cache entry is replaced.
    std::shared_ptr<const std::string> data;
  };

  // The file with its ETag, read again only when it changed on disk.
  std::optional<BundleFile> ReadBundle(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::is_regular_file(status)) return std::nullopt;
    const auto mtime = fs::last_write_time(path, ec);
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    {
      // The lock covers only the lookup and is released before the disk read and the hashing, so
      // one large file does not hold up other bundles. Two threads may then read the same file at
      // once; the later one replaces the entry.
      std::lock_guard lock(bundleMutex);
      const auto it = bundleCache.find(path.string());
      if (it != bundleCache.end() && it->second.mtime == mtime && it->second.size == size)
        return it->second;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream data;
    data << in.rdbuf();
    // The time and size were taken before the read. If the file is written meanwhile, the next
    // request sees a different stamp and reads it again.
    BundleFile file{mtime, size, "", std::make_shared<const std::string>(data.str())};
    // Derived from the content alone, so a file that is rewritten with the same bytes keeps its
    // ETag. The quotes are part of the value, as HTTP requires.
    file.etag = "\"" + Sha256Hex(*file.data) + "\"";
    std::lock_guard lock(bundleMutex);
    bundleCache[path.string()] = file;
    return file;
  }

  void Bundle(const Request& req, Response& res) {
    const std::string platform = req.matches[1].str();
    const std::string name = req.matches[2].str();
    // Both parts are checked before they are joined into a path below.
    if (!BundlePlatforms().count(platform) || !IsBundleName(name)) {
      return SendText(res, 404, "unknown bundle");
    }
    const auto file = ReadBundle(fs::path(options.bundlesDir) / platform / name);
    if (!file) return SendText(res, 404, "unknown bundle");
    // Set before the early returns, so that the 304 and 416 answers carry these headers as well.
    res.set_header("ETag", file->etag);
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("Cache-Control", "public, max-age=60");
    const std::string match = req.get_header_value("If-None-Match");
    if (!match.empty()) {
      // If-None-Match may hold a list or a weak tag such as W/"x". Searching for the ETag with its
      // quotes finds it in either, and the quotes keep a part of a longer tag from matching.
      bool hit = match == "*";
      for (size_t at = 0; !hit && (at = match.find(file->etag, at)) != std::string::npos; ++at)
        hit = true;
      if (hit) {
        res.status = 304;
        return;
      }
    }
    // A single byte range; several ranges, or an If-Range for another version, get the whole
    // file. httplib's own range handling is cleared: it does not check a range against a
    // streamed body's length.
    auto data = file->data;
    const size_t size = data->size();
    size_t offset = 0, length = size;
    const std::string range = req.get_header_value("Range");
    const std::string ifRange = req.get_header_value("If-Range");
    const_cast<Request&>(req).ranges.clear();
    // If-Range must repeat the current ETag exactly. Otherwise the client holds part of another
    // version and gets the whole file, so it cannot join two versions.
    if (!range.empty() && (ifRange.empty() || ifRange == file->etag)) {
      const auto parsed = ParseByteRange(range, size);
      if (parsed.unsatisfiable) {
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
      }
      // For offset 900 and length 100 of 1000 bytes the header reads "bytes 900-999/1000"; the end
      // is inclusive, hence the - 1.
      if (parsed.valid) {
        offset = parsed.offset;
        length = parsed.length;
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                            std::to_string(offset + length - 1) + "/" +
                                            std::to_string(size));
      }
    }
    if (res.status != 206) res.status = 200;
    // Only an empty file arrives here with length 0, since a valid range holds at least one byte.
    if (length == 0) {
      res.set_content("", "application/octet-stream");
      return;
    }
    res.set_content_provider(
        length, "application/octet-stream",
        [data, offset, length](size_t at, size_t count, httplib::DataSink& sink) {
          // `at` counts from the start of this answer, not of the file, so `offset` is added: for
          // the range 900-999 the first call has at = 0 and sends from byte 900. The captured
          // shared_ptr keeps the bytes alive until httplib drops the provider.
          if (at >= length) return false;
          return sink.write(data->data() + offset + at, std::min(count, length - at));
        });
  }

  void Home(const Request&, Response& res) {
    res.status = 200;
    res.set_content(DevicePage("Tollivar Bingo server",
                               "<p>This server keeps Tollivar Bingo saves, invitations, shares, "
                               "the sandbox store and the bundles.</p><p><a href=\"/device\">Log "
                               "in a game</a></p>"),
                    "text/html; charset=utf-8");
  }

  // Must stay ahead of the limiters: members are initialised in the order of declaration, and the
  // limiters' initialisers read their rates from here.
  ServerOptions options;
  std::unique_ptr<Storage> storage;
  // Two sets of buckets with separate rates: one per token hash for requests with a well-formed
  // token, one per address for the rest that are limited.
  RateLimiter tokenLimiter, addressLimiter;
  std::string receiptKey;
  httplib::Server http;
  // -1 until Bind succeeds. Base uses it for URLs when neither publicUrl nor a usable Host is at
  // hand.
  int port = -1;
  socket_t listenSocket = -1;
  // Run and Stop work on different threads and agree through these flags; none of them is ever
  // reset, so a stopped server cannot be run again.
  std::atomic<bool> started{false}, stopping{false}, finished{false};
  // Maps the name used in URLs to the file on disk. Filled in the constructor and only read
  // afterwards, so handlers use it without a lock.
  std::map<std::string, fs::path> postImages;
  // Guards bundleCache, which pool threads read and change. Its entries stay in memory for the
  // life of the server.
  std::mutex bundleMutex;
  std::map<std::string, BundleFile> bundleCache;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Stop does not wait for Run to return, so a thread inside Run must have finished before the
// object is destroyed.
Server::~Server() { Stop(); }

// Returns the port in use, or -1 on failure, and must succeed before Run. The options callback has
// to be installed before the bind, because httplib calls it while creating the socket.
int Server::Bind() {
  // SO_REUSEADDR rather than httplib's SO_REUSEPORT: a second server on a taken port fails to
  // bind instead of silently sharing it. The socket is kept to widen its accept queue below.
  impl_->http.set_socket_options([this](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    impl_->listenSocket = sock;
  });
  // Port 0 lets the system choose a free port, which is why the result is returned instead of
  // assumed.
  if (impl_->options.port == 0) {
    impl_->port = impl_->http.bind_to_any_port(impl_->options.host);
  } else if (impl_->http.bind_to_port(impl_->options.host, impl_->options.port)) {
    impl_->port = impl_->options.port;
  } else {
    impl_->port = -1;
  }
  // httplib listens with a queue of 5; a crowd of players connecting at once would overflow it
  // and wait for TCP's one-second retry. Listening again only resizes the queue.
  if (impl_->port > 0 && impl_->listenSocket >= 0) ::listen(impl_->listenSocket, 1024);
  return impl_->port;
}

// Blocks until the server stops. `started` is set before `stopping` is read, and Stop uses the
// opposite order, so at least one side sees the other: either Run skips listening or Stop waits
// for it.
void Server::Run() {
  impl_->started = true;
  if (!impl_->stopping) impl_->http.listen_after_bind();
  // Also reached when listening was skipped or failed, which releases a Stop that is waiting for a
  // listener that will not come.
  impl_->finished = true;
}

void Server::Stop() {
  impl_->stopping = true;
  // Run has not begun, so there is nothing to stop; `stopping` stays set and makes a later Run
  // return at once.
  if (!impl_->started) return;
  // A stop that comes before the listener runs would otherwise be lost.
  while (!impl_->http.is_running() && !impl_->finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->http.stop();
}

}  // namespace tb::server

// tollivar-load: N simulated players against a tollivar-server for T seconds. Each logs in by
// device code (approving its own code on the approval page), then repeats load, save, invite
// count and invitation accepted, and checks that every load returns its last acknowledged save
// (or a later one that landed without an answer).
//
// Usage: tollivar-load --url http://127.0.0.1:PORT [--players N] [--seconds T]

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kForm = "application/x-www-form-urlencoded";

// Port 0 means that no --url was given, which ParseArgs rejects.
struct Options {
  std::string host = "127.0.0.1";
  int port = 0;
  int players = 200;
  double seconds = 10;
  double rate = 10;  // requests per second per player, kept under the server's per-token limit
};

// One simulated player. Only one thread touches it at a time: its own during a phase, main between
// phases. The last load must return a Score from acknowledged to attempted, both included.
struct Player {
  std::string token, id, cookies;
  int64_t acknowledged = -1;  // the Score of the last save answered 200
  int64_t attempted = -1;     // the Score of the last save sent (it may have landed unanswered)
  std::vector<uint32_t> latenciesUs;
  int64_t requests = 0, errors = 0, lostWrites = 0;
};

// Returns the pair without its attributes: "tb_csrf=abc; Path=/" gives "tb_csrf=abc". Empty when
// no such cookie was set.
std::string Cookie(const httplib::Response& res, const std::string& name) {
  for (auto [it, end] = res.headers.equal_range("Set-Cookie"); it != end; ++it) {
    if (it->second.rfind(name + "=", 0) == 0) return it->second.substr(0, it->second.find(';'));
  }
  return {};
}

// Bytes outside the unreserved set become % and two hex digits: '{' is 0x7B, so 7 and 11 pick
// "%7B". The unsigned loop variable keeps bytes above 127 valid for isalnum and for the digit
// index.
std::string UrlEncode(const std::string& text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

// Times one request; counts it, and as an error when `ok` says so.
template <typename F, typename Ok>
httplib::Result Timed(Player& p, F&& send, Ok&& ok) {
  const auto start = Clock::now();
  httplib::Result res = send();
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  // Failed requests are timed as well; the cap keeps a huge value from wrapping in 32 bits.
  p.latenciesUs.push_back(static_cast<uint32_t>(std::min<int64_t>(us, UINT32_MAX)));
  ++p.requests;
  // No response at all counts as an error, before `ok` gets to look at anything.
  if (!res || !ok(*res)) {
    ++p.errors;
    // Only a player's first three errors are printed, so that a dead server does not flood the
    // terminal.
    if (p.errors <= 3) {
      std::fprintf(
          stderr, "tollivar-load: %s\n",
          res ? ("status " + std::to_string(res->status) + ": " + res->body.substr(0, 80)).c_str()
              : httplib::to_string(res.error()).c_str());
    }
  }
  return res;
}

// The contains test must come before the lookup, because indexing a const object with a missing
// key is undefined. A failed parse gives a value that is not an object, so it is turned down here
// too.
bool IsText(const nlohmann::json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_string();
}

// Four requests in a fixed order: ask for a code pair, open the approval page for its cookie,
// approve the user code, then trade the device code for a token. Token and id are stored only when
// the whole chain succeeds.
bool Login(httplib::Client& c, Player& p, int index) {
  auto ok200 = [](const httplib::Response& r) { return r.status == 200; };
  auto start = Timed(
      p,
      [&] { return c.Post("/graph/oauth/device_authorization", "client_id=tollivar-load", kForm); },
      ok200);
  if (!start || start->status != 200) return false;
  // An answer that is not what the server sends fails this player's login, not the whole run.
  const auto code = nlohmann::json::parse(start->body, nullptr, false);
  if (!IsText(code, "user_code") || !IsText(code, "device_code")) return false;
  auto page = Timed(
      p, [&] { return c.Get("/device"); }, ok200);
  if (!page) return false;
  const std::string csrfCookie = Cookie(*page, "tb_csrf");
  // Without a cookie, find returns npos and adding 1 wraps to 0, so the token is simply empty.
  const std::string csrf = csrfCookie.substr(csrfCookie.find('=') + 1);
  auto approved = Timed(
      p,
      [&] {
        // The same token travels twice, as the cookie and as a form field; the cookie is passed by
        // hand from the page's answer.
        return c.Post("/device", {{"Cookie", csrfCookie}},
                      "csrf=" + csrf + "&user_code=" + std::string(code["user_code"]) +
                          "&name=Load+player+" + std::to_string(index) + "&action=approve",
                      kForm);
      },
      ok200);
  if (!approved || approved->status != 200) return false;
  auto token = Timed(
      p,
      [&] {
        return c.Post(
            "/graph/oauth/token",
            "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&device_code=" +
                std::string(code["device_code"]),
            kForm);
      },
      ok200);
  if (!token || token->status != 200) return false;
  const auto answer = nlohmann::json::parse(token->body, nullptr, false);
  if (!IsText(answer, "access_token") || !IsText(answer, "user_id")) return false;
  p.token = answer["access_token"];
  p.id = answer["user_id"];
  return true;
}

// The Score in a /load answer, or -1 when there is no record yet, -2 when it cannot be read.
int64_t LoadedScore(const std::string& body) {
  // GameData is a string that itself holds JSON, so it takes two parses. The negative results stay
  // clear of real scores, which start at 1 in this program.
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (!IsText(json, "GameData")) return -2;
  const std::string data = json["GameData"];
  if (data.empty()) return -1;
  const auto record = nlohmann::json::parse(data, nullptr, false);
  if (!record.is_object() || !record.contains("Stats") || !record["Stats"].is_object()) return -2;
  const auto score = record["Stats"].find("Score");
  return score != record["Stats"].end() && score->is_number_integer() ? score->get<int64_t>() : -2;
}

// The whole of `text` as a number; no sign, spaces or trailing letters.
template <typename T>
bool WholeText(const std::string& text, T& out) {
  // The digit test turns away "-5", ".5", "inf" and "nan", some of which from_chars would accept.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // "10x" fails because parsing stops before the x, and a number too large for T fails through ec.
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Each option takes a value, so a trailing name without one is an error.
    if (i + 1 >= argc) return false;
    const std::string v = argv[++i];
    if (a == "--url") {
      const std::string prefix = "http://";
      if (v.rfind(prefix, 0) != 0) return false;
      const std::string rest = v.substr(prefix.size());
      const size_t colon = rest.rfind(':');
      if (colon == std::string::npos || colon == 0) return false;
      o.host = rest.substr(0, colon);
      if (!WholeText(rest.substr(colon + 1), o.port) || o.port > 65535) return false;
    } else if (a == "--players") {
      if (!WholeText(v, o.players)) return false;
    } else if (a == "--seconds") {
      if (!WholeText(v, o.seconds)) return false;
    } else if (a == "--rate") {
      if (!WholeText(v, o.rate)) return false;
    } else {
      return false;
    }
  }
  // Bounded, so a mistyped number cannot flood a machine.
  return o.port > 0 && o.players >= 2 && o.players <= 2000 && o.seconds > 0 && o.seconds <= 600 &&
         o.rate > 0 && o.rate <= 1000;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) {
    std::cerr
        << "usage: tollivar-load --url http://HOST:PORT [--players 2..2000] [--seconds 0..600]\n"
           "                     [--rate REQUESTS_PER_SECOND_PER_PLAYER (default 10)]\n";
    return 2;
  }
  // Sized once and never grown, so the references the threads hold stay valid.
  std::vector<Player> players(static_cast<size_t>(o.players));
  std::atomic<int> loggedIn{0}, ready{0};
  std::atomic<bool> go{false};
  // A plain variable that the workers read. It is set before `go` becomes true and read only after
  // a worker has seen that, which makes the access ordered.
  Clock::time_point end;

  // Phase 1: every player logs in and invites the next one.
  {
    std::vector<std::thread> threads;
    for (int i = 0; i < o.players; ++i) {
      threads.emplace_back([&, i] {
        httplib::Client c(o.host, o.port);
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);
        if (Login(c, players[static_cast<size_t>(i)], i)) ++loggedIn;
      });
    }
    for (auto& t : threads) t.join();
  }
  // The invitations form a ring through all the players, so one missing id would break it.
  if (loggedIn != o.players) {
    std::cerr << "tollivar-load: only " << loggedIn << " of " << o.players
              << " players logged in\n";
    return 1;
  }
  for (int i = 0; i < o.players; ++i) {
    Player& p = players[static_cast<size_t>(i)];
    httplib::Client c(o.host, o.port);
    // With three players, 0 invites 1, 1 invites 2, and 2 wraps round to 0.
    const std::string next = players[static_cast<size_t>((i + 1) % o.players)].id;
    Timed(
        p,
        [&] {
          return c.Post("/graph/me/apprequests", {{"Authorization", "Bearer " + p.token}},
                        "message=" + UrlEncode("Hi! Come and play Tollivar Bingo") + "&to=" + next,
                        kForm);
        },
        [](const httplib::Response& r) { return r.status == 200; });
  }
  // Clearing the counts also lets each player print three more errors in the measured run.
  for (auto& p : players) {
    p.latenciesUs.clear();  // the timed run below is what is measured
    p.requests = p.errors = 0;
  }

  // Phase 2: the measured mix.
  std::vector<std::thread> threads;
  for (int i = 0; i < o.players; ++i) {
    threads.emplace_back([&, i] {
      Player& p = players[static_cast<size_t>(i)];
      // The same ring read backwards: with three players, player 0 was invited by (0 + 3 - 1) % 3
      // = 2.
      const std::string invitor = players[static_cast<size_t>((i + o.players - 1) % o.players)].id;
      httplib::Client c(o.host, o.port);
      c.set_keep_alive(true);
      c.set_tcp_nodelay(true);
      c.set_read_timeout(10);
      const httplib::Headers auth{{"facebookToken", p.token}};
      // Main waits until all the workers have got this far before it starts the clock, so thread
      // start-up is not measured.
      ++ready;
      while (!go) std::this_thread::yield();
      // Open loop: each round of four requests starts on its own schedule (spread over the
      // players), so a slow answer shows as latency rather than as fewer requests.
      const auto period =
          std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(4.0 / o.rate));
      // At 10 requests per second a round lasts 4 / 10 = 0.4 s; with 200 players, player 50 starts
      // 0.4 * 50 / 200 = 0.1 s in.
      auto next = Clock::now() + period * i / o.players;
      for (int64_t score = 1; Clock::now() < end; ++score) {
        std::this_thread::sleep_until(next);
        // Steps from the planned time, not from now: after a slow round the next ones start at
        // once until the player has caught up.
        next += period;
        // The end may have passed during the sleep. A round already begun still runs through, so
        // the elapsed time can exceed the one asked for.
        if (Clock::now() >= end) break;
        auto loaded = Timed(
            p, [&] { return c.Get("/load", auth); },
            [](const httplib::Response& r) { return r.status == 200; });
        // Until a save has been acknowledged there is nothing to compare with.
        if (loaded && loaded->status == 200 && p.acknowledged >= 0) {
          const int64_t got = LoadedScore(loaded->body);
          // With 5 acknowledged and 6 attempted, loading 5 or 6 is fine, while 4 or 7 counts as
          // lost. An unreadable record gives -2, which is below any acknowledged score and counts
          // too.
          if (got < p.acknowledged || got > p.attempted) ++p.lostWrites;
        }
        const std::string form =
            "GameStats=" +
            UrlEncode(R"({"Stats":{"Level":3,"Score":)" + std::to_string(score) +
                      R"(},"PlayTime":)" + std::to_string(score) + "}") +
            "&LastFreeCreditsTime=" + UrlEncode("12/24/2026 3:40:00 AM");
        // Set before sending, because a save whose answer never arrives may still have been
        // stored.
        p.attempted = score;
        auto saved = Timed(
            p, [&] { return c.Post("/save", auth, form, "JSON"); },
            [](const httplib::Response& r) { return r.status == 200; });
        // Moves only on a 200, so after a failed save it stays behind attempted and widens the
        // accepted range.
        if (saved && saved->status == 200) p.acknowledged = score;
        Timed(
            p, [&] { return c.Get("/invites.php?fbid=" + p.id); },
            [](const httplib::Response& r) { return r.status == 200; });
        Timed(
            p,
            [&] {
              return c.Get("/invited.php?fbidinvited=" + p.id + "&fbidinvitor=" + invitor, auth);
            },
            [](const httplib::Response& r) {
              // Later rounds repeat the same pair of ids, so "EXISTS" is as good an answer as
              // "OK".
              return r.status == 200 && (r.body == "OK" || r.body == "EXISTS");
            });
      }
    });
  }
  while (ready != o.players) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto begin = Clock::now();
  end =
      begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  // Must come after `end` is set, since this store releases the workers that read it.
  go = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();

  // Every player's record must hold its last acknowledged save.
  int64_t lost = 0, errors = 0, requests = 0;
  std::vector<uint32_t> all;
  for (auto& p : players) {
    // Sent without Timed, so these checks stay out of the request count and the latencies.
    httplib::Client c(o.host, o.port);
    auto res = c.Get("/load", {{"facebookToken", p.token}});
    // A failed load becomes -3, below even the -1 of a player with no acknowledged save, so it
    // counts as lost.
    const int64_t got = res && res->status == 200 ? LoadedScore(res->body) : -3;
    if (got < p.acknowledged || got > p.attempted) ++p.lostWrites;
    lost += p.lostWrites;
    errors += p.errors;
    requests += p.requests;
    all.insert(all.end(), p.latenciesUs.begin(), p.latenciesUs.end());
  }
  std::sort(all.begin(), all.end());
  // Needs the sorted list. With 200 samples, 0.99 picks index 198; the min keeps the index inside
  // the list, and dividing by 1000 turns microseconds into milliseconds.
  auto pct = [&](double q) {
    return all.empty() ? 0.0
                       : all[std::min(all.size() - 1,
                                      static_cast<size_t>(q * static_cast<double>(all.size())))] /
                             1000.0;
  };
  std::printf(
      "players %d at %.0f requests/s each, %.1f s: %lld requests, %.0f requests/s, p50 %.2f ms, "
      "p99 %.2f ms, max %.2f ms, "
      "errors %lld, lost writes %lld\n",
      o.players, o.rate, elapsed, static_cast<long long>(requests),
      static_cast<double>(requests) / elapsed, pct(0.50), pct(0.99),
      all.empty() ? 0.0 : all.back() / 1000.0, static_cast<long long>(errors),
      static_cast<long long>(lost));
  // A single error or lost write makes the exit status 1, so a script can use the run as a check.
  return errors == 0 && lost == 0 ? 0 : 1;
}

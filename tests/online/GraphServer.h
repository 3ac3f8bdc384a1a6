/*
 * A test fills a GraphState with canned answers and hands it to ServeGraph, which installs
 * handlers that replay those answers and record what the client sent. The handlers run on the
 * server's threads while the test runs on its own, so both sides must hold m when they touch a
 * shared member; the atomic request counter is the exception. The handlers keep references to the
 * state and to the server, so both must outlive the serving.
 */
#pragma once
// A loopback server speaking the game server's social protocol (device login, Graph reads and
// writes), with switches for the answers the tests need.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "online/OnlineFixture.h"

namespace tbtest {

// The length is given because the data holds zero bytes; built from the pointer alone, the string
// would end at the first of them.
inline const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
    "\xc0\xf0\x1f\x84\x19\x60\x0c\x00\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00\x00\x00\x49\x45\x4e"
    "\x44\xae\x42\x60\x82",
    74);

struct GraphState {
  std::mutex m;
  // Answers of the token endpoint, in order; the last one repeats.
  std::vector<std::pair<int, std::string>> tokenAnswers;
  // Counts every poll and also selects the answer, so setting it back to 0 replays tokenAnswers
  // from the start.
  int tokenPolls = 0;
  int deviceStatus = 200;
  // While empty, the built-in device answer is sent; deviceStatus applies to either body.
  std::string deviceBody;
  std::string appRequestsBody = R"({"data":[]})";
  int appRequestsStatus = 200;
  std::string friendsBody = R"({"data":[{"id":"200","name":"Bob"},{"id":"300","name":"Cy"}]})";
  std::vector<std::string> posted;  // bodies of POSTs to the Graph
  std::vector<std::string> deleted;
  // Filled by GET /graph/me and GET /graph/me/apprequests only; the other handlers do not record
  // the header.
  std::vector<std::string> authHeaders;
  // Delays the picture answer of id 100 alone, so a test can make it arrive after one that was
  // requested later.
  int pictureDelayMsForId100 = 0;
  std::atomic<int> requests{0};
};

// Registers the social endpoints on `server`; `base` is the server's address.
inline void ServeGraph(LoopbackServer& server, GraphState& st) {
  auto& s = server.server();
  // The port is known once the server runs.
  auto base = [&server] { return server.url(); };
  s.Post("/graph/oauth/device_authorization", [&st](const httplib::Request&, httplib::Response& r) {
    ++st.requests;
    std::lock_guard l(st.m);
    r.status = st.deviceStatus;
    r.set_content(st.deviceBody.empty()
                      ? nlohmann::json{{"device_code", "dc-1"},
                                       {"user_code", "BCDF-GHJK"},
                                       {"verification_uri", "http://127.0.0.1/device"},
                                       {"verification_uri_complete",
                                        "http://127.0.0.1/device?user_code=BCDF-GHJK"},
                                       {"expires_in", 600},
                                       {"interval", 1}}
                            .dump()
                      : st.deviceBody,
                  "application/json");
  });
  s.Post("/graph/oauth/token", [&st](const httplib::Request&, httplib::Response& r) {
    ++st.requests;
    std::lock_guard l(st.m);
    // The index stops at the last entry: with two answers, polls 0, 1, 2 and 3 get entries 0, 1, 1
    // and 1. The list needs at least one entry before the first poll, since size() - 1 wraps
    // around on an empty one.
    const size_t i =
        std::min<size_t>(static_cast<size_t>(st.tokenPolls), st.tokenAnswers.size() - 1);
    ++st.tokenPolls;
    r.status = st.tokenAnswers[i].first;
    r.set_content(st.tokenAnswers[i].second, "application/json");
  });
  // Takes m itself, and std::mutex is not recursive, so a handler must call this before it locks.
  auto authed = [&st](const httplib::Request& q) {
    std::lock_guard l(st.m);
    st.authHeaders.push_back(q.get_header_value("Authorization"));
    return q.get_header_value("Authorization") == std::string("Bearer ") + kToken;
  };
  s.Get("/graph/me", [&st, authed, base](const httplib::Request& q, httplib::Response& r) {
    ++st.requests;
    if (!authed(q)) {
      r.status = 401;
      r.set_content(R"({"error":{"message":"bad token","type":"OAuthException","code":190}})",
                    "application/json");
      return;
    }
    // The mere presence of the parameter selects the picture answer; its value is not looked at.
    if (q.has_param("fields")) {
      r.set_content(
          nlohmann::json{{"id", "100"}, {"picture", {{"data", {{"url", base() + "/pic/100.png"}}}}}}
              .dump(),
          "application/json");
    } else {
      r.set_content(R"({"id":"100","name":"Ann"})", "application/json");
    }
  });
  s.Get("/pic/100.png", [&st](const httplib::Request&, httplib::Response& r) {
    ++st.requests;
    r.set_content(kPng, "image/png");
  });
  // Only digits match, so "me" is never taken for an id here.
  s.Get(R"(/graph/(\d+)/picture)", [&st, base](const httplib::Request& q, httplib::Response& r) {
    ++st.requests;
    const std::string id = q.matches[1];
    int delay = 0;
    {
      // The lock ends before the sleep; held through it, a delayed picture would block the other
      // handlers that need m.
      std::lock_guard l(st.m);
      delay = id == "100" ? st.pictureDelayMsForId100 : 0;
    }
    if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    r.set_content(nlohmann::json{{"data", {{"url", base() + "/pic/" + id + ".png"}}}}.dump(),
                  "application/json");
  });
  s.Get("/graph/me/apprequests", [&st, authed](const httplib::Request& q, httplib::Response& r) {
    ++st.requests;
    // Called only to record the header. The result is dropped, so the status depends on
    // appRequestsStatus even with a wrong token.
    authed(q);
    std::lock_guard l(st.m);
    r.status = st.appRequestsStatus;
    r.set_content(st.appRequestsBody, "application/json");
  });
  s.Get("/graph/me/friends", [&st](const httplib::Request&, httplib::Response& r) {
    ++st.requests;
    std::lock_guard l(st.m);
    r.set_content(st.friendsBody, "application/json");
  });
  // Both kinds of write go into the same list in order of arrival, without a note of which path
  // was used.
  s.Post(R"(/graph/me/(apprequests|feed))", [&st](const httplib::Request& q, httplib::Response& r) {
    ++st.requests;
    std::lock_guard l(st.m);
    st.posted.push_back(q.body);
    r.set_content(R"({"id":"1"})", "application/json");
  });
  // Everything after "/graph/" is recorded, so a DELETE of /graph/12_34 adds "12_34".
  s.Delete(R"(/graph/(.+))", [&st](const httplib::Request& q, httplib::Response& r) {
    ++st.requests;
    std::lock_guard l(st.m);
    st.deleted.push_back(q.matches[1]);
    r.set_content(R"({"success":true})", "application/json");
  });
}

}  // namespace tbtest

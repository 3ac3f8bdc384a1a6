#pragma once
// A tollivar-server in the test process on a free loopback port, on either engine, with a
// clock the test moves, and the HTTP steps a client takes (device login through the approval
// page, as a browser would).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "server/Server.h"
#include "server/Web.h"

namespace tb::server::test {

namespace fs = std::filesystem;

// The PostgreSQL URL written by the cluster fixture (tests/server/pg.sh).
inline std::string PostgresUrl() {
  if (const char* env = std::getenv("TB_TEST_PG_URL"); env && *env) return env;
  std::ifstream in(TB_PG_STATE);
  std::string url;
  std::getline(in, url);
  return url;
}

inline fs::path FreshDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  std::random_device rd;
  const fs::path dir =
      fs::temp_directory_path() /
      ("tb-server-test-" + tag + "-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  fs::create_directories(dir);
  return dir;
}

struct Login {
  std::string token, userId, name, cookies;
};

class TestServer {
 public:
  // `engine` is "sqlite" or "postgresql".
  // The access log stays off unless `log`.
  explicit TestServer(const std::string& engine, ServerOptions base = {}, bool log = false)
      : dir_(FreshDir(engine)) {
    options_ = std::move(base);
    options_.accessLog = log;
    options_.host = "127.0.0.1";
    options_.port = 0;
    options_.dataDir = dir_.string();
    if (engine == "postgresql") {
      options_.db = PostgresUrl();
      if (options_.db.empty()) {
        ADD_FAILURE() << "no PostgreSQL test cluster: run through ctest (fixture server_pg) or set "
                         "TB_TEST_PG_URL";
      }
    } else if (options_.db.empty()) {
      options_.db = (dir_ / "server.sqlite3").string();
    }
    options_.postImagesDir = TB_POST_IMAGES_DIR;
    options_.threads = 16;
    options_.clock = [this] { return now_.load(); };
    Start();
  }
  ~TestServer() {
    Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void Start() {
    server_ = std::make_unique<Server>(options_);
    port_ = server_->Bind();
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->Run(); });
  }
  void Stop() {
    if (!server_) return;
    server_->Stop();
    thread_.join();
    server_.reset();
  }
  void Restart() {
    Stop();
    Start();
  }

  int Port() const { return port_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  httplib::Client Client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    return c;
  }
  void Advance(int64_t ms) { now_ += ms; }
  const fs::path& Dir() const { return dir_; }
  ServerOptions& Options() { return options_; }

  // Starts a device login: the device_authorization answer.
  nlohmann::json StartDeviceLogin() {
    auto res = Client().Post("/graph/oauth/device_authorization", "client_id=tollivar-bingo",
                             "application/x-www-form-urlencoded");
    EXPECT_TRUE(res);
    if (!res) return {};
    EXPECT_EQ(res->status, 200) << res->body;
    return nlohmann::json::parse(res->body);
  }

  httplib::Result Poll(const std::string& deviceCode) {
    return Client().Post("/graph/oauth/token",
                         "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code"
                         "&client_id=tollivar-bingo&device_code=" +
                             deviceCode,
                         "application/x-www-form-urlencoded");
  }

  // The approval page as a browser: fetch the form (cookies), post it back with its hidden value.
  // `cookies` carries the browser's cookies between calls. Returns the POST's answer.
  httplib::Result Approve(const std::string& userCode, const std::string& name,
                          std::string& cookies, const std::string& action = "approve") {
    auto client = Client();
    httplib::Headers headers;
    if (!cookies.empty()) headers.emplace("Cookie", cookies);
    auto page = client.Get("/device?user_code=" + userCode, headers);
    if (!page) return page;
    MergeCookies(*page, cookies);
    const std::string marker = "name=\"csrf\" value=\"";
    const size_t at = page->body.find(marker);
    EXPECT_NE(at, std::string::npos);
    const std::string csrf = page->body.substr(at + marker.size(), 64);
    httplib::Headers post{{"Cookie", cookies}};
    auto res = client.Post("/device", post,
                           "csrf=" + csrf + "&user_code=" + UrlEncode(userCode) +
                               "&name=" + UrlEncode(name) + "&action=" + action,
                           "application/x-www-form-urlencoded");
    if (res) MergeCookies(*res, cookies);
    return res;
  }

  // A whole login as the game and its player do it; a fresh browser unless `cookies` is given.
  Login LoginAs(const std::string& name, std::string cookies = "") {
    const auto start = StartDeviceLogin();
    auto approved = Approve(start["user_code"], name, cookies);
    EXPECT_TRUE(approved && approved->status == 200);
    auto res = Poll(start["device_code"]);
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    if (!res || res->status != 200) return {};
    const auto json = nlohmann::json::parse(res->body);
    return Login{json["access_token"], json["user_id"], json["name"], cookies};
  }

  static void MergeCookies(const httplib::Response& res, std::string& cookies) {
    for (auto [it, end] = res.headers.equal_range("Set-Cookie"); it != end; ++it) {
      const std::string pair = it->second.substr(0, it->second.find(';'));
      const std::string name = pair.substr(0, pair.find('='));
      // Replace a cookie of the same name.
      std::string kept;
      size_t start = 0;
      while (start < cookies.size()) {
        size_t semi = cookies.find("; ", start);
        std::string part =
            cookies.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (part.substr(0, part.find('=')) != name && !part.empty())
          kept += (kept.empty() ? "" : "; ") + part;
        if (semi == std::string::npos) break;
        start = semi + 2;
      }
      cookies = kept + (kept.empty() ? "" : "; ") + pair;
    }
  }

 private:
  fs::path dir_;
  ServerOptions options_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
  int port_ = -1;
  std::atomic<int64_t> now_{1'798'000'000'000};  // a fixed instant in December 2026
};

// Sends `request` as it stands on a fresh connection; the status of the answer, or -1.
inline int RawStatus(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int status = -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
    char buffer[256] = {};
    if (::recv(fd, buffer, sizeof buffer - 1, 0) > 12) status = std::atoi(buffer + 9);
  }
  ::close(fd);
  return status;
}

inline httplib::Headers SaveHeader(const std::string& token) { return {{"facebookToken", token}}; }
inline httplib::Headers Bearer(const std::string& token) {
  return {{"Authorization", "Bearer " + token}};
}

}  // namespace tb::server::test

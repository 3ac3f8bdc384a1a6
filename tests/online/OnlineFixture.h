/*
 * SetUp gives each test its own temporary directory, an emptied settings store and a host object,
 * and keeps a copy of the online settings. The test then calls StartServer or PointAtDeadPort to
 * choose where requests go, and Pump to run the engine until a condition holds. Settings and
 * addresses are process-wide, so TearDown puts them back for the next test.
 */
#pragma once
// A headless engine with the real HTTP client, a private data directory (settings store) and a
// loopback server; the online settings point at the server.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/Behaviour.h"
#include "engine/DataDirectory.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "net/LoopbackServer.h"
#include "online/OnlineSettings.h"
#include "platform/net/CurlHttpClient.h"

namespace tbtest {

// The screen or root that the timed sequences run on.
class Host : public engine::Behaviour {};

inline constexpr const char* kToken =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The fields of an application/x-www-form-urlencoded body.
inline std::map<std::string, std::string> DecodeForm(const std::string& body) {
  auto decode = [](std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
      // Pluses and escapes are handled in one pass, so "%2B" becomes a plus that is not then
      // turned into a space.
      if (v[i] == '+') {
        out.push_back(' ');
      } else if (v[i] == '%' && i + 2 < v.size()) {
        // For "a%20b" the digits "20" read in base 16 give 32, a space, and i skips both. An
        // escape cut off at the end fails the length test above and is kept as plain text.
        out.push_back(static_cast<char>(std::stoi(std::string(v.substr(i + 1, 2)), nullptr, 16)));
        i += 2;
      } else {
        out.push_back(v[i]);
      }
    }
    return out;
  };
  std::map<std::string, std::string> fields;
  std::string_view rest = body;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    // Splitting comes before decoding, so an escaped "&" or "=" stays part of the data. Only the
    // first "=" divides: "a=b=c" gives "b=c" under "a". A repeated name keeps its last value.
    fields[decode(pair.substr(0, eq))] =
        eq == std::string_view::npos ? std::string() : decode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return fields;
}

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tb-online-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern names the real directory only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    engine::DataDirectory::SetOverride(dir / "data");
    engine::Settings::Global().DeleteAll();
    engine.SetHttpClient(engine::net::CreateCurlHttpClient());
    host = engine::GameObject::Create("host")->AddComponent<Host>();
    // Must be taken before StartServer or PointAtDeadPort, which overwrite the current settings in
    // place.
    saved = tb::OnlineSettings::Current();
  }
  void TearDown() override {
    tb::OnlineSettings::Current() = saved;
    engine::Settings::Global().DeleteAll();
    engine::DataDirectory::Reset();
    std::error_code ec;
    // The error_code form does not throw, so a failed removal does not fail the test.
    std::filesystem::remove_all(dir, ec);
  }
  // Starts the server and points every base URL at it.
  void StartServer() {
    // Comes first because url() needs the port, which is known only once the server runs.
    server.Start();
    auto& s = tb::OnlineSettings::Current();
    s.saveGameUrl = server.url();
    s.inviteUrl = server.url() + "/";
    s.graphUrl = server.url() + "/graph";
    s.storeUrl = server.url() + "/store";
    s.bundleUrl = server.url();
    s.webUrl = server.url();
  }
  // No server is started here, and webUrl keeps its former value.
  void PointAtDeadPort() {
    const std::string dead = "http://127.0.0.1:" + std::to_string(DeadPort());
    auto& s = tb::OnlineSettings::Current();
    s.saveGameUrl = dead;
    s.inviteUrl = dead + "/";
    s.graphUrl = dead + "/graph";
    s.storeUrl = dead + "/store";
    s.bundleUrl = dead;
  }
  // A test that skips this call runs without a token, as SetUp has emptied the store.
  void SetToken() { engine::Settings::Global().SetString("FacebookToken", kToken); }
  bool Pump(const std::function<bool()>& done, double limit = 5.0) {
    return PumpUntil(engine, done, limit);
  }

  std::filesystem::path dir;
  // Declared before the engine and therefore destroyed after it.
  LoopbackServer server;
  engine::Engine engine;
  Host* host = nullptr;
  tb::OnlineSettings saved;
};

}  // namespace tbtest

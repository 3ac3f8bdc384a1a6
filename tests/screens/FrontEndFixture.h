#pragma once
// Doubles of the outside world for the front-end screens: a social network whose state and
// answers a test sets, and an HTTP client that answers by path. The screens, the root and the
// online clients under test are the game's own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/Scenes.h"
#include "engine/DataDirectory.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/SocialSdk.h"
#include "engine/UI.h"
#include "root/Rarevu.h"

namespace tbtest {

// A 2x2 PNG: the profile picture the double's Graph answer points at.
inline const std::string kPicturePng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x02\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
    "\xc0\xf0\x1f\x84\x19\x60\x0c\x00\x47\xca\x07\xf9\x67\x59\x6e\xb7\x00\x00\x00\x00\x49\x45\x4e"
    "\x44\xae\x42\x60\x82",
    74);

class FakeSocialSdk : public engine::SocialSdk {
 public:
  bool initialized = false;
  bool loggedIn = false;
  // What the login dialog answers: logged in, or cancelled.
  bool loginSucceeds = true;
  std::string token = "tok-123";
  int initCalls = 0;
  int loginCalls = 0;
  std::vector<std::string> apiCalls;
  std::string appRequests = R"({"data":[]})";

  void Init(std::function<void()> onInit, std::function<void(bool)>) override {
    ++initCalls;
    initialized = true;
    if (onInit) onInit();
  }
  bool IsInitialized() const override { return initialized; }
  bool IsLoggedIn() const override { return loggedIn; }
  void ActivateApp() override {}
  void LogInWithReadPermissions(const std::vector<std::string>&, ResultCallback cb) override {
    ++loginCalls;
    Result r;
    if (loginSucceeds) {
      loggedIn = true;
    } else {
      r.cancelled = true;
    }
    cb(r);
  }
  void LogOut() override { loggedIn = false; }
  std::optional<AccessToken> CurrentAccessToken() const override {
    if (!loggedIn) return std::nullopt;
    return AccessToken{token, "100"};
  }
  void API(const std::string& query, HttpMethod, ResultCallback cb,
           std::vector<std::pair<std::string, std::string>>) override {
    apiCalls.push_back(query);
    Result r;
    if (query.find("picture") != std::string::npos) {
      r.json = {{"picture", {{"data", {{"url", "http://fake/pic.png"}}}}}};
    } else if (query.find("apprequests") != std::string::npos) {
      r.json = nlohmann::json::parse(appRequests);
    } else if (query == "me") {
      r.json = {{"id", "100"}, {"name", "Ann"}};
    } else {
      r.json = nlohmann::json::object();
    }
    r.rawResult = r.json.dump();
    cb(r);
  }
  void AppRequest(const std::string&, const std::vector<std::string>&,
                  const std::vector<std::string>&, const std::vector<std::string>&,
                  std::optional<int>, const std::string&, const std::string&,
                  ResultCallback cb) override {
    cb(Result{});
  }
  void ShareLink(const std::string&, const std::string&, const std::string&, const std::string&,
                 ResultCallback cb) override {
    cb(Result{});
  }
  int ApiCount(const std::string& fragment) const {
    int n = 0;
    for (const auto& q : apiCalls) n += q.find(fragment) != std::string::npos;
    return n;
  }
};

// Answers each request at the next poll by the first matching path fragment; unmatched requests
// fail as a network error (an unreachable server).
class FakeHttp : public engine::HttpClient {
 public:
  struct Answer {
    long status = 200;
    std::string body;
    bool networkError = false;
  };
  std::map<std::string, Answer> answers;
  std::vector<std::string> urls;

  engine::HttpRequestId Send(engine::HttpRequest request, Completion completion) override {
    urls.push_back(request.url);
    pending_.push_back({++next_, request.url, std::move(completion)});
    return next_;
  }
  void Cancel(engine::HttpRequestId id) override {
    std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
  }
  void Poll() override {
    auto now = std::move(pending_);
    pending_.clear();
    for (auto& p : now) {
      engine::HttpResponse r;
      bool found = false;
      for (const auto& [fragment, a] : answers) {
        if (p.url.find(fragment) == std::string::npos) continue;
        found = true;
        r.status = a.networkError ? 0 : a.status;
        r.body = a.body;
        r.networkError = a.networkError;
        if (a.networkError) r.error = "refused";
        break;
      }
      if (!found) {
        r.networkError = true;
        r.error = "refused";
      }
      p.completion(r);
    }
  }
  std::size_t InFlight() const override { return pending_.size(); }
  int Count(const std::string& fragment) const {
    int n = 0;
    for (const auto& u : urls) n += u.find(fragment) != std::string::npos;
    return n;
  }

 private:
  struct Pending {
    engine::HttpRequestId id;
    std::string url;
    Completion completion;
  };
  std::vector<Pending> pending_;
  engine::HttpRequestId next_ = 0;
};

// An engine with every scene registered, a fresh data directory, the doubles and a scripted
// input.
class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Random::InitState(7);
    std::string dir = (std::filesystem::path(::testing::TempDir()) / "tb-fe-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    dataDir = dir;
    engine::DataDirectory::SetOverride(dataDir);
    sdk = std::make_shared<FakeSocialSdk>();
    auto client = std::make_unique<FakeHttp>();
    http = client.get();
    input = std::make_shared<engine::ScriptedInput>();
    engine.SetSocialSdk(sdk);
    engine.SetHttpClient(std::move(client));
    engine.SetInputDriver(input);
    tb::content::RegisterScenes();
    tb::content::CreatePersistentObjects();
    tb::Rarevu::Instance().SetDataDirectory(dataDir);
  }
  void TearDown() override {
    // A save still being written would race the removal.
    tb::Rarevu::Instance().FlushSaves();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }

  void Load(const std::string& scene, int frames = 3) {
    engine::SceneManager::LoadScene(scene);
    engine.RunFrames(frames);
  }
  std::string Active() const { return engine::SceneManager::GetActiveScene()->name(); }
  bool Loaded(const std::string& scene) const {
    return engine::SceneManager::GetSceneByName(scene) != nullptr;
  }
  // The shown buttons captioned OPTIONS.
  static std::vector<engine::Button*> OptionsButtons() {
    std::vector<engine::Button*> found;
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
      const auto* caption = b->gameObject().GetComponentInChildren<engine::Text>();
      if (caption && caption->text == "OPTIONS") found.push_back(b);
    }
    return found;
  }
  // Opens the options as a player does: the one OPTIONS button of the screen.
  void PressOptions() {
    const std::vector<engine::Button*> buttons = OptionsButtons();
    ASSERT_EQ(buttons.size(), 1u);
    buttons[0]->onClick.Invoke();
  }

  engine::Engine engine;
  std::string dataDir;
  std::shared_ptr<FakeSocialSdk> sdk;
  FakeHttp* http = nullptr;  // owned by the engine
  std::shared_ptr<engine::ScriptedInput> input;
};

}  // namespace tbtest

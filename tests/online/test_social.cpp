/*
 * Runs the social login, sharing, invites and friend counts from end to end against a local HTTP
 * server that plays the graph service and the game's own backend. A test sets the answers in
 * `graph`, starts an operation on FacebookManager or Backend, then pumps engine frames until the
 * callback has reported. Dialogs are driven through the SDK's current overlay, as a player would
 * confirm or cancel them. The server answers on other threads, so the state shared with it is
 * changed under its mutex. The last test stands apart and checks the pixels of a QR texture.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "online/Backend.h"
#include "online/FacebookManager.h"
#include "online/GraphServer.h"
#include "platform/social/GraphSocialSdk.h"
#include "platform/social/SocialOverlay.h"

using engine::social::GraphSocialSdk;
using engine::social::SocialOverlay;
using tb::FacebookManager;
using tbtest::kToken;

namespace {

// The answer that completes a device login. Later checks depend on its values: user id 100 and the
// name Ann.
const std::string kApproved = nlohmann::json{
    {"access_token", kToken},
    {"token_type", "bearer"},
    {"user_id", "100"},
    {"name", "Ann"}}.dump();
const std::string kPending = R"({"error":"authorization_pending"})";

// Joins a graph server, a GraphSocialSdk and a FacebookManager for the tests. The engine shares
// ownership of the SDK; `sdk` is only a borrowed pointer for reaching its overlay.
class SocialTest : public tbtest::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The graph routes are added before the server starts, and the manager is made only after the
    // engine has its SDK.
    tbtest::ServeGraph(server, graph);
    StartServer();
    GraphSocialSdk::Config c;
    // The address is a function rather than a string, so it is looked up in the current settings
    // when the SDK calls it.
    c.graphUrl = [] { return tb::OnlineSettings::Current().graphUrl; };
    auto s = std::make_shared<GraphSocialSdk>(c);
    sdk = s.get();
    engine.SetSocialSdk(s);
    fb = std::make_unique<FacebookManager>();
    fb->SetPictureHosts([this] { return host; }, nullptr);
  }
  void TearDown() override {
    // The manager goes first, while the engine and the server of the base fixture still exist.
    fb.reset();
    OnlineTest::TearDown();
  }
  // Logs in with the device grant, the user approving after one pending poll.
  void LogIn() {
    // The 400 with authorization_pending is not a failure: the SDK has to poll again to reach the
    // second answer.
    graph.tokenAnswers = {{400, kPending}, {200, kApproved}};
    int calls = 0;
    bool ok = false;
    fb->Login([&](bool r) {
      ++calls;
      ok = r;
    });
    ASSERT_TRUE(Pump([&] { return calls > 0; }, 8.0));
    ASSERT_TRUE(ok);
  }
  // Counts the reports as well as keeping the last value, so a callback that fires twice is
  // caught. cb() captures `this`, so the object must stay in place until the operation has
  // reported.
  struct Reported {
    int calls = 0;
    bool value = false;
    FacebookManager::Callback cb() {
      return [this](bool v) {
        ++calls;
        value = v;
      };
    }
  };

  tbtest::GraphState graph;
  GraphSocialSdk* sdk = nullptr;
  std::unique_ptr<FacebookManager> fb;
};

TEST_F(SocialTest, DeviceLoginShowsCodeAndQrThenStoresTheToken) {
  engine::ScopedLogCapture log;
  // With the waits noted below, approval comes after about 1 + 1 + 6 = 8 seconds, which leaves 4
  // spare in the 12-second pump.
  graph.tokenAnswers = {{400, kPending}, {400, R"({"error":"slow_down"})"}, {200, kApproved}};
  Reported r;
  fb->Login(r.cb());
  ASSERT_TRUE(Pump([&] { return sdk->overlay() != nullptr; }));
  // Borrowed from the SDK and valid only while the login screen is open, so it is not touched
  // after the pump that ends the login.
  const SocialOverlay* o = sdk->overlay();
  EXPECT_NE(o->body().find("http://127.0.0.1/device"), std::string::npos);
  EXPECT_NE(o->body().find("BCDF-GHJK"), std::string::npos);
  ASSERT_TRUE(o->spec().picture);
  EXPECT_GT(o->spec().picture->width(), 20);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "Login's own hide callback only logs";
  // pending (1 s), slow_down (1 s), approved (1 + 5 s later).
  ASSERT_TRUE(Pump([&] { return r.calls > 0; }, 12.0));
  // A few more frames after the first report give a wrong second one time to show up.
  engine.RunFrames(5);
  EXPECT_EQ(r.calls, 1);
  EXPECT_TRUE(r.value);
  EXPECT_TRUE(fb->IsLoggedIn());
  EXPECT_EQ(fb->GetUseriD(), "100");
  EXPECT_EQ(engine::Settings::Global().GetString("FacebookToken"), kToken);
  EXPECT_EQ(sdk->overlay(), nullptr) << "the login screen closes";
  EXPECT_TRUE(log.Contains("Login function in fbManager 4"));
  EXPECT_TRUE(log.Contains("LoginCallBack4"));
  EXPECT_FALSE(log.Contains(kToken));
}

TEST_F(SocialTest, LoginEndsFalseOnDenialExpiryCancelAndBadStart) {
  // Each way a login can end without a token must report false exactly once, close the overlay and
  // store nothing. All cases run on the same manager, so a failed login must also leave it ready
  // for another attempt.
  struct Case {
    const char* what;
    int deviceStatus;
    std::string deviceBody;
    std::string token;
    bool cancel;
  };
  const Case cases[] = {
      {"denied", 200, "", R"({"error":"access_denied"})", false},
      {"expired", 200, "", R"({"error":"expired_token"})", false},
      {"cancelled", 200, "", kPending, true},
      {"500", 500, "{}", kPending, false},
      {"not JSON", 200, "<html>", kPending, false},
      {"wrong types", 200, R"({"device_code":5,"user_code":"X","verification_uri":"http://x"})",
       kPending, false},
      {"not a web address", 200,
       R"({"device_code":"d","user_code":"X","verification_uri":"file:///etc/passwd"})", kPending,
       false},
  };
  for (const Case& c : cases) {
    {
      // The lock covers only the setup. Held during the pump below, it would block the server
      // threads that need it to answer.
      std::lock_guard l(graph.m);
      graph.deviceStatus = c.deviceStatus;
      graph.deviceBody = c.deviceBody;
      graph.tokenAnswers = {{400, c.token}};
      graph.tokenPolls = 0;
    }
    engine::ScopedLogCapture log;
    Reported r;
    fb->Login(r.cb());
    if (c.cancel) {
      // The overlay appears only once the device answer has arrived, so there is nothing to cancel
      // before that.
      ASSERT_TRUE(Pump([&] { return sdk->overlay() != nullptr; })) << c.what;
      sdk->overlay()->Cancel();
    }
    ASSERT_TRUE(Pump([&] { return r.calls > 0; }, 6.0)) << c.what;
    engine.RunFrames(5);
    EXPECT_EQ(r.calls, 1) << c.what;
    EXPECT_FALSE(r.value) << c.what;
    EXPECT_FALSE(fb->IsLoggedIn()) << c.what;
    EXPECT_EQ(sdk->overlay(), nullptr) << c.what;
    EXPECT_EQ(engine::Settings::Global().GetString("FacebookToken"), "") << c.what;
    EXPECT_TRUE(log.Contains("LoginCallBack3") || log.Contains("Login function in fbManager"))
        << c.what;
  }
}

TEST_F(SocialTest, LoginWhileLoggedInReportsAtOnceWithoutRequests) {
  LogIn();
  // The callback must have run before Login returns, as no frame is pumped before the check. The
  // unchanged request count shows that the answer came from the state already held.
  const int before = graph.requests;
  Reported r;
  fb->Login(r.cb());
  EXPECT_EQ(r.calls, 1);
  EXPECT_TRUE(r.value);
  engine.RunFrames(5);
  EXPECT_EQ(graph.requests, before);
}

TEST_F(SocialTest, StoredTokenLogsInAtInitAndRejectedTokenIsDropped) {
  // Initialise finds a token left by an earlier session; no Login call is made in this test.
  engine::Settings::Global().SetString("FacebookToken", kToken);
  Reported init;
  fb->Initialise(init.cb(), nullptr);
  ASSERT_TRUE(Pump([&] { return init.calls > 0; }));
  EXPECT_TRUE(init.value);
  EXPECT_TRUE(fb->IsLoggedIn());

  auto other = std::make_shared<GraphSocialSdk>(
      GraphSocialSdk::Config{[] { return tb::OnlineSettings::Current().graphUrl; }});
  // A new SDK and a new manager keep the first login from hiding the rejected token. The fixture's
  // `sdk` no longer names the engine's SDK from here on.
  engine.SetSocialSdk(other);
  engine::Settings::Global().SetString("FacebookToken", "deadbeef");
  FacebookManager second;
  Reported again;
  second.Initialise(again.cb(), nullptr);
  ASSERT_TRUE(Pump([&] { return again.calls > 0; }));
  EXPECT_FALSE(second.IsLoggedIn());
  // HasKey rather than an empty string: the key itself must go, so the next start does not try the
  // token again.
  EXPECT_FALSE(engine::Settings::Global().HasKey("FacebookToken"));
}

TEST_F(SocialTest, PlayerDetailsLoadNameAndPicture) {
  LogIn();
  Reported r;
  fb->LoadPlayerDetails(r.cb());
  ASSERT_TRUE(Pump([&] { return r.calls > 0; }));
  EXPECT_TRUE(r.value);
  EXPECT_EQ(fb->GetPlayerName(), "Ann");
  ASSERT_TRUE(fb->GetPlayerProfileSprite());
  // The sprite takes its size from the 2 x 2 picture served, with the pivot at its centre.
  EXPECT_EQ(fb->GetPlayerProfileSprite()->size(), engine::Vec2(2.0f, 2.0f));
  EXPECT_EQ(fb->GetPlayerProfileSprite()->pivot, engine::Vec2(0.5f, 0.5f));
  // The two spaces before "and" belong to the message and must match exactly.
  EXPECT_NE(fb->InviteMessage().find("Hi! Ann is having a blast playing Tollivar Bingo!  and"),
            std::string::npos);
}

TEST_F(SocialTest, PictureWithoutAHostReportsFalse) {
  LogIn();
  // With no host function to fetch through, the load must still report, or a caller waiting for it
  // would hang.
  fb->SetPictureHosts(nullptr, nullptr);
  Reported r;
  fb->LoadPlayerPic(r.cb());
  ASSERT_TRUE(Pump([&] { return r.calls > 0; }));
  EXPECT_FALSE(r.value);
}

TEST_F(SocialTest, AppRequestsReportAfterTheLastIndexWhateverTheOrder) {
  LogIn();
  {
    std::lock_guard l(graph.m);
    // The second request leaves out "application", "to" and "data", which must not cost it its
    // place in the list.
    graph.appRequestsBody = R"({"data":[
      {"id":"r1","application":{"id":"a","name":"Tollivar Bingo","link":"x"},"to":{"id":"100","name":"Ann"},
       "from":{"id":"100","name":"Ann"},"message":"m1","created_time":"t1","data":""},
      {"id":"r2","from":{"id":"300","name":"Cy"},"message":"m2","created_time":"t2"}]})";
    graph.pictureDelayMsForId100 = 400;  // index 0's answer comes last
  }
  Reported r;
  // Starts as true so that the check below fails if the callback never sets it.
  bool zeroFilledAtReport = true;
  fb->GetAppRequests([&](bool v) {
    ++r.calls;
    r.value = v;
    // Read inside the callback because index 0's picture address is filled in later, once its
    // delayed answer arrives.
    zeroFilledAtReport = fb->AppRequests()[0].From->Url.has_value();
  });
  ASSERT_TRUE(Pump([&] { return r.calls > 0; }));
  EXPECT_TRUE(r.value);
  EXPECT_FALSE(zeroFilledAtReport) << "the report follows index 1, not the last answer";
  // Index 0 is waited for before the list is copied; its late answer must not cause a second
  // report.
  ASSERT_TRUE(Pump([&] { return fb->AppRequests()[0].From->Url.has_value(); }));
  EXPECT_EQ(r.calls, 1);
  const auto copy = fb->CloneAppRequests();
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[0].AppName, "Tollivar Bingo");
  EXPECT_EQ(copy[0].To->Name, "Ann");
  EXPECT_EQ(copy[1].ID, "r2");
  // A missing "to" stays empty instead of becoming a user with blank fields.
  EXPECT_FALSE(copy[1].To);
  EXPECT_NE(copy[1].From->Url->find("/pic/300.png"), std::string::npos);

  // Delete of an id not in the list still succeeds; a listed one goes.
  Reported d;
  fb->DeleteAppRequest("nope", d.cb());
  ASSERT_TRUE(Pump([&] { return d.calls > 0; }));
  EXPECT_TRUE(d.value);
  EXPECT_EQ(fb->AppRequests().size(), 2u);
  Reported d2;
  fb->DeleteAppRequest("r1", d2.cb());
  ASSERT_TRUE(Pump([&] { return d2.calls > 0; }));
  ASSERT_EQ(fb->AppRequests().size(), 1u);
  EXPECT_EQ(fb->AppRequests()[0].ID, "r2");
}

TEST_F(SocialTest, AppRequestBadAnswers) {
  LogIn();
  struct Case {
    int status;
    const char* body;
    bool reports;
    bool value;
  };
  // Failures report false, but a valid empty list reports nothing at all, so a caller cannot rely
  // on the callback to learn that there are no requests.
  const Case cases[] = {
      {500, R"({"data":[]})", true, false},
      {200, "not json", true, false},
      {200, R"({"nodata":1})", true, false},
      {200, R"({"data":{"a":1}})", true, false},
      {401, R"({"error":{"message":"x"}})", true, false},
      {200, R"({"data":[]})", false, false},  // empty: cleared, no report
  };
  for (const Case& c : cases) {
    {
      std::lock_guard l(graph.m);
      graph.appRequestsStatus = c.status;
      graph.appRequestsBody = c.body;
    }
    Reported r;
    fb->GetAppRequests(r.cb());
    // The result is not checked because the last case is meant to run out the full second without
    // a report.
    Pump([&] { return r.calls > 0; }, 1.0);
    EXPECT_EQ(r.calls, c.reports ? 1 : 0) << c.body;
    EXPECT_EQ(r.value, c.value) << c.body;
  }
  EXPECT_TRUE(fb->AppRequests().empty());
}

TEST_F(SocialTest, InviteDialogSendsToTheChosenFriends) {
  LogIn();
  Reported r;
  fb->InviteFriends(r.cb());
  ASSERT_TRUE(Pump([&] { return sdk->overlay() != nullptr; }));
  EXPECT_EQ(sdk->overlay()->spec().title, "Invite Friends");
  ASSERT_EQ(sdk->overlay()->spec().choices, (std::vector<std::string>{"Bob", "Cy"}));
  // Choices are picked by index: 1 is Cy, whose id 300 must be the only one in the "to" field of
  // the post.
  sdk->overlay()->Toggle(1);
  sdk->overlay()->Confirm();
  ASSERT_TRUE(Pump([&] { return r.calls > 0; }));
  EXPECT_TRUE(r.value);
  std::lock_guard l(graph.m);
  ASSERT_EQ(graph.posted.size(), 1u);
  auto form = tbtest::DecodeForm(graph.posted[0]);
  EXPECT_EQ(form["to"], "300");
  EXPECT_EQ(form["message"], fb->InviteMessage());
}

TEST_F(SocialTest, ShareNeedsLoginAndEscapesTheLink) {
  Reported out;
  // Logged out, SharePost reports false before it returns and opens no dialog.
  fb->SharePost("http://w/BingoServer/index.php", "t", "d", "i", out.cb());
  EXPECT_EQ(out.calls, 1);
  EXPECT_FALSE(out.value);
  LogIn();
  Reported details;
  // InitAndLogin has to report true for a player who is already logged in.
  fb->InitAndLogin(details.cb());
  ASSERT_TRUE(Pump([&] { return details.calls > 0; }));
  ASSERT_TRUE(details.value);
  Reported r;
  fb->ShareLevelUp(1, r.cb());
  ASSERT_TRUE(Pump([&] { return sdk->overlay() != nullptr; }));
  EXPECT_EQ(sdk->overlay()->body(), "Ann just Leveled up to LEVEL 1 in Tollivar Bingo!");
  sdk->overlay()->Confirm();
  ASSERT_TRUE(Pump([&] { return r.calls > 0; }));
  EXPECT_TRUE(r.value);
  std::string link;
  {
    // The scope releases the lock before the next share is pumped, when the server may need it
    // again.
    std::lock_guard l(graph.m);
    ASSERT_EQ(graph.posted.size(), 1u);
    link = tbtest::DecodeForm(graph.posted[0])["link"];
  }
  const std::string page = server.url() + "/BingoServer/index.php?t=";
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(link.rfind(page, 0), 0u) << link;
  EXPECT_NE(link.find("t=Ann%20just%20Leveled%20up%20to%20LEVEL%201%20in%20Tollivar%20Bingo%21"),
            std::string::npos);
  // Image index 0 of the level table, its spaces escaped.
  EXPECT_NE(link.find("&i=" + engine::Http::UrlEscape(
                                  server.url() + "/BingoServer/04 Level Up/WallPost_LevelUp.png")),
            std::string::npos);
  Reported c;
  fb->ShareBlackoutBingos(3, c.cb());
  ASSERT_TRUE(Pump([&] { return sdk->overlay() != nullptr; }));
  sdk->overlay()->Cancel();
  ASSERT_TRUE(Pump([&] { return c.calls > 0; }));
  EXPECT_FALSE(c.value);
}

TEST_F(SocialTest, ContentLinkKeepsAmpersandsInValues) {
  // The values are escaped one by one before they are joined, so the & in "A&B?C" becomes %26 and
  // cannot be taken for the start of the next parameter.
  const std::string link =
      FacebookManager::ContentLink("http://w/p", "A&B?C", "x y", "http://w/a b.png");
  EXPECT_EQ(link, "http://w/p?t=A%26B%3FC&d=x%20y&i=http%3A%2F%2Fw%2Fa%20b.png");
  // Sizes and type that are not set leave their parameter out altogether, while the bare "g" and
  // redirect=false stay in both forms.
  EXPECT_EQ(FacebookManager::GetPictureURL("42", 128, 128, std::nullopt),
            "/42/picture?g&width=128&height=128&redirect=false");
  EXPECT_EQ(FacebookManager::GetPictureURL("42", std::nullopt, std::nullopt, "large"),
            "/42/picture?g&type=large&redirect=false");
}

TEST_F(SocialTest, BackendCountsAndAcceptances) {
  std::string body = "3";
  int status = 200;
  std::string lastToken;
  // Guards body, status and lastToken, which the two handlers use on server threads while the test
  // changes them between calls.
  std::mutex m;
  server.server().Get("/invites.php", [&](const httplib::Request& q, httplib::Response& s) {
    std::lock_guard l(m);
    EXPECT_EQ(q.get_param_value("fbid"), "100");
    s.status = status;
    s.set_content(body, "text/plain");
  });
  server.server().Get("/invited.php", [&](const httplib::Request& q, httplib::Response& s) {
    std::lock_guard l(m);
    EXPECT_EQ(q.get_param_value("fbidinvited"), "100");
    // The & arrives inside the value only if the id was escaped in the query; sent raw, it would
    // end the value at 200 and start a parameter named x.
    EXPECT_EQ(q.get_param_value("fbidinvitor"), "200&x=1");
    lastToken = q.get_header_value("facebookToken");
    s.status = status;
    s.set_content(body, "text/plain");
  });
  // Logged out: nothing at all.
  int silent = 0;
  // Without a login neither call may send a request or run its callback, not even with an error
  // value.
  tb::Backend::GetFriendsInvitedCount(*host, *fb, [&](int) { ++silent; });
  tb::Backend::AcceptFriendRequest(*host, *fb, "200", [&](int) { ++silent; });
  engine.RunFrames(20);
  EXPECT_EQ(silent, 0);

  LogIn();
  auto count = [&](const char* b, int st) {
    {
      std::lock_guard l(m);
      body = b;
      status = st;
    }
    // 99 is a value none of the answers give, so a callback that passes nothing useful cannot look
    // like a result.
    int calls = 0, got = 99;
    tb::Backend::GetFriendsInvitedCount(*host, *fb, [&](int v) {
      ++calls;
      got = v;
    });
    EXPECT_TRUE(Pump([&] { return calls > 0; }));
    return got;
  };
  EXPECT_EQ(count("3", 200), 3);
  // Whitespace around the number is accepted, but the whole text must be an integer: "3.5" gives
  // -1, not 3.
  EXPECT_EQ(count(" 12\n", 200), 12);
  EXPECT_EQ(count("abc", 200), -1);
  EXPECT_EQ(count("3.5", 200), -1);
  {
    engine::ScopedLogCapture log;
    // The status is judged before the body, so a readable 3 sent with a 500 still counts as an
    // error.
    EXPECT_EQ(count("3", 500), -1);
    EXPECT_TRUE(log.Contains("Network error: "));
  }
  auto accept = [&](const char* b, int st) {
    {
      std::lock_guard l(m);
      body = b;
      status = st;
    }
    int calls = 0, got = 99;
    engine::ScopedLogCapture log;
    tb::Backend::AcceptFriendRequest(*host, *fb, "200&x=1", [&](int v) {
      ++calls;
      got = v;
    });
    EXPECT_TRUE(Pump([&] { return calls > 0; }));
    EXPECT_TRUE(log.Contains(">>>> URL is:  "));
    // The request's address is logged, so the token travels in a header and must stay out of the
    // log.
    EXPECT_FALSE(log.Contains(kToken));
    return got;
  };
  // 1 means newly accepted, 0 already accepted and -1 any other answer. The comparison is
  // case-sensitive, so "exists" is an error.
  EXPECT_EQ(accept("OK", 200), 1);
  EXPECT_EQ(accept("EXISTS", 200), 0);
  EXPECT_EQ(accept("exists", 200), -1);
  EXPECT_EQ(accept("OK", 404), -1);
  std::lock_guard l(m);
  EXPECT_EQ(lastToken, kToken);
}

}  // namespace

namespace {

// The texture has one pixel per module and a light border of 4 on each side. The smallest symbol
// is 21 modules, giving 21 + 8 = 29 pixels, and each version adds 4: version 3 is 29 modules and
// 37 pixels.
TEST(QrCode, HasTheQuietZoneAndTheFinderPatterns) {
  const auto qr = engine::social::MakeQrTexture("http://127.0.0.1:8640/device?user_code=BCDF-GHJK");
  ASSERT_TRUE(qr);
  const int n = qr->width();
  EXPECT_EQ(qr->height(), n);
  EXPECT_GE(n, 21 + 8);
  EXPECT_EQ((n - 8 - 21) % 4, 0) << "a QR symbol is 17 + 4 x version modules wide";
  const auto black = [&](int x, int yFromTop) {
    // Texture rows count from the bottom, so the row is flipped: row 0 from the top is y = n - 1.
    return qr->GetPixel(x, n - 1 - yFromTop).r < 0.5f;
  };
  for (int i = 0; i < n; ++i) EXPECT_FALSE(black(i, 0) || black(0, i) || black(i, n - 1));
  // The three finder patterns: a dark 7 x 7 ring at the top-left, top-right and bottom-left.
  for (auto [x0, y0] : {std::pair{4, 4}, std::pair{n - 11, 4}, std::pair{4, n - 11}}) {
    EXPECT_TRUE(black(x0, y0));
    EXPECT_TRUE(black(x0 + 6, y0 + 6));
    // One step in from the corner lies the light ring, and three steps in the dark centre.
    EXPECT_FALSE(black(x0 + 1, y0 + 1));
    EXPECT_TRUE(black(x0 + 3, y0 + 3));
  }
  // Point filtering keeps module edges sharp when the picture is scaled up; blending would blur
  // them for a scanner.
  EXPECT_EQ(qr->filterMode(), engine::FilterMode::Point);
}

}  // namespace

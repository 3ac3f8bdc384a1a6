// Device login, the approval page, the Graph endpoints and the share endpoint, on both engines.

#include "ServerHarness.h"
#include "server/Crypto.h"
#include "server/Storage.h"

namespace tb::server::test {
namespace {

using nlohmann::json;

// Logs players in through the device flow and then follows what their tokens open: the profile and
// picture routes, app requests, feed shares and the rate limiter. A login starts with a device
// code and a user code. The device polls with the first while a browser approves the second, and
// the token from the granted poll authorizes the later requests. Time is part of the state, since
// polls, expiry and rate limits depend on a clock that the tests move with Advance(). Cookies are
// the other shared state, as they decide which player a browser approves for.
class SocialTest : public ::testing::TestWithParam<std::string> {
 protected:
  // GoogleTest builds a new fixture for each test and each engine, so the server object is not
  // shared between tests.
  TestServer server{GetParam()};
  static constexpr const char* kForm = "application/x-www-form-urlencoded";

  // Polls once and reduces the answer to one word: "granted" for 200, otherwise the error field of
  // the JSON body. It returns "" when no answer came, after recording a failure. EXPECT is used
  // because ASSERT can't return from a function with a result. A call is itself a poll, so two
  // calls too close together in server time give "slow_down".
  std::string PollError(const std::string& deviceCode) {
    auto res = server.Poll(deviceCode);
    EXPECT_TRUE(res);
    if (!res) return "";
    if (res->status == 200) return "granted";
    EXPECT_EQ(res->status, 400);
    return json::parse(res->body).value("error", "");
  }
};

// Walks one login through its states in order: pending, polled too soon, pending again, approved,
// granted, spent. The order matters because each poll depends on when the last one came.
TEST_P(SocialTest, DeviceLoginFromPendingToToken) {
  const json start = server.StartDeviceLogin();
  EXPECT_EQ(start["expires_in"], 600);
  EXPECT_EQ(start["interval"], 5);
  EXPECT_EQ(start["verification_uri"], server.Base() + "/device");
  const std::string userCode = start["user_code"];
  // ASSERT stops here on a wrong length, since the index and the two substr calls below rely on
  // four characters, a dash and four more.
  ASSERT_EQ(userCode.size(), 9u);
  EXPECT_EQ(userCode[4], '-');
  EXPECT_EQ(start["verification_uri_complete"], server.Base() + "/device?user_code=" + userCode);

  EXPECT_EQ(PollError(start["device_code"]), "authorization_pending");
  server.Advance(1000);  // sooner than the interval
  EXPECT_EQ(PollError(start["device_code"]), "slow_down");
  // In the device flow standard a slow_down adds 5 seconds to the interval. Eleven seconds is past
  // 5 and also past 10, so this poll is in time under either.
  server.Advance(11'000);
  EXPECT_EQ(PollError(start["device_code"]), "authorization_pending");

  std::string cookies;
  // The code is typed in small letters without its dash.
  std::string typed = userCode.substr(0, 4) + userCode.substr(5);
  // The shift turns 'B' into 'b' but is right for capital letters only, so it relies on a code
  // without digits.
  for (char& ch : typed) ch = static_cast<char>(ch - 'A' + 'a');
  auto approved = server.Approve(typed, "Ann", cookies);
  ASSERT_TRUE(approved);
  EXPECT_EQ(approved->status, 200);
  EXPECT_NE(approved->body.find("Login approved"), std::string::npos);

  // The test has not moved the clock since the last poll, so an approved code has to be granted at
  // once, without another wait.
  auto granted = server.Poll(start["device_code"]);
  ASSERT_TRUE(granted);
  ASSERT_EQ(granted->status, 200) << granted->body;
  const json token = json::parse(granted->body);
  EXPECT_EQ(token["token_type"], "bearer");
  EXPECT_EQ(token["name"], "Ann");
  const std::string access = token["access_token"];
  EXPECT_TRUE(IsTokenShaped(access));
  EXPECT_EQ(granted->get_header_value("Cache-Control"), "no-store");
  // The device code is spent.
  EXPECT_EQ(PollError(start["device_code"]), "invalid_grant");

  // The profile has to show the same id as the token answer, and the exact comparison also refuses
  // extra fields.
  auto me = server.Client().Get("/graph/me", Bearer(access));
  ASSERT_TRUE(me);
  EXPECT_EQ(json::parse(me->body), json({{"id", token["user_id"]}, {"name", "Ann"}}));
}

// Opens the database behind the server's back and looks the player up twice. The token itself must
// find nobody, while its SHA-256 in hex must find Ann, which shows that the hash is the stored
// key.
TEST_P(SocialTest, TokensAreStoredOnlyAsHashes) {
  const Login ann = server.LoginAs("Ann");
  server.Stop();
  auto storage = Storage::Open(server.Options().db, 1);
  EXPECT_FALSE(storage->PlayerByToken(ann.token));
  const auto player = storage->PlayerByToken(Sha256Hex(ann.token));
  ASSERT_TRUE(player);
  EXPECT_EQ(std::to_string(player->id), ann.userId);
  // SQLite keeps its data in files the test can read, so here the raw bytes are searched as well.
  // That would also catch a token written to some other table or column.
  if (GetParam() == "sqlite") {
    // Closes the test's own connection before the files are read.
    storage.reset();
    std::string bytes;
    // Recent writes may still be in the write-ahead log and not in the main file, so both are
    // searched. If the log does not exist, the stream yields nothing and adds no bytes.
    for (const char* suffix : {"", "-wal"}) {
      std::ifstream in(server.Options().db + suffix, std::ios::binary);
      bytes += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(bytes.find(ann.token), std::string::npos);
  }
  server.Start();
}

// Covers the ways a login ends without a token. A refusal and an expiry each give the device their
// own error, so it can tell "stop" from "start again".
TEST_P(SocialTest, DeniedExpiredAndMalformedLogins) {
  const json denied = server.StartDeviceLogin();
  std::string cookies;
  auto deny = server.Approve(denied["user_code"], "Ann", cookies, "deny");
  ASSERT_TRUE(deny);
  EXPECT_EQ(deny->status, 200);
  EXPECT_EQ(PollError(denied["device_code"]), "access_denied");

  const json late = server.StartDeviceLogin();
  // 601 seconds is one second past the 600 that the start answer promises. From then on both sides
  // are refused, the device's poll and the browser's approval.
  server.Advance(601'000);
  EXPECT_EQ(PollError(late["device_code"]), "expired_token");
  auto tooLate = server.Approve(late["user_code"], "Ann", cookies);
  ASSERT_TRUE(tooLate);
  EXPECT_EQ(tooLate->status, 400);
  EXPECT_NE(tooLate->body.find("expired"), std::string::npos);

  auto c = server.Client();
  // A missing parameter is "invalid_request", while a device code that is present but unknown is
  // "invalid_grant". A code of the wrong length gets the same answer as an unknown one of the
  // right length.
  struct Case {
    std::string body;
    const char* error;
  } cases[] = {
      {"device_code=" + std::string(64, 'c'), "invalid_request"},
      {"grant_type=password&device_code=x", "unsupported_grant_type"},
      {"grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code", "invalid_request"},
      {"grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&device_code=" +
           std::string(64, 'c'),
       "invalid_grant"},
      {"grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&device_code=short",
       "invalid_grant"},
  };
  for (const auto& k : cases) {
    auto res = c.Post("/graph/oauth/token", k.body, kForm);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << k.body;
    EXPECT_EQ(json::parse(res->body)["error"], k.error) << k.body;
  }
}

// The approval form is accepted only when the csrf field matches the cookie set by the page. Each
// refusal has to leave the login pending, so a forged form can neither approve nor use up the
// code.
TEST_P(SocialTest, ApprovalPageRefusesForgedAndBadForms) {
  const json start = server.StartDeviceLogin();
  const std::string code = start["user_code"];
  auto c = server.Client();
  std::string cookies;
  auto page = c.Get("/device?user_code=" + code);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
  // Keeps the cookie from the page, which the cases below send with a wrong field or with none.
  TestServer::MergeCookies(*page, cookies);
  const std::string body = "user_code=" + code + "&name=Eve&action=approve";
  struct Case {
    const char* what;
    httplib::Headers headers;
    std::string body;
  } cases[] = {
      {"no cookie, no field", {}, body},
      {"field without cookie", {}, body + "&csrf=" + std::string(64, 'd')},
      {"cookie with another field", {{"Cookie", cookies}}, body + "&csrf=" + std::string(64, 'd')},
      {"cookie without field", {{"Cookie", cookies}}, body},
  };
  for (const auto& k : cases) {
    auto res = c.Post("/device", k.headers, k.body, kForm);
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, 403) << k.what;
  }
  // A right form posted from another site's page.
  const std::string csrf = cookies.substr(cookies.find("tb_csrf=") + 8, 64);
  // The token is the 64 characters after the 8 of "tb_csrf=". Cookie and field agree here, so the
  // foreign Origin header is what must bring the 403.
  auto crossSite = c.Post("/device", {{"Cookie", cookies}, {"Origin", "http://evil.example"}},
                          body + "&csrf=" + csrf, kForm);
  ASSERT_TRUE(crossSite);
  EXPECT_EQ(crossSite->status, 403);
  EXPECT_EQ(PollError(start["device_code"]), "authorization_pending");

  // These go through Approve() and reach the checks on the values, hence 400 and not 403. They are
  // a code that is too short, a well-shaped code nobody was given, an empty name, a name of 41
  // characters and a name with a control character.
  struct Bad {
    std::string code, name;
  } bad[] = {{"ABC", "Ann"},
             {"AAAA-AAAA", "Ann"},
             {code, ""},
             {code, std::string(41, 'n')},
             {code, "tab\there"}};
  for (const auto& k : bad) {
    auto res = server.Approve(k.code, k.name, cookies);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << k.code << " / " << k.name;
  }
  // The poll above started the 5-second interval. Without these 6 seconds the answer would be
  // "slow_down" and would not show whether the login is still pending.
  server.Advance(6000);
  EXPECT_EQ(PollError(start["device_code"]), "authorization_pending");
}

// The player belongs to the browser's cookies and not to the name. With Ann's cookies a new name
// renames the same player and gives a further token. Without them the same name makes a new
// player.
TEST_P(SocialTest, OneBrowserKeepsOnePlayer) {
  const Login first = server.LoginAs("Ann");
  const Login again = server.LoginAs("Annie", first.cookies);
  EXPECT_EQ(again.userId, first.userId);
  EXPECT_EQ(again.name, "Annie");
  EXPECT_NE(again.token, first.token);
  // Both devices stay logged in.
  EXPECT_EQ(server.Client().Get("/isvalid", SaveHeader(first.token))->status, 200);
  const Login other = server.LoginAs("Ann");  // another browser
  EXPECT_NE(other.userId, first.userId);
}

// The name holds all five characters that HTML needs escaped. The page is fetched again with the
// player's cookies, so the name shown is the remembered one and not an echo of the form.
TEST_P(SocialTest, ApprovalPageEscapesTheName) {
  const Login ann = server.LoginAs("<b>\"Ann\" & 'co'</b>");
  auto page = server.Client().Get("/device", {{"Cookie", ann.cookies}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body.find("<b>\"Ann"), std::string::npos);
  EXPECT_NE(page->body.find("&lt;b&gt;&quot;Ann&quot; &amp; &#39;co&#39;&lt;/b&gt;"),
            std::string::npos);
}

// Checks the fixed start of a PNG: 8 signature bytes, then the IHDR chunk with its type at 12,
// width at 16 and height at 20. Signature and chunk take 8 + 25 = 33 bytes, so more than 33 means
// that something follows the header. The size test comes first and keeps the later reads within
// the data.
bool IsPng(const std::string& data, uint32_t width, uint32_t height) {
  // Reads four bytes, highest first, so 00 00 01 00 gives 256. The cast to unsigned char matters
  // for a byte such as 0x80 in a width of 128: as a signed char it would widen to 0xFFFFFF80 and
  // spoil the result.
  auto be32 = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(data[at + 3]));
  };
  return data.size() > 33 && data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
         data.compare(12, 4, "IHDR") == 0 && be32(16) == width && be32(20) == height;
}

TEST_P(SocialTest, ProfileAndPictures) {
  const Login ann = server.LoginAs("Ann");
  auto c = server.Client();
  auto pic = c.Get("/graph/me?fields=picture.height(256)", Bearer(ann.token));
  ASSERT_TRUE(pic);
  ASSERT_EQ(pic->status, 200) << pic->body;
  const json answer = json::parse(pic->body);
  EXPECT_EQ(answer["id"], ann.userId);
  const std::string url = answer["picture"]["data"]["url"];
  // Picture URLs are absolute while the client takes paths, so the base is checked and then cut
  // off. The image itself is fetched without a token.
  const std::string prefix = server.Base();
  ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
  auto png = c.Get(url.substr(prefix.size()));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  EXPECT_TRUE(IsPng(png->body, 256, 256));

  // The friend-picture request exactly as the game forms it.
  auto friendPic = c.Get("/graph/" + ann.userId + "/picture?g&width=128&height=128&redirect=false",
                         Bearer(ann.token));
  ASSERT_TRUE(friendPic);
  ASSERT_EQ(friendPic->status, 200);
  const std::string friendUrl = json::parse(friendPic->body)["data"]["url"];
  auto small = c.Get(friendUrl.substr(prefix.size()));
  ASSERT_TRUE(small);
  EXPECT_TRUE(IsPng(small->body, 128, 128));
  // Another player's avatar differs.
  const Login bob = server.LoginAs("Bob");
  EXPECT_NE(c.Get("/graph/" + bob.userId + "/picture?width=128&height=128")->body, small->body);

  // 401 covers a missing token and a well-shaped unknown one. 400 covers fields and sizes that
  // can't be understood, and 404 an id that belongs to nobody.
  struct Case {
    std::string path;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"/graph/me", {}, 401},
      {"/graph/me", Bearer(std::string(64, 'e')), 401},
      {"/graph/me?fields=birthday", Bearer(ann.token), 400},
      {"/graph/me?fields=picture.height(x)", Bearer(ann.token), 400},
      // A field that is not UTF-8 is refused like any unknown one (it used to end in a 500).
      {"/graph/me?fields=%FF%FE", Bearer(ann.token), 400},
      {"/graph/me?fields=name,%C0%80", Bearer(ann.token), 400},
      {"/graph/123456789012345/picture", {}, 404},
      {"/graph/" + ann.userId + "/picture?width=abc", {}, 400},
  };
  for (const auto& k : cases) {
    auto res = c.Get(k.path, k.headers);
    ASSERT_TRUE(res) << k.path;
    EXPECT_EQ(res->status, k.status) << k.path;
    if (k.status != 404 || k.path.find("picture") != std::string::npos) {
      EXPECT_TRUE(json::parse(res->body).contains("error")) << k.path;
    }
  }
  EXPECT_EQ(json::parse(c.Get("/graph/me", Bearer(std::string(64, 'e')))->body)["error"]["code"],
            190);
  // The message repeats the field name, and the JSON library by default throws when it writes
  // invalid UTF-8. The single byte FF therefore has to come back as the replacement character, EF
  // BF BD.
  EXPECT_EQ(json::parse(c.Get("/graph/me?fields=%FF", Bearer(ann.token))->body)["error"]["message"],
            "unknown field \xEF\xBF\xBD");
}

// Follows one request from sender to recipient and on to its deletion, looking from both sides
// each time. Ann can neither list nor delete what she sent.
TEST_P(SocialTest, AppRequestsGoToTheirRecipientOnly) {
  const Login ann = server.LoginAs("Ann");
  const Login bob = server.LoginAs("Bob");
  auto c = server.Client();
  auto sent = c.Post(
      "/graph/me/apprequests", Bearer(ann.token),
      "message=" + UrlEncode("Hi! Ann is having a blast") + "&to=" + bob.userId + "&data=room3",
      kForm);
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 200) << sent->body;
  const std::string requestId = json::parse(sent->body)["request"];
  EXPECT_EQ(json::parse(sent->body)["to"], json::array({bob.userId}));

  const json list = json::parse(c.Get("/graph/me/apprequests", Bearer(bob.token))->body);
  ASSERT_EQ(list["data"].size(), 1u);
  const json& r = list["data"][0];
  EXPECT_EQ(r["id"], requestId);
  EXPECT_EQ(r["from"], json({{"id", ann.userId}, {"name", "Ann"}}));
  EXPECT_EQ(r["to"], json({{"id", bob.userId}, {"name", "Bob"}}));
  EXPECT_EQ(r["message"], "Hi! Ann is having a blast");
  EXPECT_EQ(r["data"], "room3");
  // This test never advances the clock, so the request carries the server's starting time exactly.
  EXPECT_EQ(r["created_time"], GraphTime(1'798'000'000'000));
  EXPECT_EQ(r["application"]["name"], "Tollivar Bingo");
  EXPECT_TRUE(json::parse(c.Get("/graph/me/apprequests", Bearer(ann.token))->body)["data"].empty());
  // No step here makes the two friends, yet Bob is in Ann's list.
  const json friends = json::parse(c.Get("/graph/me/friends", Bearer(ann.token))->body);
  EXPECT_EQ(friends["data"], json::array({json({{"id", bob.userId}, {"name", "Bob"}})}));

  // Only the recipient deletes it, once.
  EXPECT_EQ(c.Delete("/graph/" + requestId, Bearer(ann.token))->status, 404);
  // The id is also accepted with "_" and the recipient's id behind it, while the other deletes use
  // the bare id.
  auto deleted = c.Delete("/graph/" + requestId + "_" + bob.userId, Bearer(bob.token));
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 200);
  EXPECT_EQ(json::parse(deleted->body), json({{"success", true}}));
  EXPECT_EQ(c.Delete("/graph/" + requestId, Bearer(bob.token))->status, 404);
  EXPECT_TRUE(json::parse(c.Get("/graph/me/apprequests", Bearer(bob.token))->body)["data"].empty());

  // Each body breaks one rule and keeps the rest right. In the case with ",x" the first recipient
  // is valid, but the whole request has to be refused.
  struct Case {
    std::string body;
    int status;
  } cases[] = {
      {"message=hi&to=" + ann.userId, 400},         // self
      {"message=hi&to=123456789012345", 400},       // nobody
      {"message=hi", 400},                          // no recipient
      {"message=&to=" + bob.userId, 400},           // no message
      {"message=hi&to=" + bob.userId + ",x", 400},  // bad id
      {"message=" + std::string(1001, 'm') + "&to=" + bob.userId, 400},
  };
  for (const auto& k : cases) {
    auto res = c.Post("/graph/me/apprequests", Bearer(ann.token), k.body, kForm);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status) << k.body.substr(0, 40);
  }
  EXPECT_EQ(
      c.Post("/graph/me/apprequests", httplib::Headers{}, "message=hi&to=" + bob.userId, kForm)
          ->status,
      401);
  // Bob's list was empty before the cases, so a request stored despite its refusal, even for the
  // valid half of "bob,x", would show up here.
  EXPECT_TRUE(json::parse(c.Get("/graph/me/apprequests", Bearer(bob.token))->body)["data"].empty());
}

TEST_P(SocialTest, ShareTakesOnlyShareLinks) {
  const Login ann = server.LoginAs("Ann");
  auto c = server.Client();
  // Encoding happens twice: each value once for the link's own query, then the whole link once
  // more as a form field. Without the second pass the "&d=" inside the link would end the field
  // early.
  const std::string link =
      server.Base() + "/BingoServer/index.php?t=" + UrlEncode("Ann won") +
      "&d=x&i=" + UrlEncode(server.Base() + "/BingoServer/FB_WallPosts_CreditIncrease.png");
  auto shared = c.Post("/graph/me/feed", Bearer(ann.token), "link=" + UrlEncode(link), kForm);
  ASSERT_TRUE(shared);
  ASSERT_EQ(shared->status, 200) << shared->body;
  const std::string id = json::parse(shared->body)["id"];
  EXPECT_EQ(id.substr(0, ann.userId.size() + 1), ann.userId + "_");

  // The last of these is the server's own share page without a query. A right address is not
  // enough to share, although the page itself can be opened that way.
  for (const std::string& bad :
       {std::string("http://elsewhere.example/phish"), std::string("javascript:alert(1)"),
        std::string(""), server.Base() + "/BingoServer/index.php"}) {
    auto res = c.Post("/graph/me/feed", Bearer(ann.token), "link=" + UrlEncode(bad), kForm);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << bad;
  }
  EXPECT_EQ(c.Post("/graph/me/feed", httplib::Headers{}, "link=" + UrlEncode(link), kForm)->status,
            401);
}

// Uses a second server with a small allowance: 5 requests at once, refilled at 2 per second. The
// fixture's server is not involved.
TEST_P(SocialTest, PerTokenRateLimit) {
  ServerOptions limited;
  limited.rateLimitPerSecond = 2;
  limited.rateLimitBurst = 5;
  TestServer slow(GetParam(), limited);
  const Login ann = slow.LoginAs("Ann");
  const Login bob = slow.LoginAs("Bob");
  auto c = slow.Client();
  int ok = 0;
  // Each comparison adds 1 or 0, so ok counts the accepted requests among the eight.
  for (int i = 0; i < 8; ++i) ok += c.Get("/isvalid", SaveHeader(ann.token))->status == 200;
  EXPECT_EQ(ok, 5);  // the burst; the clock stands still
  // Another route and another header, but the same token, so it draws on the same used-up
  // allowance.
  auto limitedRes = c.Get("/graph/me", Bearer(ann.token));
  EXPECT_EQ(limitedRes->status, 429);
  // At 2 per second the next request is due in half a second, and the header holds whole seconds,
  // so it says 1.
  EXPECT_EQ(limitedRes->get_header_value("Retry-After"), "1");
  EXPECT_EQ(c.Get("/isvalid", SaveHeader(bob.token))->status, 200);  // another token is not held up
  // One second brings back 2 requests, so two pass and the third is refused. The refusals above
  // have not put the token into debt.
  slow.Advance(1000);
  EXPECT_EQ(c.Get("/isvalid", SaveHeader(ann.token))->status, 200);  // refilled at 2 per second
  EXPECT_EQ(c.Get("/isvalid", SaveHeader(ann.token))->status, 200);
  EXPECT_EQ(c.Get("/isvalid", SaveHeader(ann.token))->status, 429);
}

// Sends every kind of secret through the server and then searches the captured log for them. The
// capture starts before the server does, so its first lines are included.
TEST_P(SocialTest, LogsCarryNoSecrets) {
  ::testing::internal::CaptureStderr();
  // Declared outside the block because the values are needed after the server in it is gone.
  // Ending the server before the capture is read also brings in its last lines.
  std::string secrets;
  {
    TestServer s(GetParam(), {}, true);
    const json start = s.StartDeviceLogin();
    std::string cookies;
    s.Approve(start["user_code"], "Ann", cookies);
    auto granted = s.Poll(start["device_code"]);
    const std::string token = json::parse(granted->body)["access_token"];
    auto c = s.Client();
    c.Get("/load", SaveHeader(token));
    c.Post("/save", SaveHeader(token), "GameStats=%7B%7D&LastFreeCreditsTime=x", "JSON");
    auto bought = c.Post("/store/purchases", Bearer(token),
                         "product_id=com.vuvuvuraradarer.tvq.coins1", kForm);
    const std::string receipt = json::parse(bought->body)["receipt"];
    c.Post("/store/receipts/verify", "receipt=" + receipt, kForm);
    c.Get("/isvalid", SaveHeader(std::string(64, 'f')));
    // One secret to a line, to be split again with getline below.
    secrets = token + "\n" + std::string(start["device_code"]) + "\n" +
              std::string(start["user_code"]) + "\n" + receipt + "\n" + cookies;
    // An empty token would make an empty line, and searching for an empty text always succeeds, so
    // the search below would fail for the wrong reason.
    EXPECT_FALSE(token.empty());
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Shows that requests were logged at all. With an empty log the searches below would pass and
  // prove nothing.
  EXPECT_NE(log.find("POST /save 200"), std::string::npos) << log;
  std::istringstream lines(secrets);
  for (std::string secret; std::getline(lines, secret);) {
    for (std::string_view part : {std::string_view(secret)}) {
      // Only the first 16 characters are searched, so a token that was logged shortened is found
      // too. A shorter secret, such as the 9-character user code, is searched whole.
      EXPECT_EQ(log.find(part.substr(0, std::min<size_t>(part.size(), 16))), std::string::npos)
          << "a secret reached the log";
    }
  }
  // This token was refused by the server, and a refused one must stay out of the log as well.
  EXPECT_EQ(log.find(std::string(64, 'f')), std::string::npos);
}

// Runs each test once per engine. The text is what GetParam() returns and what the fixture hands
// to its server.
INSTANTIATE_TEST_SUITE_P(Engines, SocialTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace tb::server::test

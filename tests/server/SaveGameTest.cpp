// Save-game and invite endpoints as the game's clients call them, on both engines.

#include <algorithm>

#include "ServerHarness.h"
#include "catalogue/GameDataJson.h"

namespace tb::server::test {
namespace {

// Drives the save, load, token check and invitation endpoints over HTTP, once per engine, each
// test on a server that the fixture starts for it. Players get a token through a full device
// login. Requests carry that token, and answers are checked as status and text or read through
// ReadAsClient. SQLite gets a new file for each test, while the PostgreSQL database is shared, so
// tests rely only on the ids and tokens of their own logins.
class SaveGameTest : public ::testing::TestWithParam<std::string> {
 protected:
  TestServer server{GetParam()};
};

// Both values are escaped, since a raw '&', '+' or '%' in them would change how the form is split
// or read. Cases that need a broken form write the body by hand.
std::string SaveBody(const std::string& stats, const std::string& lastFree) {
  return "GameStats=" + UrlEncode(stats) + "&LastFreeCreditsTime=" + UrlEncode(lastFree);
}

// What the game's client does with a /load answer: take "GameData", drop every backslash, read
// the record's JSON form.
GameData ReadAsClient(const std::string& body, std::string& lastFree) {
  // The parse undoes the outer JSON layer and leaves GameData as text. A missing field throws and
  // fails the test.
  const auto json = nlohmann::json::parse(body);
  std::string data = json.at("GameData").get<std::string>();
  data.erase(std::remove(data.begin(), data.end(), '\\'), data.end());
  lastFree = json.at("LastFreeCreditsTime").get<std::string>();
  auto record = GameDataJson::Read(data);
  EXPECT_TRUE(record.ok()) << record.error();
  // A record that can't be read has already been reported above. The default record lets the
  // caller go on to its own checks.
  return record.ok() ? record.value() : GameData();
}

TEST_P(SaveGameTest, TokenCheckAcceptsOnlyIssuedTokens) {
  const Login ann = server.LoginAs("Ann");
  auto c = server.Client();
  // Every refusal is a 404, whether the token is absent, malformed or unknown. The last case
  // changes the final character of a real token ('0' to '1', anything else to '0'), so it keeps
  // the right shape and differs in one place only, which shows that the whole token is compared.
  struct Case {
    httplib::Headers headers;
    int status;
  } cases[] = {
      {SaveHeader(ann.token), 200},
      {{}, 404},
      {SaveHeader(""), 404},
      {SaveHeader(std::string(64, 'a')), 404},  // token-shaped, never issued
      {SaveHeader("not a token"), 404},
      {SaveHeader(ann.token.substr(0, 63) + (ann.token[63] == '0' ? "1" : "0")), 404},
  };
  for (const auto& k : cases) {
    auto res = c.Get("/isvalid", k.headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status);
  }
}

TEST_P(SaveGameTest, SavedRecordLoadsBackAsTheClientReadsIt) {
  const Login ann = server.LoginAs("Ann");
  auto c = server.Client();

  // A player who has never saved gets 200 with two empty texts, not an error, so a client can tell
  // a new player from a bad token.
  auto empty = c.Get("/load", SaveHeader(ann.token));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->status, 200);
  EXPECT_EQ(nlohmann::json::parse(empty->body),
            nlohmann::json({{"LastFreeCreditsTime", ""}, {"GameData", ""}}));

  // The adjacent raw strings join into one JSON text. Its values differ from one another, so that
  // two swapped fields would show.
  const std::string stats =
      R"({"MusicOn":false,"AudioOn":true,"VoiceOn":false,"Stats":{"Level":7,"Credits":1234,)"
      R"("OwnedPowerups":[{"Powerup":3,"Count":9}],"OwnedCollectionItems":[{"Item":42,"Count":2}],)"
      R"("CollectedAchievements":[{"Achievement":5}]},"PlayTime":812.5})";
  const std::string lastFree = "12/24/2026 3:40:00 AM";
  // The game sends the form with the content type "JSON".
  auto saved = c.Post("/save", SaveHeader(ann.token), SaveBody(stats, lastFree), "JSON");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, 200);

  auto loaded = c.Get("/load", SaveHeader(ann.token));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->status, 200);
  std::string readLastFree;
  const GameData record = ReadAsClient(loaded->body, readLastFree);
  EXPECT_EQ(readLastFree, lastFree);
  EXPECT_FALSE(record.MusicOn);
  EXPECT_FALSE(record.VoiceOn);
  EXPECT_EQ(record.Stats.Level, 7);
  EXPECT_EQ(record.Stats.Credits, 1234);
  EXPECT_FLOAT_EQ(record.PlayTime, 812.5f);
  EXPECT_EQ(record.Stats.GetOwnedPowerupCount(static_cast<ePowerup>(3)), 9);
  // Only powerup 3 was saved. -1 is the answer for one that has no entry, as opposed to a count of
  // 0.
  EXPECT_EQ(record.Stats.GetOwnedPowerupCount(static_cast<ePowerup>(1)),
            -1);  // the list was replaced
  EXPECT_EQ(record.Stats.GetOwnedCollectionItemCount(static_cast<eCollectionItem>(42)), 2);
  EXPECT_TRUE(record.Stats.IsAchievementAwarded(static_cast<eAchievement>(5)));

  // A second save replaces the first.
  ASSERT_EQ(
      c.Post("/save", SaveHeader(ann.token), SaveBody(R"({"Stats":{"Level":8}})", "later"), "JSON")
          ->status,
      200);
  std::string second;
  EXPECT_EQ(ReadAsClient(c.Get("/load", SaveHeader(ann.token))->body, second).Stats.Level, 8);
  EXPECT_EQ(second, "later");
}

TEST_P(SaveGameTest, BadSavesAreRefusedAndLoseNothing) {
  const Login ann = server.LoginAs("Ann");
  auto c = server.Client();
  // A good save comes first. Level 5 and "t0" are what must still be there after all the refusals
  // below.
  ASSERT_EQ(
      c.Post("/save", SaveHeader(ann.token), SaveBody(R"({"Stats":{"Level":5}})", "t0"), "JSON")
          ->status,
      200);
  // Each case spoils one thing. The date cases keep a well-formed object in GameStats, so the date
  // alone is at fault. "\xC3(" is a two-byte lead followed by a byte that can't continue it. The
  // two token cases carry a good body with level 9, which would show in the final load if it were
  // stored.
  struct Case {
    const char* what;
    std::string body;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"no GameStats", "LastFreeCreditsTime=x", SaveHeader(ann.token), 400},
      {"empty GameStats", "GameStats=&LastFreeCreditsTime=x", SaveHeader(ann.token), 400},
      {"not JSON", SaveBody("{\"Stats\":", "x"), SaveHeader(ann.token), 400},
      {"wrong type", SaveBody(R"({"Stats":{"Level":"high"}})", "x"), SaveHeader(ann.token), 400},
      {"not an object", SaveBody("[1,2]", "x"), SaveHeader(ann.token), 400},
      {"no date", "GameStats=" + UrlEncode(R"({"Stats":{}})"), SaveHeader(ann.token), 400},
      {"long date", SaveBody(R"({"Stats":{}})", std::string(65, '1')), SaveHeader(ann.token), 400},
      {"control char", SaveBody(R"({"Stats":{}})", "a\nb"), SaveHeader(ann.token), 400},
      {"bad UTF-8", SaveBody(R"({"Stats":{}})", "\xC3("), SaveHeader(ann.token), 400},
      {"broken escape", "GameStats=%zz&LastFreeCreditsTime=x", SaveHeader(ann.token), 400},
      {"unknown token", SaveBody(R"({"Stats":{"Level":9}})", "x"), SaveHeader(std::string(64, 'b')),
       404},
      {"no token", SaveBody(R"({"Stats":{"Level":9}})", "x"), {}, 404},
  };
  for (const auto& k : cases) {
    auto res = c.Post("/save", k.headers, k.body, "JSON");
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, k.status) << k.what;
    EXPECT_FALSE(res->body.empty()) << k.what << ": an error says why";
  }
  // An oversized body is refused from its Content-Length, before it is read (sending it whole
  // would race the server closing the connection).
  EXPECT_EQ(
      RawStatus(server.Port(), "POST /save HTTP/1.1\r\nHost: x\r\nfacebookToken: " + ann.token +
                                   "\r\nContent-Type: JSON\r\nContent-Length: 70000\r\n\r\n"),
      413);
  // Loaded once after every refusal, so a single one that wrote anything would change the level or
  // the date.
  std::string lastFree;
  EXPECT_EQ(ReadAsClient(c.Get("/load", SaveHeader(ann.token))->body, lastFree).Stats.Level, 5);
  EXPECT_EQ(lastFree, "t0");
}

TEST_P(SaveGameTest, ATokenReachesOnlyItsOwnRecord) {
  const Login ann = server.LoginAs("Ann");
  const Login bob = server.LoginAs("Bob");
  // With equal ids the two saves below would share one record and the test would prove nothing.
  ASSERT_NE(ann.userId, bob.userId);
  auto c = server.Client();
  ASSERT_EQ(
      c.Post("/save", SaveHeader(ann.token), SaveBody(R"({"Stats":{"Level":11}})", "a"), "JSON")
          ->status,
      200);
  // Both saves are done before either load. If records were mixed up, Ann would read Bob's 22 in
  // place of her 11.
  ASSERT_EQ(
      c.Post("/save", SaveHeader(bob.token), SaveBody(R"({"Stats":{"Level":22}})", "b"), "JSON")
          ->status,
      200);
  std::string lf;
  EXPECT_EQ(ReadAsClient(c.Get("/load", SaveHeader(ann.token))->body, lf).Stats.Level, 11);
  EXPECT_EQ(ReadAsClient(c.Get("/load", SaveHeader(bob.token))->body, lf).Stats.Level, 22);
}

TEST_P(SaveGameTest, RecordsSurviveARestartOnTheSameDatabase) {
  const Login ann = server.LoginAs("Ann");
  ASSERT_EQ(
      server.Client()
          .Post("/save", SaveHeader(ann.token), SaveBody(R"({"Stats":{"Level":31}})", "r"), "JSON")
          ->status,
      200);
  server.Restart();  // migrations run again and find nothing to do
  // The client is made after the restart because the server binds port 0 again and may get another
  // port.
  auto c = server.Client();
  // The old token still works, so logins are kept in the database and not just in memory.
  EXPECT_EQ(c.Get("/isvalid", SaveHeader(ann.token))->status, 200);
  std::string lf;
  EXPECT_EQ(ReadAsClient(c.Get("/load", SaveHeader(ann.token))->body, lf).Stats.Level, 31);
}

TEST_P(SaveGameTest, InvitationAcceptedOnceCountsOnce) {
  const Login ann = server.LoginAs("Ann");
  const Login bob = server.LoginAs("Bob");
  const Login cid = server.LoginAs("Cid");
  auto c = server.Client();
  // One request invites two players: `to` takes ids separated by a comma.
  auto sent = c.Post("/graph/me/apprequests", Bearer(ann.token),
                     "message=join&to=" + bob.userId + "," + cid.userId,
                     "application/x-www-form-urlencoded");
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 200) << sent->body;

  // The count is of accepted invitations. Two have been sent and none accepted, so it is 0.
  EXPECT_EQ(c.Get("/invites.php?fbid=" + ann.userId)->body, "0");
  // fbidinvited is the player who accepts, and the token must be theirs. fbidinvitor is the one
  // whose count goes up.
  const std::string bobAccepts =
      "/invited.php?fbidinvited=" + bob.userId + "&fbidinvitor=" + ann.userId;
  auto first = c.Get(bobAccepts, SaveHeader(bob.token));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->body, "OK");
  // Accepting again is answered with 200-style text, not "OK", and the count after it stays at 1.
  EXPECT_EQ(c.Get(bobAccepts, SaveHeader(bob.token))->body, "EXISTS");
  EXPECT_EQ(c.Get("/invites.php?fbid=" + ann.userId)->body, "1");
  EXPECT_EQ(c.Get("/invited.php?fbidinvited=" + cid.userId + "&fbidinvitor=" + ann.userId,
                  SaveHeader(cid.token))
                ->body,
            "OK");
  EXPECT_EQ(c.Get("/invites.php?fbid=" + ann.userId)->body, "2");
  // Accepting an invitation adds nothing to the accepter's own count.
  EXPECT_EQ(c.Get("/invites.php?fbid=" + bob.userId)->body, "0");
}

TEST_P(SaveGameTest, InvitationErrors) {
  const Login ann = server.LoginAs("Ann");
  const Login bob = server.LoginAs("Bob");
  auto c = server.Client();
  // A real invitation from Ann to Bob stays open throughout, so the cases on that pair fail for
  // their own reason and not for want of an invitation.
  ASSERT_EQ(c.Post("/graph/me/apprequests", Bearer(ann.token), "message=hi&to=" + bob.userId,
                   "application/x-www-form-urlencoded")
                ->status,
            200);
  const std::string ok = "/invited.php?fbidinvited=" + bob.userId + "&fbidinvitor=" + ann.userId;
  // 400 is for ids that are missing, malformed or equal, 403 for a token that belongs to someone
  // other than the invited player, and 404 for no token or no such invitation. In the reversed
  // case Ann's token does match the invited id, so only the missing invitation can refuse it.
  // "12a" shows that an id must be a number to its end.
  struct Case {
    const char* what;
    std::string path;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"no token", ok, {}, 404},
      {"someone else's id", "/invited.php?fbidinvited=" + bob.userId + "&fbidinvitor=" + ann.userId,
       SaveHeader(ann.token), 403},
      {"no invitation the other way",
       "/invited.php?fbidinvited=" + ann.userId + "&fbidinvitor=" + bob.userId,
       SaveHeader(ann.token), 404},
      {"self", "/invited.php?fbidinvited=" + bob.userId + "&fbidinvitor=" + bob.userId,
       SaveHeader(bob.token), 400},
      {"bad id", "/invited.php?fbidinvited=" + bob.userId + "&fbidinvitor=12a",
       SaveHeader(bob.token), 400},
      {"missing", "/invited.php?fbidinvited=" + bob.userId, SaveHeader(bob.token), 400},
      {"count of a bad id", "/invites.php?fbid=x1", {}, 400},
      {"count without id", "/invites.php", {}, 400},
  };
  for (const auto& k : cases) {
    auto res = c.Get(k.path, k.headers);
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, k.status) << k.what;
    // The body is checked besides the status, because "OK" is the text that reports an accepted
    // invitation.
    EXPECT_NE(res->body, "OK") << k.what;
  }
  // Still 0: none of the refused requests used up or accepted the open invitation.
  EXPECT_EQ(c.Get("/invites.php?fbid=" + ann.userId)->body, "0");
}

INSTANTIATE_TEST_SUITE_P(Engines, SaveGameTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
}  // namespace tb::server::test

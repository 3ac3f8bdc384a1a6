/*
 * These tests drive the token check, the load and the save of DataServer against a loopback server
 * and judge them by callback, log and request count. A typical test registers its handlers, starts
 * the server, stores the token, makes the call and pumps the engine until the callback has run. A
 * few more frames then show whether the callback comes a second time. Handlers run on the server's
 * threads, so what they share with a test is atomic or kept under a mutex.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "catalogue/GameDataJson.h"
#include "engine/Log.h"
#include "online/DataServer.h"
#include "online/OnlineFixture.h"

using tb::DataServer;
using tb::GameData;
using tbtest::kToken;

namespace {

// The level of the first captured line holding `fragment` (Debug, below every level written,
// when none does).
engine::LogLevel LevelOf(const engine::ScopedLogCapture& log, std::string_view fragment) {
  // The first match decides, so a fragment that occurs in several lines gives the level of the
  // earliest.
  for (const auto& line : log.Lines()) {
    if (line.text.find(fragment) != std::string::npos) return line.level;
  }
  return engine::LogLevel::Debug;
}

// Adds the /load answer and a Load helper that turns the callback into a plain result.
class DataServerTest : public tbtest::OnlineTest {
 protected:
  std::atomic<int> requests{0};

  std::string RecordAnswer(const GameData& g, std::string when = "12/24/2026 3:40:00 AM") {
    nlohmann::json j;
    j["LastFreeCreditsTime"] = when;
    // The record goes in as text, so the answer is JSON that holds a second JSON document inside a
    // string. A reader has to parse twice.
    j["GameData"] = tb::GameDataJson::Write(g);
    return j.dump();
  }
  void ServeLoad(int status, std::string body) {
    server.server().Get("/load",
                        [this, status, body](const httplib::Request& q, httplib::Response& s) {
                          ++requests;
                          EXPECT_EQ(q.get_header_value("facebookToken"), kToken);
                          s.status = status;
                          s.set_content(body, "application/json");
                        });
  }
  struct LoadResult {
    // A count and not a flag, so that a callback which runs twice is noticed.
    int calls = 0;
    bool success = false;
    std::optional<GameData> record;
  };
  LoadResult Load() {
    LoadResult out;
    DataServer::LoadGameDataFromBackEnd(*host, [&](bool ok, std::optional<GameData> g) {
      ++out.calls;
      out.success = ok;
      out.record = std::move(g);
    });
    // The result of Pump is not used: if the time runs out, calls stays 0 and the caller's check
    // for exactly one call fails.
    Pump([&] { return out.calls > 0; });
    // Gives a second, unwanted callback the chance to arrive before the result is returned.
    engine.RunFrames(3);
    return out;
  }
};

TEST_F(DataServerTest, NoTokenFailsAtOnceWithoutTraffic) {
  // The two patterns catch GET and POST on every path, so a request to any address would be
  // counted.
  server.server().Get(R"(/.*)",
                      [this](const httplib::Request&, httplib::Response&) { ++requests; });
  server.server().Post(R"(/.*)",
                       [this](const httplib::Request&, httplib::Response&) { ++requests; });
  StartServer();
  int calls = 0;
  DataServer::CheckIsTokenValid(*host, [&](bool v) {
    ++calls;
    EXPECT_FALSE(v);
  });
  DataServer::LoadGameDataFromBackEnd(*host, [&](bool ok, std::optional<GameData> g) {
    ++calls;
    EXPECT_FALSE(ok);
    EXPECT_FALSE(g);
  });
  DataServer::SaveGameDataAsJSON(*host, GameData{}, [&](bool ok) {
    ++calls;
    EXPECT_FALSE(ok);
  });
  // No frame has run yet, so the three callbacks must have been made inside the calls themselves.
  EXPECT_EQ(calls, 3) << "all three report at once";
  // Lets a request that was queued in spite of the missing token reach the server before the count
  // is checked.
  engine.RunFrames(10);
  EXPECT_EQ(requests, 0);
}

TEST_F(DataServerTest, TokenCheckByStatus) {
  std::atomic<int> status{200};
  server.server().Get("/isvalid", [&](const httplib::Request& q, httplib::Response& s) {
    EXPECT_EQ(q.get_header_value("facebookToken"), kToken);
    s.status = status;
    s.set_content("OK", "text/plain");
  });
  StartServer();
  SetToken();
  // Only 200 counts as valid. The 204 case is there because it is also a success status and would
  // pass a check for the whole 2xx range.
  for (auto [code, expected] : {std::pair{200, true}, std::pair{404, false}, std::pair{500, false},
                                std::pair{204, false}}) {
    status = code;
    engine::ScopedLogCapture log;
    int calls = 0;
    // Starts as the opposite of what is expected, so a result that was never delivered can't pass.
    bool valid = !expected;
    DataServer::CheckIsTokenValid(*host, [&](bool v) {
      ++calls;
      valid = v;
    });
    ASSERT_TRUE(Pump([&] { return calls > 0; })) << code;
    engine.RunFrames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(valid, expected) << code;
    EXPECT_EQ(log.Contains("Token is valid"), expected) << code;
    // The token is a credential and must not show up in the log, whatever the outcome.
    EXPECT_FALSE(log.Contains(kToken));
  }
}

TEST_F(DataServerTest, TokenCheckNetworkFailureLogsTheError) {
  // The connection is refused, so there is no status to judge and the failure has to come from the
  // transport.
  PointAtDeadPort();
  SetToken();
  engine::ScopedLogCapture log;
  int calls = 0;
  bool valid = true;
  DataServer::CheckIsTokenValid(*host, [&](bool v) {
    ++calls;
    valid = v;
  });
  ASSERT_TRUE(Pump([&] { return calls > 0; }));
  EXPECT_FALSE(valid);
  EXPECT_TRUE(log.Contains("Isvalid check error "));
  EXPECT_FALSE(log.Contains(kToken));
}

TEST_F(DataServerTest, LoadReadsTheRecordAndSetsTutorial) {
  GameData g;
  g.Stats.Level = 17;
  g.PlayTime = 1234.5f;
  ServeLoad(200, RecordAnswer(g));
  StartServer();
  SetToken();
  auto r = Load();
  EXPECT_EQ(r.calls, 1);
  ASSERT_TRUE(r.success);
  ASSERT_TRUE(r.record);
  EXPECT_EQ(r.record->Stats.Level, 17);
  EXPECT_FLOAT_EQ(r.record->PlayTime, 1234.5f);
  ASSERT_TRUE(r.record->Options);
  // The test puts no options into g, yet the loaded record must hold exactly one, tutorial with
  // the value 1.
  EXPECT_EQ(*r.record->Options, (GameData::OptionsMap{{"tutorial", 1}}));
  // The time comes from the outer member of the answer and is read as local time.
  EXPECT_EQ(r.record->LastFreeCreditsTime,
            *tb::DateTime::FromCivil(2026, 12, 24, 3, 40, 0, 0, tb::DateTimeKind::Local));
}

// Feeds answers that must not produce a record through one handler and checks for each that the
// callback runs once with a failure, and that the right line is logged at the right level.
TEST_F(DataServerTest, LoadBadAnswersFail) {
  GameData g;
  const std::string good = tb::GameDataJson::Write(g);
  struct Case {
    const char* what;
    int status;
    std::string body;
    const char* log;
    // An answer that cannot be read is an error; a refusal or a server failure is not ours.
    engine::LogLevel level = engine::LogLevel::Error;
  };
  // The 500 case carries a perfectly good record, so it shows that the status is judged before the
  // body. A refused token is logged as Info and a server failure as Warning; the rest keep the
  // default, Error.
  const Case cases[] = {
      {"404", 404, "unknown token", "Token not valid", engine::LogLevel::Info},
      {"500", 500, RecordAnswer(g), "Load json error", engine::LogLevel::Warning},
      {"not JSON", 200, "<html>oops</html>", "Load json error"},
      {"array", 200, "[1,2]", "Load json error"},
      {"empty GameData", 200, R"({"LastFreeCreditsTime":"12/24/2026 3:40:00 AM","GameData":""})",
       "Load json error"},
      {"empty time", 200, nlohmann::json{{"LastFreeCreditsTime", ""}, {"GameData", good}}.dump(),
       "Load json error"},
      {"missing time", 200, nlohmann::json{{"GameData", good}}.dump(), "Load json error"},
      {"GameData not text", 200,
       nlohmann::json{{"LastFreeCreditsTime", "12/24/2026 3:40:00 AM"},
                      {"GameData", nlohmann::json::parse(good)}}
           .dump(),
       "Load json error"},
      {"bad record", 200,
       nlohmann::json{{"LastFreeCreditsTime", "12/24/2026 3:40:00 AM"},
                      {"GameData", "{\"Stats\":7}"}}
           .dump(),
       "Load json error"},
      {"bad time", 200,
       nlohmann::json{{"LastFreeCreditsTime", "yesterday"}, {"GameData", good}}.dump(),
       "Load json error"},
  };
  // Odd values inside an answer that is otherwise whole: each refused, none taken half-way.
  std::vector<Case> odd(std::begin(cases), std::end(cases));
  // Takes the record as text, so it may be invalid JSON while the answer around it stays valid.
  auto withRecord = [](std::string record) {
    return nlohmann::json{{"LastFreeCreditsTime", "12/24/2026 3:40:00 AM"},
                          {"GameData", std::move(record)}}
        .dump();
  };
  // Takes a JSON value, so the time can also be a number or null.
  auto withTime = [&good](nlohmann::json time) {
    return nlohmann::json{{"LastFreeCreditsTime", std::move(time)}, {"GameData", good}}.dump();
  };
  const char* kRefused = "Load json error: the answer holds no readable record";
  // Several numbers sit just outside a type: -2147483649 is one below the smallest 32-bit integer,
  // 4294967296 is 2 to the power 32 and would wrap to 0, and 1e39 is beyond the largest float,
  // about 3.4e38. Others have the wrong kind, such as 2.5 for a level or a quoted play time, and
  // one record lacks its last brace.
  for (const char* record :
       {R"({"Stats":{"Level":NaN}})", R"({"Stats":{"Level":1e400}})",
        R"({"Stats":{"Level":99999999999}})", R"({"Stats":{"Level":2.5}})",
        R"({"Stats":{"Credits":-2147483649}})", R"({"PlayTime":1e39})", R"({"PlayTime":"1"})",
        R"({"Stats":{"OwnedPowerups":[{"Powerup":3,"Count":4294967296}]}})",
        R"({"Stats":{"OwnedPowerups":7}})", R"({"Stats":{"Level":3})", "[]", "null"}) {
    // The record text doubles as the case name, which works because string literals live as long
    // as the program.
    odd.push_back({record, 200, withRecord(record), kRefused});
  }
  // Each text breaks one rule of the format: a day or month that does not exist, hour 13 or 0 on a
  // twelve-hour clock, year 0, second 60, or text after the end. The run of 100000 digits tests
  // that a long number is refused as well.
  for (const nlohmann::json& time :
       {nlohmann::json("2/30/2026 3:40:00 AM"), nlohmann::json("13/1/2026 3:40:00 AM"),
        nlohmann::json("12/24/2026 13:40:00 PM"), nlohmann::json("12/24/2026 0:40:00 AM"),
        nlohmann::json("12/24/0000 3:40:00 AM"), nlohmann::json("12/24/2026 3:40:00 AM later"),
        nlohmann::json("12/24/2026 3:40:60 AM"), nlohmann::json(std::string(100000, '1')),
        nlohmann::json(5), nlohmann::json(nullptr)}) {
    odd.push_back({"odd time", 200, withTime(time), "Load json error"});
  }
  std::string badUtf8 = withRecord(good);
  // Inserted just before the closing brace, so the answer is whole except for the two bytes inside
  // the added string.
  badUtf8.insert(badUtf8.size() - 1, ",\"x\":\"\xFF\xFE\"");
  odd.push_back({"bytes that are not UTF-8", 200, badUtf8, "Load json error"});
  odd.push_back({"cut off", 200, withRecord(good).substr(0, 40), "Load json error"});
  std::string body;
  int status = 200;
  std::mutex m;
  // Registered once for all cases; the loop changes body and status under the lock between loads.
  server.server().Get("/load", [&](const httplib::Request&, httplib::Response& s) {
    std::lock_guard lock(m);
    s.status = status;
    s.set_content(body, "application/json");
  });
  StartServer();
  SetToken();
  for (const Case& c : odd) {
    {
      std::lock_guard lock(m);
      body = c.body;
      status = c.status;
    }
    engine::ScopedLogCapture log;
    auto r = Load();
    EXPECT_EQ(r.calls, 1) << c.what;
    EXPECT_FALSE(r.success) << c.what;
    EXPECT_FALSE(r.record) << c.what;
    EXPECT_TRUE(log.Contains(c.log)) << c.what;
    EXPECT_EQ(LevelOf(log, c.log), c.level) << c.what;
    // A damaged answer must not be mistaken for a player without a record, which is a different
    // outcome with its own message.
    EXPECT_FALSE(log.Contains("no saved record")) << c.what;
  }
}

// Before a player's first upload the server answers with both members empty: a first login,
// not a failure, so nothing is logged as an error. The same answer with either member filled
// in is damaged.
TEST_F(DataServerTest, LoadOfAPlayerTheServerHasNoRecordForIsNoError) {
  std::string body;
  std::mutex m;
  server.server().Get("/load", [&](const httplib::Request&, httplib::Response& s) {
    std::lock_guard lock(m);
    s.set_content(body, "application/json");
  });
  StartServer();
  SetToken();
  struct Case {
    std::string body;
    bool noRecord;
  };
  // Both members must be present and be empty strings, in either order. A null, a missing member
  // or one that is filled makes the answer damaged, and so does an answer that is not an object.
  const Case cases[] = {
      {R"({"LastFreeCreditsTime":"","GameData":""})", true},
      {R"({"GameData":"","LastFreeCreditsTime":""})", true},
      {R"({"LastFreeCreditsTime":"12/24/2026 3:40:00 AM","GameData":""})", false},
      {R"({"LastFreeCreditsTime":"","GameData":"{}"})", false},
      {R"({"LastFreeCreditsTime":"","GameData":null})", false},
      {R"({"GameData":""})", false},
      {R"({})", false},
      {R"("")", false},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(m);
      body = c.body;
    }
    engine::ScopedLogCapture log;
    auto r = Load();
    EXPECT_EQ(r.calls, 1) << c.body;
    EXPECT_FALSE(r.success) << c.body;
    EXPECT_FALSE(r.record) << c.body;
    if (c.noRecord) {
      EXPECT_EQ(LevelOf(log, "no saved record on the server"), engine::LogLevel::Info) << c.body;
      EXPECT_FALSE(log.Contains("Load json error")) << c.body;
    } else {
      EXPECT_EQ(LevelOf(log, "Load json error"), engine::LogLevel::Error) << c.body;
    }
    if (c.noRecord) {
      // Goes through every captured line, since an error with some other wording would also be
      // wrong for a first login.
      for (const auto& line : log.Lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
  }
}

TEST_F(DataServerTest, LoadHugeOrSlowAnswerFailsWithinItsLimits) {
  server.server().Get("/load", [](const httplib::Request&, httplib::Response& s) {
    // Ten bytes over the limit. The log check below shows that the size is the reason given, not a
    // failed parse of the blanks.
    s.set_content(std::string(DataServer::MaxBody + 10, ' '), "application/json");
  });
  StartServer();
  SetToken();
  engine::ScopedLogCapture log;
  auto r = Load();
  EXPECT_EQ(r.calls, 1);
  EXPECT_FALSE(r.success);
  EXPECT_TRUE(log.Contains("Load json error the answer is larger than"));
}

// Saves the same record against several statuses and checks both the reported result and what
// reached the server.
TEST_F(DataServerTest, SaveSendsTheFormAndReportsByStatus) {
  std::mutex m;
  std::string gameStats, when, type;
  int status = 200;
  server.server().Post("/save", [&](const httplib::Request& q, httplib::Response& s) {
    std::lock_guard lock(m);
    EXPECT_EQ(q.get_header_value("facebookToken"), kToken);
    // Decoded before comparing, because the JSON and the time contain characters that a form
    // escapes.
    auto form = tbtest::DecodeForm(q.body);
    gameStats = form["GameStats"];
    when = form["LastFreeCreditsTime"];
    type = q.get_header_value("Content-Type");
    // The fields come in this order.
    EXPECT_EQ(q.body.rfind("GameStats=", 0), 0u);
    s.status = status;
    s.set_content("OK", "text/plain");
  });
  StartServer();
  SetToken();
  GameData g;
  g.Stats.Level = 9;
  // 15:04:05 is chosen so that the twelve-hour text differs from the input: it must be sent as
  // 3:04:05 PM, with no leading zeros in month, day or hour.
  g.LastFreeCreditsTime =
      *tb::DateTime::FromCivil(2026, 1, 2, 15, 4, 5, 0, tb::DateTimeKind::Local);
  // Of these, only 200 may be reported as a saved record.
  for (auto [code, expected] : {std::pair{200, true}, std::pair{404, false}, std::pair{500, false},
                                std::pair{400, false}}) {
    {
      std::lock_guard lock(m);
      status = code;
    }
    int calls = 0;
    bool result = !expected;
    DataServer::SaveGameDataAsJSON(*host, g, [&](bool ok) {
      ++calls;
      result = ok;
    });
    // Changes after the start are not in the upload.
    g.Stats.Level = 10;
    ASSERT_TRUE(Pump([&] { return calls > 0; })) << code;
    engine.RunFrames(3);
    // Puts the level back for the next round, which again expects 9 in the upload.
    g.Stats.Level = 9;
    EXPECT_EQ(calls, 1) << code;
    EXPECT_EQ(result, expected) << code;
    // Held until the end of this round and released before the next one locks m to set its status.
    std::lock_guard lock(m);
    auto sent = tb::GameDataJson::Read(gameStats);
    ASSERT_TRUE(sent) << sent.error();
    EXPECT_EQ(sent.value().Stats.Level, 9);
    EXPECT_EQ(when, "1/2/2026 3:04:05 PM");
    // The header says JSON although the body is a form; this is the exact value the client must
    // send.
    EXPECT_EQ(type, "JSON");
  }
}

TEST_F(DataServerTest, SavedTimeTextReadsBack) {
  // The three times cover the edges of the twelve-hour clock: just after midnight, noon, and the
  // last second of a day.
  for (auto t : {*tb::DateTime::FromCivil(2026, 12, 24, 0, 5, 9, 0, tb::DateTimeKind::Local),
                 *tb::DateTime::FromCivil(1999, 7, 4, 12, 0, 0, 0, tb::DateTimeKind::Local),
                 *tb::DateTime::FromCivil(2030, 2, 28, 23, 59, 59, 0, tb::DateTimeKind::Local)}) {
    const auto text = DataServer::GeneralDateTimeText(t);
    EXPECT_EQ(DataServer::ParseDateTimeText(text), t) << text;
  }
  // Hour 0 is written as 12 AM. The round trip alone would not catch a writer and a reader that
  // share the same mistake, so the text itself is checked once.
  EXPECT_EQ(DataServer::GeneralDateTimeText(
                *tb::DateTime::FromCivil(2026, 12, 24, 0, 5, 9, 0, tb::DateTimeKind::Local)),
            "12/24/2026 12:05:09 AM");
  // Month 13 with day 40, hour 13 beside PM, and an unknown half-day mark must each give no value.
  EXPECT_FALSE(DataServer::ParseDateTimeText("13/40/2026 3:04:05 PM"));
  EXPECT_FALSE(DataServer::ParseDateTimeText("1/2/2026 13:04:05 PM"));
  EXPECT_FALSE(DataServer::ParseDateTimeText("1/2/2026 3:04:05 XM"));
}

TEST_F(DataServerTest, DeadServerFailsWithinTheTimeout) {
  PointAtDeadPort();
  SetToken();
  int calls = 0;
  DataServer::LoadGameDataFromBackEnd(*host, [&](bool ok, std::optional<GameData>) {
    ++calls;
    EXPECT_FALSE(ok);
  });
  DataServer::SaveGameDataAsJSON(*host, GameData{}, [&](bool ok) {
    ++calls;
    EXPECT_FALSE(ok);
  });
  // Both requests are under way together, so one connect timeout and a second to spare must be
  // enough for the two failures.
  ASSERT_TRUE(Pump([&] { return calls == 2; }, DataServer::ConnectTimeout + 1));
}

}  // namespace

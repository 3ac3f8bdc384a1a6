/*
 * Runs the curl-backed HTTP client against a real server on loopback and checks what each
 * request's completion carries. A fixture test registers its handlers, starts the server and sends
 * requests; engine frames are then stepped until the completion callback has stored a response.
 * Handlers run on the server's threads and completions arrive during engine frames, so the locals
 * that handlers capture are shared between threads and must outlive them. The tests keep two kinds
 * of failure apart: an HTTP error status is a finished exchange, while a refused, timed-out or
 * oversized one is a network error. The last two tests use neither curl nor the server: one covers
 * an engine without a client, the other the URL helpers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "net/LoopbackServer.h"
#include "platform/net/CurlHttpClient.h"

using engine::Http;
using engine::HttpRequest;
using engine::HttpResponse;
using tbtest::LoopbackServer;
using tbtest::PumpUntil;

namespace {

// Sent as a header value in one test; in another it goes into a query and a header, and is then
// searched for in the log and the error text.
constexpr const char* kSecret = "EAAB-very-secret-token-5555";

class CurlClientTest : public ::testing::Test {
 protected:
  // Without this step the engine would answer each request with "offline", as the
  // OfflineHttpClient test shows.
  void SetUp() override {
    auto client = engine::net::CreateCurlHttpClient();
    ASSERT_TRUE(client);
    engine.SetHttpClient(std::move(client));
  }

  // Sends `r` and pumps frames until its one completion; counts completions.
  std::optional<HttpResponse> Run(HttpRequest r, double limit = 5.0, double* worst = nullptr) {
    // Stays empty if no completion comes within the limit, so callers assert on the result before
    // reading it.
    std::optional<HttpResponse> got;
    // Reset for each run, so a test that calls Run in a loop can expect exactly 1 every time.
    calls = 0;
    Http::Send(std::move(r), [&](const HttpResponse& resp) {
      ++calls;
      got = resp;
    });
    // `worst` covers only the steps taken here, not the extra frames below.
    PumpUntil(
        engine, [&] { return got.has_value(); }, limit, worst);
    // A few more frames: a second completion would show up here.
    engine.RunFrames(3);
    return got;
  }

  // The server outlives the engine, whose client closes its kept-alive connections first.
  LoopbackServer server;
  engine::Engine engine;
  int calls = 0;
};

TEST_F(CurlClientTest, GetDeliversStatusHeadersAndBodyAndSendsHeaders) {
  std::string seenToken;
  server.server().Get("/load", [&](const httplib::Request& q, httplib::Response& s) {
    seenToken = q.get_header_value("facebookToken");
    s.set_header("X-Answer", "42");
    s.set_content("{\"a\":1}", "application/json");
  });
  server.Start();
  HttpRequest r;
  r.url = server.url() + "/load";
  r.headers = {{"facebookToken", kSecret}};
  auto resp = Run(r);
  ASSERT_TRUE(resp);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(resp->networkError);
  EXPECT_EQ(resp->status, 200);
  EXPECT_EQ(resp->body, "{\"a\":1}");
  // The handler set "X-Answer": the lookup ignores case.
  EXPECT_EQ(resp->Header("x-answer"), "42");
  EXPECT_EQ(seenToken, kSecret);
}

TEST_F(CurlClientTest, PostSendsBodyAndContentTypeDeleteSendsMethod) {
  std::string body, type, deleted;
  server.server().Post("/save", [&](const httplib::Request& q, httplib::Response& s) {
    body = q.body;
    type = q.get_header_value("Content-Type");
    s.set_content("saved", "text/plain");
  });
  // The group captures the digits alone, so a DELETE of /123 leaves "123" in `deleted`, without
  // the slash.
  server.server().Delete(R"(/(\d+))", [&](const httplib::Request& q, httplib::Response& s) {
    deleted = q.matches[1];
    s.set_content("{\"success\":true}", "application/json");
  });
  server.Start();
  HttpRequest r;
  r.method = HttpRequest::Method::Post;
  r.url = server.url() + "/save";
  // Values contain the form's own separators. The & inside the first becomes %26, so the only bare
  // & left is the one between the two fields; a space becomes %20, not a plus sign.
  r.body = Http::FormEncode({{"GameStats", "{\"x\":1 & 2}"}, {"When", "1/2/2026 3:04:05 PM"}});
  // Not the type curl gives a posted body by default, so the check below shows that the caller's
  // value is sent as it stands.
  r.contentType = "JSON";
  auto resp = Run(r);
  ASSERT_TRUE(resp);
  EXPECT_EQ(resp->status, 200);
  EXPECT_EQ(body, "GameStats=%7B%22x%22%3A1%20%26%202%7D&When=1%2F2%2F2026%203%3A04%3A05%20PM");
  EXPECT_EQ(type, "JSON");

  HttpRequest d;
  d.method = HttpRequest::Method::Delete;
  d.url = server.url() + "/123";
  resp = Run(d);
  ASSERT_TRUE(resp);
  EXPECT_EQ(resp->status, 200);
  EXPECT_EQ(deleted, "123");
}

// An answer with an error status still arrived: networkError stays false, and httpError() and the
// status report the failure.
TEST_F(CurlClientTest, HttpErrorsAreNotNetworkErrors) {
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& s) {
    s.status = 404;
    s.set_content("no", "text/plain");
  });
  server.server().Get("/boom", [](const httplib::Request&, httplib::Response& s) {
    s.status = 500;
    s.set_content("fail", "text/plain");
  });
  server.Start();
  for (auto [path, status] : {std::pair{"/missing", 404L}, std::pair{"/boom", 500L}}) {
    HttpRequest r;
    r.url = server.url() + path;
    auto resp = Run(r);
    ASSERT_TRUE(resp) << path;
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(resp->networkError) << path;
    EXPECT_TRUE(resp->httpError()) << path;
    EXPECT_EQ(resp->status, status);
  }
}

TEST_F(CurlClientTest, RefusedConnectionIsANetworkErrorWithText) {
  HttpRequest r;
  // The port was just bound and closed, so the connection is refused and no status line arrives;
  // the status therefore stays 0.
  r.url = "http://127.0.0.1:" + std::to_string(tbtest::DeadPort()) + "/isvalid";
  auto resp = Run(r, 3.0);
  ASSERT_TRUE(resp);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(resp->networkError);
  EXPECT_EQ(resp->status, 0);
  EXPECT_FALSE(resp->error.empty());
}

TEST_F(CurlClientTest, SlowAnswerEndsAtTheTotalTimeoutWithoutStallingFrames) {
  // Atomic because the test thread writes it while a server thread polls it.
  std::atomic<bool> stop{false};
  server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& s) {
    // Answers after 3 s unless the test is over first.
    for (int i = 0; i < 300 && !stop; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s.set_content("late", "text/plain");
  });
  server.Start();
  HttpRequest r;
  r.url = server.url() + "/slow";
  r.totalTimeoutSeconds = 0.3;
  const auto t0 = std::chrono::steady_clock::now();
  double worst = 0;
  auto resp = Run(r, 5.0, &worst);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Set before Stop, which joins the server thread; otherwise the join could wait out the rest of
  // the handler's 3 s.
  stop = true;
  // The handler reads `stop`: it must be done before this frame is.
  server.Stop();
  // Fatal checks come only after the server has stopped: an early return would destroy `stop`
  // while the handler could still read it.
  ASSERT_TRUE(resp);
  EXPECT_TRUE(resp->networkError);
  EXPECT_LT(took, 2.0) << "ended by the timeout, not by the answer";
  // A frame that waited on the network would take the whole 0.3 s timeout.
  EXPECT_LT(worst, 0.25) << "a frame waited on the network";
}

// A listener that never accepts: the handshake completes in the kernel and no answer ever
// comes, the way a hung server behaves.
TEST_F(CurlClientTest, ListenerThatNeverAnswersEndsAtTheTimeoutWithoutStallingFrames) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  // The port was left at 0, so the kernel chose one at bind; this reads it back for the URL.
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  HttpRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/isvalid";
  r.totalTimeoutSeconds = 0.5;
  double worst = 0;
  const auto t0 = std::chrono::steady_clock::now();
  auto resp = Run(r, 5.0, &worst);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ::close(fd);
  ASSERT_TRUE(resp);
  EXPECT_TRUE(resp->networkError);
  EXPECT_LT(took, 2.0);
  // A frame that waited on the connection would take the whole 0.5 s timeout.
  EXPECT_LT(worst, 0.25) << "a frame waited on the connection";
}

// A byte every 50 ms keeps the connection busy, so a limit on idle time would never fire. Only the
// limit on the whole request, 0.4 s or about eight bytes, ends it, and the bytes already received
// are not handed over.
TEST_F(CurlClientTest, TrickleIsCutByTheTotalTimeout) {
  std::atomic<bool> stop{false};
  server.server().Get("/trickle", [&](const httplib::Request&, httplib::Response& s) {
    s.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
      // Returning false ends the answer, which lets the server stop.
      if (stop) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return sink.write("x", 1);
    });
  });
  server.Start();
  HttpRequest r;
  r.url = server.url() + "/trickle";
  r.totalTimeoutSeconds = 0.4;
  auto resp = Run(r);
  stop = true;
  server.Stop();  // the provider reads `stop`
  ASSERT_TRUE(resp);
  EXPECT_TRUE(resp->networkError);
  EXPECT_TRUE(resp->body.empty());
}

TEST_F(CurlClientTest, BodyOverTheCapIsRefusedWithOrWithoutLength) {
  const std::string big(300 * 1024, 'a');
  // set_content announces the length up front, so the size is known before the body comes.
  server.server().Get("/big", [&](const httplib::Request&, httplib::Response& s) {
    s.set_content(big, "text/plain");
  });
  server.server().Get("/bigchunked", [&](const httplib::Request&, httplib::Response& s) {
    // Chunked answers carry no length, so the client has to count as data arrives. In 16 KiB
    // pieces, six make 98304 bytes and fit under the cap of 102400; the seventh makes 114688 and
    // exceeds it.
    s.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
      if (offset >= big.size()) {
        sink.done();
        return true;
      }
      return sink.write(big.data() + offset, std::min<size_t>(16 * 1024, big.size() - offset));
    });
  });
  server.Start();
  for (const char* path : {"/big", "/bigchunked"}) {
    HttpRequest r;
    r.url = server.url() + path;
    r.maxBodyBytes = 100 * 1024;
    auto resp = Run(r);
    ASSERT_TRUE(resp) << path;
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(resp->networkError) << path;
    EXPECT_NE(resp->error.find("larger than 102400 bytes"), std::string::npos) << resp->error;
    EXPECT_TRUE(resp->body.empty());
  }
  HttpRequest ok;
  ok.url = server.url() + "/big";
  // A body of exactly the cap's size is accepted: the limit is inclusive.
  ok.maxBodyBytes = big.size();
  auto resp = Run(ok);
  server.Stop();  // the refused answers' providers read `big`
  ASSERT_TRUE(resp);
  EXPECT_FALSE(resp->networkError) << resp->error;
  EXPECT_EQ(resp->body.size(), big.size());
}

TEST_F(CurlClientTest, CompletionComesInALaterFrameAndCancelSilencesIt) {
  server.server().Get("/x", [](const httplib::Request&, httplib::Response& s) {
    s.set_content("x", "text/plain");
  });
  server.Start();
  int fired = 0;
  int64_t firedFrame = -1;
  HttpRequest r;
  r.url = server.url() + "/x";
  const int64_t sentFrame = engine.frameCount();
  Http::Send(r, [&](const HttpResponse&) {
    ++fired;
    firedFrame = engine.frameCount();
  });
  EXPECT_EQ(fired, 0) << "completed inside Send";
  // Adds 100 rather than 1, so a cancelled completion that still fired would show as 101 in the
  // final check.
  const auto cancelled = Http::Send(r, [&](const HttpResponse&) { fired += 100; });
  Http::Client().Cancel(cancelled);
  ASSERT_TRUE(PumpUntil(engine, [&] { return fired > 0; }));
  // Frames, real time, then frames again: a late answer to the cancelled request gets the chance
  // to arrive and be delivered.
  engine.RunFrames(10);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  engine.RunFrames(10);
  EXPECT_EQ(fired, 1);
  EXPECT_GT(firedFrame, sentFrame);
  EXPECT_EQ(Http::Client().InFlight(), 0u);
}

TEST_F(CurlClientTest, DroppedOperationCancelsItsRequest) {
  server.server().Get("/x", [](const httplib::Request&, httplib::Response& s) {
    s.set_content("x", "text/plain");
  });
  server.Start();
  HttpRequest r;
  r.url = server.url() + "/x";
  auto op = Http::Start(r);
  EXPECT_EQ(Http::Client().InFlight(), 1u);
  // Dropping the handle cancels at once; the count falls to zero without a frame being stepped.
  op.reset();
  EXPECT_EQ(Http::Client().InFlight(), 0u);
  // The client still works after the cancel, and an operation that is kept runs to its end.
  auto kept = Http::Start(r);
  ASSERT_TRUE(PumpUntil(engine, [&] { return kept->done(); }));
  EXPECT_EQ(kept->response().body, "x");
}

TEST_F(CurlClientTest, HeaderThatWouldSplitTheBlockIsRefused) {
  HttpRequest r;
  r.url = "http://127.0.0.1:1/x";
  // The line break inside the value would end this header early and make the rest a header of its
  // own.
  r.headers = {{"facebookToken", "abc\r\nX-Evil: 1"}};
  auto resp = Run(r);
  ASSERT_TRUE(resp);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(resp->networkError);
}

TEST_F(CurlClientTest, RedirectToAnotherSchemeIsRefused) {
  server.server().Get("/r", [](const httplib::Request&, httplib::Response& s) {
    s.set_redirect("file:///etc/passwd");
  });
  server.Start();
  HttpRequest r;
  r.url = server.url() + "/r";
  auto resp = Run(r);
  ASSERT_TRUE(resp);
  EXPECT_TRUE(resp->networkError);
  // A Unix password file normally has a "root:" entry, so finding it would mean the local file had
  // been read.
  EXPECT_EQ(resp->body.find("root:"), std::string::npos);
}

TEST_F(CurlClientTest, FailuresNeverLogHeadersOrQueries) {
  // Must exist before the request is sent, to catch what is logged while it runs.
  engine::ScopedLogCapture log;
  HttpRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(tbtest::DeadPort()) + "/me?access_token=" + kSecret;
  r.headers = {{"Authorization", std::string("Bearer ") + kSecret}};
  auto resp = Run(r, 3.0);
  ASSERT_TRUE(resp);
  EXPECT_TRUE(resp->networkError);
  // Guards the next check, which an empty log would also pass.
  EXPECT_TRUE(log.Contains("failed")) << "the failure is logged";
  EXPECT_FALSE(log.Contains(kSecret));
  EXPECT_EQ(resp->error.find(kSecret), std::string::npos);
}

TEST(OfflineHttpClient, EveryRequestFailsAtTheNextPoll) {
  // Uses its own engine instead of the fixture, whose SetUp would install the curl client.
  engine::Engine engine;  // no client set: offline
  int calls = 0;
  HttpResponse got;
  HttpRequest r;
  r.url = "http://127.0.0.1:9/x";
  Http::Send(r, [&](const HttpResponse& resp) {
    ++calls;
    got = resp;
  });
  // Even a request that cannot succeed completes in a frame, never inside Send.
  EXPECT_EQ(calls, 0);
  engine.RunFrames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(got.networkError);
  EXPECT_EQ(got.error, "offline");
  engine.RunFrames(5);
  EXPECT_EQ(calls, 1);
}

TEST(HttpHelpers, EscapesAndStripsQueries) {
  // Letters, digits and ~ _ . - pass unchanged; the space and the URL delimiters are
  // percent-encoded.
  EXPECT_EQ(Http::UrlEscape("a b&c?d=e/f~_.-"), "a%20b%26c%3Fd%3De%2Ff~_.-");
  EXPECT_EQ(Http::WithoutQuery("http://h/p?q=1#f"), "http://h/p");
  // The cut is at whichever of ? and # comes first, so a ? inside the fragment makes no
  // difference.
  EXPECT_EQ(Http::WithoutQuery("http://h/p#f?x"), "http://h/p");
  EXPECT_EQ(Http::WithoutQuery("http://h/p"), "http://h/p");
}

}  // namespace

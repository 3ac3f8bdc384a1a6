// The sandbox store, the share page with its images, and the bundle CDN, on both engines.

#include "ServerHarness.h"

namespace tb::server::test {
namespace {

using nlohmann::json;
// Buys packs in the sandbox store, reads the share page as a browser would, and downloads images
// and bundles, checking status, headers and bytes. A purchase moves from bought to consumed, and
// its signed receipt can be verified in both states, even after a restart. The share page is read
// back through MetaContent(), which undoes the HTML escaping so that values can be compared with
// what was sent. The bundle tests add a file of known content to the server's directory and
// compare whole and partial downloads with it.
constexpr const char* kForm = "application/x-www-form-urlencoded";

// Also the base of BundleTest, which is why the server is protected and not private.
class StoreWebTest : public ::testing::TestWithParam<std::string> {
 protected:
  TestServer server{GetParam()};
};

TEST_P(StoreWebTest, ProductsCarryTheGamesIdsAndPrices) {
  // The catalogue as the game registers it, with its initial price texts.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"com.vuvuvuraradarer.tvq.coins1", "$0.98"},  {"com.vuvuvuraradarer.tvq.coins2", "$2.99"},
      {"com.vuvuvuraradarer.tvq.coins3", "$4.99"},  {"com.vuvuvuraradarer.tvq.coins4", "$19.99"},
      {"com.vuvuvuraradarer.tvq.coins5", "$49.99"}, {"com.vuvuvuraradarer.tvq.coins6", "$99.99"},
      {"com.vuvuvuraradarer.tvq.elite1", "$0.99"},  {"com.vuvuvuraradarer.tvq.elite2", "$1.99"},
      {"com.vuvuvuraradarer.tvq.elite3", "$2.99"},  {"com.vuvuvuraradarer.tvq.elite4", "$4.99"},
      {"com.vuvuvuraradarer.tvq.elite5", "$9.99"},  {"com.vuvuvuraradarer.tvq.elite6", "$19.99"},
  };
  auto c = server.Client();
  const json us = json::parse(c.Get("/store/products?locale=en-US")->body)["products"];
  // ASSERT, because the loop and the checks after it index the answer by position. The order of
  // the products is checked along with their values.
  ASSERT_EQ(us.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(us[i]["id"], expected[i].first);
    EXPECT_EQ(us[i]["price"], expected[i].second);
    EXPECT_EQ(us[i]["type"], "consumable");
    EXPECT_EQ(us[i]["currency"], "USD");
  }
  // Micros are millionths of the currency unit, so $0.98 is 0.98 x 1,000,000 = 980000.
  EXPECT_EQ(us[0]["price_micros"], 980000);
  // The pack's title is what a player reads on the purchase sheet.
  EXPECT_EQ(us[0]["title"], "30 credits");
  EXPECT_EQ(us[5]["title"], "3500 credits");
  EXPECT_EQ(us[11]["title"], "200 elite powerups");
  const json de = json::parse(c.Get("/store/products?locale=de-DE")->body)["products"];
  EXPECT_EQ(de[0]["currency"], "EUR");
  // The three bytes are the euro sign in UTF-8. Only the sign and the decimal comma are checked,
  // not the amount or the spacing.
  EXPECT_NE(std::string(de[0]["price"]).find("\xE2\x82\xAC"), std::string::npos);
  EXPECT_NE(std::string(de[0]["price"]).find(','), std::string::npos);
  // An unknown locale falls back to the dollar prices instead of failing. Index 3 is the fourth
  // coin pack.
  const json other = json::parse(c.Get("/store/products?locale=xx")->body)["products"];
  EXPECT_EQ(other[3]["price"], "$19.99");
}

// Takes one purchase through its life: bought, blocked while pending, consumed once, then open to
// be bought again. Bob is there to show that another player neither sees nor consumes it.
TEST_P(StoreWebTest, PurchaseReceiptCheckAndConsumption) {
  const Login ann = server.LoginAs("Ann");
  const Login bob = server.LoginAs("Bob");
  auto c = server.Client();
  auto bought = c.Post("/store/purchases", Bearer(ann.token),
                       "product_id=com.vuvuvuraradarer.tvq.elite2", kForm);
  ASSERT_TRUE(bought);
  ASSERT_EQ(bought->status, 200) << bought->body;
  const json purchase = json::parse(bought->body);
  EXPECT_EQ(purchase["product_id"], "com.vuvuvuraradarer.tvq.elite2");
  EXPECT_EQ(purchase["user_id"], ann.userId);
  const std::string id = purchase["purchase_id"];
  const std::string receipt = purchase["receipt"];

  // Returns the status and the parsed body together. The receipt is encoded so that the server
  // gets exactly these characters, which matters for the damaged ones below. No token is sent, so
  // the receipt alone has to be enough.
  auto check = [&](const std::string& r) {
    auto res = c.Post("/store/receipts/verify", "receipt=" + UrlEncode(r), kForm);
    EXPECT_TRUE(res);
    return std::pair{res->status, json::parse(res->body)};
  };
  auto [status, verdict] = check(receipt);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(verdict["valid"], true);
  EXPECT_EQ(verdict["consumed"], false);
  EXPECT_EQ(verdict["purchase_id"], id);

  // While it is unconsumed the same pack cannot be bought again; another pack can.
  auto again = c.Post("/store/purchases", Bearer(ann.token),
                      "product_id=com.vuvuvuraradarer.tvq.elite2", kForm);
  // The refusal names the pending purchase, so the client can finish that one instead of paying
  // again.
  EXPECT_EQ(again->status, 409);
  EXPECT_EQ(json::parse(again->body)["error"], "existing_purchase_pending");
  EXPECT_EQ(json::parse(again->body)["purchase_id"], id);
  const json pending = json::parse(c.Get("/store/purchases", Bearer(ann.token))->body)["data"];
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0]["purchase_id"], id);
  EXPECT_TRUE(json::parse(c.Get("/store/purchases", Bearer(bob.token))->body)["data"].empty());

  // Bob gets 404, which tells him nothing about whether the purchase exists. He tries first, while
  // it is still unconsumed, so only the owner check can refuse him.
  EXPECT_EQ(c.Post("/store/purchases/" + id + "/consume", Bearer(bob.token), "", kForm)->status,
            404);
  EXPECT_EQ(c.Post("/store/purchases/" + id + "/consume", Bearer(ann.token), "", kForm)->status,
            200);
  // The second try is 409 and not another 200, so a client can't credit the same purchase twice on
  // the strength of the answer.
  EXPECT_EQ(c.Post("/store/purchases/" + id + "/consume", Bearer(ann.token), "", kForm)->status,
            409);
  EXPECT_EQ(check(receipt).second["consumed"], true);
  // With the first purchase consumed, the same pack is free again. This new one stays unconsumed
  // and is the single entry that the last check of the test counts.
  EXPECT_EQ(c.Post("/store/purchases", Bearer(ann.token),
                   "product_id=com.vuvuvuraradarer.tvq.elite2", kForm)
                ->status,
            200);

  // Receipts that were not signed here.
  std::string tampered = receipt;
  // Picks whichever of the two letters is not there already, so the receipt is changed whatever it
  // held.
  tampered[3] = tampered[3] == 'A' ? 'B' : 'A';
  // The part from the first dot on, which is put behind a different beginning below to pair a real
  // ending with contents it was not made for.
  const std::string dot = receipt.substr(receipt.find('.'));
  // One changed character, an ending cut by two, a text of the right shape, an empty one, and a
  // foreign beginning with the real ending. Each has to give a clean 400 with a verdict.
  for (const std::string& bad : {tampered, receipt.substr(0, receipt.size() - 2),
                                 std::string("x.y"), std::string(""), std::string("eyJ9") + dot}) {
    auto [badStatus, badVerdict] = check(bad);
    EXPECT_EQ(badStatus, 400) << bad;
    EXPECT_EQ(badVerdict["valid"], false);
  }

  // An error of nullptr means that only the status is compared. The simulated failures use a pack
  // with no pending purchase, so a 409 can't get in their way.
  struct Case {
    httplib::Headers headers;
    std::string body;
    int status;
    const char* error;
  } cases[] = {
      {Bearer(ann.token), "product_id=com.other.app", 404, "product_unavailable"},
      {Bearer(ann.token), "", 404, "product_unavailable"},
      {Bearer(ann.token), "product_id=com.vuvuvuraradarer.tvq.coins1&simulate=user_cancelled", 402,
       "user_cancelled"},
      {Bearer(ann.token), "product_id=com.vuvuvuraradarer.tvq.coins1&simulate=payment_declined",
       402, "payment_declined"},
      {{}, "product_id=com.vuvuvuraradarer.tvq.coins1", 401, nullptr},
  };
  for (const auto& k : cases) {
    auto res = c.Post("/store/purchases", k.headers, k.body, kForm);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status) << k.body;
    if (k.error) {
      EXPECT_EQ(json::parse(res->body)["error"], k.error);
    }
  }
  // The simulated failures recorded nothing.
  EXPECT_EQ(json::parse(c.Get("/store/purchases", Bearer(ann.token))->body)["data"].size(), 1u);
}

// The receipt has to verify after a restart, so the signing key must outlive the process. A key
// made anew at each start would turn the 200 into a 400.
TEST_P(StoreWebTest, ReceiptKeyIsSharedThroughTheDatabase) {
  const Login ann = server.LoginAs("Ann");
  const std::string receipt =
      json::parse(server.Client()
                      .Post("/store/purchases", Bearer(ann.token),
                            "product_id=com.vuvuvuraradarer.tvq.coins3", kForm)
                      ->body)["receipt"];
  server.Restart();  // a second process on the same database checks the first one's receipts
  auto res = server.Client().Post("/store/receipts/verify", "receipt=" + UrlEncode(receipt), kForm);
  EXPECT_EQ(res->status, 200);
}

// Reads the content attribute of <meta property="NAME" content="..."> as a browser would.
std::string MetaContent(const std::string& html, const std::string& property) {
  // The match is exact, including the order of the attributes and the single spaces. A page that
  // writes the tag in another way gives "<missing>".
  const std::string marker = "<meta property=\"" + property + "\" content=\"";
  const size_t at = html.find(marker);
  if (at == std::string::npos) return "<missing>";
  // The value ends at the first plain quote, as it does in a browser. A quote that the page failed
  // to escape would cut the value short, and the comparison with the original would fail.
  const size_t end = html.find('"', at + marker.size());
  std::string raw = html.substr(at + marker.size(), end - at - marker.size());
  std::string out;
  // Decodes in a single pass, so "&amp;lt;" becomes "&lt;" and not "<". An "&" that starts none of
  // the five entities is dropped, so a bare one in the page shows up as a difference.
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out.push_back(raw[i]);
      continue;
    }
    for (auto [entity, ch] :
         {std::pair{"&amp;", '&'}, std::pair{"&lt;", '<'}, std::pair{"&gt;", '>'},
          std::pair{"&quot;", '"'}, std::pair{"&#39;", '\''}}) {
      if (raw.compare(i, std::strlen(entity), entity) == 0) {
        out.push_back(ch);
        // Skips the rest of the entity, less one for the loop's own step. For "&lt;" at 0, i
        // becomes 3 and the loop goes on at 4.
        i += std::strlen(entity) - 1;
        break;
      }
    }
  }
  return out;
}

// Sends markup in the values and checks both sides: the raw tags must be absent from the page, and
// the decoded values must equal what was sent. The second part catches escaping that loses or
// doubles characters.
TEST_P(StoreWebTest, SharePageEscapesEveryValue) {
  const std::string title =
      "Ann <script>alert('x')</script> & \"co\" just Leveled up to LEVEL 7 in Tollivar Bingo!";
  // The quote and bracket at the start would close the content attribute and the tag if they were
  // written unescaped.
  const std::string description = "d\"><img src=x onerror=alert(1)>";
  // The spaces in the folder name are sent encoded once and decoded on arrival, so the page has to
  // encode them again as %20 for a valid address.
  const std::string image = server.Base() + "/BingoServer/04 Level Up/WallPost_Level02.png";
  auto page = server.Client().Get("/BingoServer/index.php?t=" + UrlEncode(title) +
                                  "&d=" + UrlEncode(description) + "&i=" + UrlEncode(image));
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_EQ(page->body.find("<script>"), std::string::npos);
  EXPECT_EQ(page->body.find("<img src=x"), std::string::npos);
  EXPECT_EQ(MetaContent(page->body, "og:title"), title);
  EXPECT_EQ(MetaContent(page->body, "og:description"), description);
  EXPECT_EQ(MetaContent(page->body, "og:image"),
            server.Base() + "/BingoServer/04%20Level%20Up/WallPost_Level02.png");

  // An image elsewhere is replaced by ours; missing values get defaults.
  auto other =
      server.Client().Get("/BingoServer/index.php?t=T&i=" + UrlEncode("http://evil.example/x.png"));
  EXPECT_EQ(MetaContent(other->body, "og:image"),
            server.Base() + "/BingoServer/FB_WallPosts_CreditIncrease.png");
  EXPECT_EQ(MetaContent(other->body, "og:description"), "Tollivar Bingo");
  // Without any query the page still answers 200, with the default title.
  auto bare = server.Client().Get("/BingoServer/index.php");
  EXPECT_EQ(bare->status, 200);
  EXPECT_EQ(MetaContent(bare->body, "og:title"), "Tollivar Bingo");
}

// Fetches samples from each folder by name, then counts the files on disk so that a gap between
// the samples is noticed too.
TEST_P(StoreWebTest, PostImagesAreServedUnderTheGamesFileNames) {
  auto c = server.Client();
  for (const char* file :
       {"FB_WallPosts_CreditIncrease.png", "02 City Icons/OGIcon_600x600_SunnyDay.png",
        "02 City Icons/OGIcon_600x600_Jewel.png",
        "03 Achievements/WallPost_12_AchievementIcon01_bingo.png",
        "03 Achievements/WallPost_12_AchievementIcon08_masterlocksmith4.png",
        "03 Achievements/WallPost_12_AchievementIcon46_Opulent.png",
        "04 Level Up/WallPost_LevelUp.png", "04 Level Up/WallPost_Level02.png",
        "04 Level Up/WallPost_Level70.png", "05 Collection Items/01_SunnyDay_FlipFlops.png",
        "05 Collection Items/04_KR_Sheild.png", "05 Collection Items/12_JM_Emerald.png",
        "06 Blackout Bingos/WallPost_BlackoutBingo_01.png",
        "06 Blackout Bingos/WallPost_BlackoutBingo_40.png",
        "07 Mega Blackouts/WallPost_MegaBlackout_08.png",
        "08 Ultra Blackouts/WallPost_UltraBlackout_04.png"}) {
    auto res = c.Get("/BingoServer/" + UrlEncode(file));
    ASSERT_TRUE(res) << file;
    EXPECT_EQ(res->status, 200) << file;
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/png") << file;
    // The first 8 bytes are the PNG signature, so an error page sent with an image type would fail
    // here.
    EXPECT_EQ(res->body.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << file;
  }
  size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(TB_POST_IMAGES_DIR)) {
    count += entry.path().extension() == ".png";
  }
  // The parts add up to 301. A missing image or an extra one anywhere below the directory breaks
  // the count.
  EXPECT_EQ(count, 1u + 12 + 46 + 70 + 120 + 40 + 8 + 4);
  // One level past the last image, two climbs out of the directory with encoded dots or slashes,
  // and a hidden file.
  for (const char* missing :
       {"/BingoServer/04%20Level%20Up/WallPost_Level71.png", "/BingoServer/..%2FCMakeCache.txt",
        "/BingoServer/%2E%2E/%2E%2E/etc/passwd", "/BingoServer/.stamp"}) {
    EXPECT_EQ(c.Get(missing)->status, 404) << missing;
  }
}

// Adds a bundle file to the fixture. Tests belong to the suite they are named after, so those of
// StoreWebTest are not run again for this class.
class BundleTest : public StoreWebTest {
 protected:
  // The server member already exists when SetUp() runs, so the bundle appears after the server was
  // set up and has to be found at request time.
  void SetUp() override {
    fs::create_directories(server.Dir() / "bundles" / "android");
    content.resize(100'000);
    // Makes neighbouring bytes differ, so a range that is off by one gives other content. For i =
    // 1, 7919 >> 3 is 989, and its low byte is 221. For i = 2 it is 187.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919) >> 3);
    Write(content);
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the data
  // is written out before the next request.
  void Write(const std::string& data) {
    std::ofstream(server.Dir() / "bundles" / "android" / "bundle2",
                  std::ios::binary | std::ios::trunc)
        << data;
  }
  std::string content;
};

TEST_P(BundleTest, WholeFileConditionalAndRanges) {
  auto c = server.Client();
  auto full = c.Get("/bundles/android/bundle2");
  ASSERT_TRUE(full);
  ASSERT_EQ(full->status, 200);
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing 100,000 bytes of binary
  // data.
  EXPECT_TRUE(full->body == content);
  EXPECT_EQ(full->get_header_value("Accept-Ranges"), "bytes");
  const std::string etag = full->get_header_value("ETag");
  ASSERT_EQ(etag.size(), 66u);  // a quoted SHA-256

  auto head = c.Head("/bundles/android/bundle2");
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Length"), "100000");
  EXPECT_EQ(c.Get("/bundles/android/bundle2", {{"If-None-Match", etag}})->status, 304);
  // If-None-Match may hold a list, and one matching tag is enough, even behind a weak one that
  // does not match.
  EXPECT_EQ(c.Get("/bundles/android/bundle2", {{"If-None-Match", "W/\"x\", " + etag}})->status,
            304);
  EXPECT_EQ(c.Get("/bundles/android/bundle2", {{"If-None-Match", "\"other\""}})->status, 200);

  // Both ends of a range count, so 10-19 is 10 bytes. "-5" means the last five, from 100000 - 5 =
  // 99995, and an end past the file is cut to 99999. A start at or past the size gives 416 with
  // the size in Content-Range. Several ranges at once are answered with the whole file.
  struct Case {
    std::string range;
    int status;
    size_t offset, length;
    std::string contentRange;
  } cases[] = {
      {"bytes=10-19", 206, 10, 10, "bytes 10-19/100000"},
      {"bytes=99990-", 206, 99990, 10, "bytes 99990-99999/100000"},
      {"bytes=-5", 206, 99995, 5, "bytes 99995-99999/100000"},
      {"bytes=99995-200000", 206, 99995, 5, "bytes 99995-99999/100000"},
      {"bytes=0-0", 206, 0, 1, "bytes 0-0/100000"},
      {"bytes=100000-100010", 416, 0, 0, "bytes */100000"},
      {"bytes=200000-300000", 416, 0, 0, "bytes */100000"},
      {"bytes=5-1", 416, 0, 0, ""},  // malformed: refused before the handler
      {"bytes=0-1,5-6", 200, 0, 100000, ""},
      {"items=0-1", 416, 0, 0, ""},
  };
  for (const auto& k : cases) {
    auto res = c.Get("/bundles/android/bundle2", {{"Range", k.range}});
    ASSERT_TRUE(res) << k.range;
    EXPECT_EQ(res->status, k.status) << k.range;
    EXPECT_EQ(res->get_header_value("Content-Range"), k.contentRange) << k.range;
    // A refused range has no part of the file to compare, and its offset and length in the table
    // are only fillers.
    if (k.status != 416) {
      EXPECT_TRUE(res->body == content.substr(k.offset, k.length))
          << k.range << ": " << res->body.size() << " bytes";
    }
  }
  // A resumed download of a file that changed meanwhile gets the whole new file.
  const std::string changed = content.substr(0, 5000) + "changed";
  Write(changed);
  // Bytes 10-19 are the same in both versions, so only the old tag in If-Range tells the server
  // that the file changed. Joining a part of the new file to the old one would spoil the download.
  auto resumed = c.Get("/bundles/android/bundle2", {{"Range", "bytes=10-19"}, {"If-Range", etag}});
  EXPECT_EQ(resumed->status, 200);
  EXPECT_TRUE(resumed->body == changed);
  EXPECT_NE(resumed->get_header_value("ETag"), etag);
}

// The secret lies directly in the server's directory, one level above bundles. That is where two
// steps up from android and one step up from bundles would arrive, so a path that got through
// would find a real file.
TEST_P(BundleTest, OnlyBundleFilesAreServed) {
  auto c = server.Client();
  std::ofstream(server.Dir() / "secret.txt") << "no";
  // Also refused are an unknown platform, a name with a capital letter, a hidden file and the
  // directory itself.
  for (const char* path :
       {"/bundles/linux/bundle2", "/bundles/android/Bundle2", "/bundles/android/missing",
        "/bundles/android/..%2F..%2Fsecret.txt", "/bundles/android/.hidden", "/bundles/android",
        "/bundles/%2E%2E/secret.txt"}) {
    auto res = c.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreWebTest, ::testing::Values("sqlite", "postgresql"));
// Runs on one engine, unlike the suite above.
INSTANTIATE_TEST_SUITE_P(Engines, BundleTest, ::testing::Values("sqlite"));

}  // namespace
}  // namespace tb::server::test

/*
 * Checks buying packs in widening circles: the fixed catalogue, simulated purchases, direct calls
 * of the store callbacks, a sandbox store talking to a local HTTP server, and finally the game
 * root that adds credits to the saved record. A sandbox purchase runs from BuyProduct through the
 * confirmation sheet, the purchase request and the receipt check to the grant, the subscribers and
 * the consumption. Purchasing has to be initialised before a real purchase can start, and tests
 * pump frames until the answers arrive. The server handlers and the tests share the prepared
 * answers and the recorded calls under one mutex.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "online/OnlineFixture.h"
#include "online/Purchasing.h"
#include "platform/social/SocialOverlay.h"
#include "platform/store/SandboxStoreSdk.h"
#include "root/Rarevu.h"
#include "root/SaveFiles.h"

using engine::store::SandboxStoreSdk;
using tb::Purchasing;
using tbtest::kToken;

namespace {

// Calls of the one-shot subscriptions, in order: "done:<id>" or "fail:<id>".
struct Journal {
  std::vector<std::string> calls;
  // Subscribes to both outcomes under one key. Only the address identifies the subscriber, so the
  // variable behind it needs no particular value. The callbacks hold a pointer to this journal,
  // which must stay alive and in place as long as they can still be called.
  void Subscribe(Purchasing& p, const void* key) {
    p.SubscribePurchaseComplete(key,
                                [this](const std::string& id) { calls.push_back("done:" + id); });
    p.SubscribePurchaseFailed(key,
                              [this](const std::string& id) { calls.push_back("fail:" + id); });
  }
};

// Rewards and indices are static lookups by store id and give -1 for an unknown one. Prices belong
// to the object, because the store's answer may replace them, and are looked up by index; 12 is
// one past the last pack and gives an empty text.
TEST(PurchasingCatalogue, LookupsAndInitialPrices) {
  Purchasing p;
  EXPECT_EQ(Purchasing::GetReward("com.vuvuvuraradarer.tvq.coins4"), 660);
  EXPECT_EQ(Purchasing::GetReward("com.vuvuvuraradarer.tvq.elite6"), 200);
  EXPECT_EQ(Purchasing::GetReward("com.other"), -1);
  EXPECT_EQ(Purchasing::GetProductIndex("com.vuvuvuraradarer.tvq.elite1"), 6);
  EXPECT_EQ(Purchasing::GetProductIndex("nope"), -1);
  EXPECT_EQ(p.GetProductPrice(0), "$0.98");
  EXPECT_EQ(p.GetProductPrice(11), "$19.99");
  EXPECT_EQ(p.GetProductPrice(12), "");
}

// Every pack: its store id, what it grants and the price shown until the store answers.
TEST(PurchasingCatalogue, EveryProductRow) {
  struct Row {
    Purchasing::eProduct product;
    int index;
    const char* id;
    int reward;
    const char* price;
  };
  using E = Purchasing::eProduct;
  // The rows follow the enum values: the credit packs take 0 to 5 and the elite packs 6 to 11, so
  // elite1 is index 6. That index also addresses the Products table and the price lookup.
  const Row rows[] = {
      {E::Credits1, 0, "com.vuvuvuraradarer.tvq.coins1", 30, "$0.98"},
      {E::Credits2, 1, "com.vuvuvuraradarer.tvq.coins2", 90, "$2.99"},
      {E::Credits3, 2, "com.vuvuvuraradarer.tvq.coins3", 150, "$4.99"},
      {E::Credits4, 3, "com.vuvuvuraradarer.tvq.coins4", 660, "$19.99"},
      {E::Credits5, 4, "com.vuvuvuraradarer.tvq.coins5", 1700, "$49.99"},
      {E::Credits6, 5, "com.vuvuvuraradarer.tvq.coins6", 3500, "$99.99"},
      {E::Elites1, 6, "com.vuvuvuraradarer.tvq.elite1", 5, "$0.99"},
      {E::Elites2, 7, "com.vuvuvuraradarer.tvq.elite2", 12, "$1.99"},
      {E::Elites3, 8, "com.vuvuvuraradarer.tvq.elite3", 20, "$2.99"},
      {E::Elites4, 9, "com.vuvuvuraradarer.tvq.elite4", 40, "$4.99"},
      {E::Elites5, 10, "com.vuvuvuraradarer.tvq.elite5", 90, "$9.99"},
      {E::Elites6, 11, "com.vuvuvuraradarer.tvq.elite6", 200, "$19.99"},
  };
  Purchasing p;
  // Stops the test on a size mismatch, before the loop indexes Products with the row numbers.
  ASSERT_EQ(Purchasing::Products.size(), std::size(rows));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(static_cast<int>(r.product), r.index);
    const auto& info = Purchasing::Products[static_cast<size_t>(r.index)];
    EXPECT_EQ(info.ProductID, r.id);
    EXPECT_EQ(info.Reward, r.reward);
    EXPECT_EQ(Purchasing::GetReward(r.id), r.reward);
    EXPECT_EQ(Purchasing::GetProductIndex(r.id), r.index);
    EXPECT_EQ(p.GetProductPrice(r.index), r.price);
  }
  EXPECT_EQ(p.GetProductPrice(-1), "");
  EXPECT_EQ(Purchasing::GetReward(""), -1);
  // The id continues the known series by one, which shows that a whole id must match and not just
  // its beginning.
  EXPECT_EQ(Purchasing::GetProductIndex("com.vuvuvuraradarer.tvq.coins7"), -1);
}

// What the failed-purchase dialog says for each reason the store gives; a duplicate transaction
// leaves the message of the failure before it.
TEST(PurchasingCatalogue, FailureMessageByStoreReason) {
  using R = engine::StoreSdk::PurchaseFailureReason;
  struct Case {
    R reason;
    const char* message;
  };
  // The order matters. The two duplicates follow different failures, so the first must still show
  // "payment declined" and the second "unknown error". Moving a row changes what a duplicate after
  // it is expected to show.
  const Case cases[] = {
      {R::PurchasingUnavailable, "purchasing unavailable"},
      {R::ExistingPurchasePending, "existing purchase pending"},
      {R::ProductUnavailable, "product unavailable"},
      {R::SignatureInvalid, "signature invalid"},
      {R::UserCancelled, "user cancelled"},
      {R::PaymentDeclined, "payment declined"},
      {R::DuplicateTransaction, "payment declined"},
      {R::Unknown, "unknown error"},
      {R::DuplicateTransaction, "unknown error"},
  };
  // One object goes through all cases; a new one for each would lose the earlier message that the
  // duplicate rows depend on.
  Purchasing p;
  engine::StoreSdk::Product product;
  product.id = "com.vuvuvuraradarer.tvq.elite3";
  for (const Case& c : cases) {
    p.OnPurchaseFailed(product, c.reason);
    EXPECT_EQ(p.FailedPurchaseMessage(), c.message) << static_cast<int>(c.reason);
  }
}

// In simulation the callback has run by the time BuyProduct returns, so no frames are pumped here.
// The return value says only that the purchase was started: it is true for the simulated failure
// as well.
TEST(PurchasingSimulation, SucceedsOrFailsAtOnceAndSubscriptionsAreOneShot) {
  engine::Engine engine;
  Purchasing p;
  p.SetSimulate(true);
  Journal j;
  int a = 0;
  j.Subscribe(p, &a);
  j.Subscribe(p, &a);  // the same subscriber twice counts once
  EXPECT_TRUE(p.BuyProduct(1));
  EXPECT_EQ(j.calls, (std::vector<std::string>{"done:com.vuvuvuraradarer.tvq.coins2"}));
  // Nobody is subscribed any more, so this purchase succeeds without adding to the journal.
  EXPECT_TRUE(p.BuyProduct(1));
  EXPECT_EQ(j.calls.size(), 1u) << "the lists were emptied";
  // The second flag turns simulated purchases into failures. The journal has to subscribe again,
  // since its earlier subscription was used up.
  p.SetSimulate(true, true);
  j.Subscribe(p, &a);
  EXPECT_TRUE(p.BuyProduct(7));
  EXPECT_EQ(j.calls.back(), "fail:com.vuvuvuraradarer.tvq.elite2");
  // Simulation counts as initialised even though Init was not called.
  EXPECT_TRUE(p.Updated());
  EXPECT_TRUE(p.IsInitialized());
}

// The handler's answer decides what the store is told: true gives Complete, false gives Pending.
// It receives the product id and the store's transaction id, recorded here as
// "grant:<product>/<transaction>".
TEST(PurchasingGrant, TheHandlerGrantsBeforeSubscribersHearAndDecidesConsumption) {
  engine::Engine engine;
  Purchasing p;
  using Result = engine::StoreSdk::ProcessingResult;
  std::vector<std::string> order;
  // Captured by reference, so changing it later changes what the handler answers without
  // installing a new one.
  bool stored = true;
  p.SetGrantHandler([&](const std::string& id, const std::string& purchase) {
    order.push_back("grant:" + id + "/" + purchase);
    return stored;
  });
  int key = 0;
  p.SubscribePurchaseComplete(&key, [&](const std::string& id) { order.push_back("done:" + id); });
  engine::StoreSdk::Product product;
  product.id = "com.vuvuvuraradarer.tvq.coins2";
  product.transactionID = "t1";
  EXPECT_EQ(p.ProcessPurchase(product), Result::Complete);
  EXPECT_EQ(order, (std::vector<std::string>{"grant:com.vuvuvuraradarer.tvq.coins2/t1",
                                             "done:com.vuvuvuraradarer.tvq.coins2"}));
  // A grant that could not be stored keeps the purchase with the store.
  stored = false;
  // The subscription was spent on t1, so from here on only the handler writes to the order list.
  product.transactionID = "t2";
  EXPECT_EQ(p.ProcessPurchase(product), Result::Pending);
  EXPECT_EQ(order.back(), "grant:com.vuvuvuraradarer.tvq.coins2/t2");
  // Not one of ours: nothing to grant.
  order.clear();
  // An unknown product is answered with Complete, so the store is done with it; Pending would
  // leave it there. The handler is not asked.
  product.id = "com.other";
  EXPECT_EQ(p.ProcessPurchase(product), Result::Complete);
  EXPECT_TRUE(order.empty());
  // Simulated purchases are granted too (without a store id); simulated failures are not.
  stored = true;
  p.SetSimulate(true);
  EXPECT_TRUE(p.BuyProduct(7));
  // Nothing follows the slash, because a simulated purchase has no transaction id.
  EXPECT_EQ(order, std::vector<std::string>{"grant:com.vuvuvuraradarer.tvq.elite2/"});
  p.SetSimulate(true, true);
  EXPECT_TRUE(p.BuyProduct(7));
  EXPECT_EQ(order.size(), 1u);
}

TEST(PurchasingNoStore, BuyBeforeInitialisationFails) {
  engine::Engine engine;
  Purchasing p;
  engine::ScopedLogCapture log;
  // Here BuyProduct returns false, because the purchase could not be started at all. The reason is
  // left in FailedPurchaseMessage.
  EXPECT_FALSE(p.BuyProduct(0));
  EXPECT_EQ(p.FailedPurchaseMessage(), "not initialised");
  EXPECT_TRUE(log.Contains("BuyProductID FAIL. Not initialized."));
  p.Init();  // no store on this engine
  EXPECT_EQ(p.FailedInitialisationMessage(), "purchasing unavailable");
  EXPECT_FALSE(p.Available());
}

// Runs Purchasing against a sandbox store whose server side is played by a local HTTP server. Each
// test shapes the answers through the status and body fields and reads back what the handlers
// recorded.
class SandboxStoreTest : public tbtest::OnlineTest {
 protected:
  // The handlers are registered before the server starts, and the store is attached to the engine
  // before any test calls Init, which looks for it there.
  void SetUp() override {
    OnlineTest::SetUp();
    auto& s = server.server();
    s.Get("/store/products", [this](const httplib::Request& q, httplib::Response& r) {
      // Handlers run on the server's own threads while the test thread changes and reads the same
      // fields, so each handler takes the mutex first.
      std::lock_guard l(m);
      EXPECT_EQ(q.get_param_value("locale"), "en-US");
      r.status = productsStatus;
      r.set_content(productsBody, "application/json");
    });
    s.Post("/store/purchases", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard l(m);
      auto form = tbtest::DecodeForm(q.body);
      seenAuth = q.get_header_value("Authorization");
      // A reason set with SimulateNextPurchase arrives as this form field and is sent back as the
      // error. It takes precedence over the prepared purchase status.
      if (!form["simulate"].empty()) {
        r.status = 402;
        r.set_content(nlohmann::json{{"error", form["simulate"]}}.dump(), "application/json");
        return;
      }
      // With status 200 the answer is purchase p1 for whatever product was asked, with the receipt
      // that the verify handler expects. Any other status sends purchaseBody unchanged.
      r.status = purchaseStatus;
      r.set_content(purchaseStatus == 200 ? nlohmann::json{{"purchase_id", "p1"},
                                                           {"product_id", form["product_id"]},
                                                           {"user_id", "100"},
                                                           {"receipt", "rcpt.sig"}}
                                                .dump()
                                          : purchaseBody,
                    "application/json");
    });
    s.Post("/store/receipts/verify", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard l(m);
      EXPECT_EQ(tbtest::DecodeForm(q.body)["receipt"], "rcpt.sig");
      r.status = verifyStatus;
      r.set_content(verifyBody, "application/json");
    });
    // The pattern captures a single path segment, the purchase id, which is matches[1]; matches[0]
    // would be the whole path.
    s.Post(R"(/store/purchases/([^/]+)/consume)",
           [this](const httplib::Request& q, httplib::Response& r) {
             std::lock_guard l(m);
             consumed.push_back(q.matches[1]);
             // What the player's record on disk holds when the store is told to consume.
             creditsOnDiskAtConsume.push_back(CreditsOnDisk());
             r.set_content(R"({"consumed":true})", "application/json");
           });
    // Lists the purchases that are not yet consumed. The counter lets a test wait until the store
    // has asked.
    s.Get("/store/purchases", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard l(m);
      EXPECT_EQ(q.get_header_value("Authorization"), std::string("Bearer ") + kToken);
      ++listed;
      r.set_content(unconsumedBody, "application/json");
    });
    StartServer();
    SetToken();
    SandboxStoreSdk::Config c;
    // Address and token are passed as functions, so they are read when called and not when the
    // store is created. A test can therefore point the settings elsewhere after SetUp.
    c.storeUrl = [] { return tb::OnlineSettings::Current().storeUrl; };
    c.token = [] { return engine::Settings::Global().GetString("FacebookToken"); };
    auto store = std::make_shared<SandboxStoreSdk>(c);
    // The raw pointer gives tests access to SimulateNextPurchase but does not keep the store
    // alive; after SetUp that depends on the engine.
    sandbox = store.get();
    engine.SetStoreSdk(store);
    purchasing = std::make_unique<Purchasing>();
  }
  void TearDown() override {
    purchasing.reset();
    OnlineTest::TearDown();
  }
  // Waits for the store's answer, good or bad: Updated also turns true after a failed
  // initialisation, so tests check the outcome themselves. A failed ASSERT leaves only this
  // helper, not the calling test.
  void Init() {
    purchasing->Init();
    ASSERT_TRUE(Pump([&] { return purchasing->Updated(); }));
  }
  engine::social::SocialOverlay* Sheet() {
    return engine::FindObjectOfType<engine::social::SocialOverlay>(true);
  }
  // Buys `index`, answering the purchase sheet with `confirm`; returns the journal.
  std::vector<std::string> Buy(int index, bool confirm = true) {
    Journal j;
    int key = 0;
    j.Subscribe(*purchasing, &key);
    EXPECT_TRUE(purchasing->BuyProduct(index));
    auto* sheet = Sheet();
    EXPECT_TRUE(sheet);
    if (sheet) confirm ? sheet->Confirm() : sheet->Cancel();
    // The result of the wait is not checked: on a timeout the journal stays empty and the caller's
    // comparison fails. The frames after it give a second, unwanted callback time to show up.
    Pump([&] { return !j.calls.empty(); });
    engine.RunFrames(10);
    return j.calls;
  }

  std::mutex m;
  int productsStatus = 200;
  // Two packs of the catalogue and one id outside it. The prices are display text in another
  // notation than the initial ones, which shows that the store's text is taken over as it is.
  std::string productsBody = R"({"products":[
    {"id":"com.vuvuvuraradarer.tvq.coins1","type":"consumable","price":"0,98 €","title":"30 credits"},
    {"id":"com.vuvuvuraradarer.tvq.elite1","type":"consumable","price":"0,99 €"},
    {"id":"com.unknown","price":"$5"}]})";
  int purchaseStatus = 200;
  std::string purchaseBody;
  int verifyStatus = 200;
  // Matches purchase p1 of the first credit pack, so with the defaults a purchase of index 0
  // passes the receipt check.
  std::string verifyBody =
      R"({"valid":true,"purchase_id":"p1","product_id":"com.vuvuvuraradarer.tvq.coins1","user_id":"100","consumed":false})";
  std::vector<std::string> consumed;
  // Gets one entry for each consumption, in step with the consumed list.
  std::vector<int> creditsOnDiskAtConsume;
  std::string unconsumedBody = R"({"data":[]})";
  int listed = 0;
  std::string seenAuth;
  // The credits of the record in the data directory; -1 when there is none.
  int CreditsOnDisk() {
    // Reads the files through a SaveFiles of its own, so the result is what is stored and not what
    // the running game holds in memory.
    tb::SaveFiles files(dir / "data");
    const auto load = files.LoadGameData();
    return load.status == tb::SaveFiles::Status::Loaded ? load.record.Stats.Credits : -1;
  }
  SandboxStoreSdk* sandbox = nullptr;
  std::unique_ptr<Purchasing> purchasing;
};

TEST_F(SandboxStoreTest, InitialisationTakesTheStoresPricesAndKeepsTheRest) {
  engine::ScopedLogCapture log;
  Init();
  EXPECT_TRUE(purchasing->Available());
  EXPECT_EQ(purchasing->GetProductPrice(0), "0,98 €");
  EXPECT_EQ(purchasing->GetProductPrice(6), "0,99 €");
  EXPECT_EQ(purchasing->GetProductPrice(1), "$2.99") << "unknown to the store: initial text";
  EXPECT_TRUE(log.Contains(">>>> Product com.vuvuvuraradarer.tvq.coins1 costs 0,98 €"));
  engine::ScopedLogCapture buyLog;
  // The pack is in the catalogue, but the store did not list it, so the purchase is refused before
  // any sheet or request.
  EXPECT_FALSE(purchasing->BuyProduct(1));
  EXPECT_EQ(purchasing->FailedPurchaseMessage(), "product not found or unavailable for purchase");
}

TEST_F(SandboxStoreTest, InitialisationFailures) {
  struct Case {
    int status;
    const char* body;
    const char* message;
  };
  // The HTTP status separates an unreachable service from an unknown app. With status 200, a body
  // that does not parse, lists no known pack or has no product array counts as having no products.
  const Case cases[] = {
      {500, "{}", "purchasing unavailable"},
      {404, "{}", "unknown app"},
      {200, "not json", "no products available"},
      {200, R"({"products":[{"id":"com.unknown","price":"$1"}]})", "no products available"},
      {200, R"({"products":{"id":1}})", "no products available"},
  };
  for (const Case& c : cases) {
    {
      // The lock ends with this block. Held during Init, it would block the products handler while
      // the test waits for its answer.
      std::lock_guard l(m);
      productsStatus = c.status;
      productsBody = c.body;
    }
    purchasing = std::make_unique<Purchasing>();
    engine::ScopedLogCapture log;
    Init();
    EXPECT_EQ(purchasing->FailedInitialisationMessage(), c.message) << c.body;
    EXPECT_TRUE(log.Contains("***************************"));
    EXPECT_FALSE(purchasing->BuyProduct(0));
    EXPECT_EQ(purchasing->FailedPurchaseMessage(), "not initialised");
  }
}

TEST_F(SandboxStoreTest, PurchaseIsVerifiedThenConsumed) {
  Init();
  const auto calls = Buy(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"done:com.vuvuvuraradarer.tvq.coins1"}));
  EXPECT_EQ(purchasing->FailedPurchaseMessage(), "");
  // The subscribers hear of the purchase before the consumption has reached the server, so this
  // needs a wait of its own.
  ASSERT_TRUE(Pump([&] {
    std::lock_guard l(m);
    return !consumed.empty();
  }));
  std::lock_guard l(m);
  EXPECT_EQ(consumed, (std::vector<std::string>{"p1"}));
  EXPECT_EQ(seenAuth, std::string("Bearer ") + kToken);
}

// The sheet names what is bought as the store titles it; a pack the store gave no readable
// title keeps its id, the only name there is.
TEST_F(SandboxStoreTest, ThePurchaseSheetNamesThePack) {
  // In this raw string the backslash and n are two characters, which JSON decodes to a line break
  // inside the title. That makes it unreadable for the sheet, which falls back to the id.
  productsBody = R"({"products":[
    {"id":"com.vuvuvuraradarer.tvq.coins1","price":"$0.98","title":"30 credits"},
    {"id":"com.vuvuvuraradarer.tvq.elite1","price":"$0.99","title":"bad\ntitle"}]})";
  Init();
  ASSERT_TRUE(purchasing->BuyProduct(0));
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_EQ(Sheet()->body(), "Buy 30 credits for $0.98?\n(sandbox: no money is taken)");
  Sheet()->Cancel();
  // Lets the cancelled purchase finish before the next one opens its own sheet.
  engine.RunFrames(2);
  ASSERT_TRUE(purchasing->BuyProduct(6));
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_EQ(Sheet()->body(),
            "Buy com.vuvuvuraradarer.tvq.elite1 for $0.99?\n(sandbox: no money is taken)");
  Sheet()->Cancel();
}

TEST_F(SandboxStoreTest, EveryStoreReasonReachesTheSubscribers) {
  Init();
  struct Case {
    const char* what;
    int purchaseStatus;
    std::string purchaseBody;
    int verifyStatus;
    std::string verifyBody;
    std::string simulate;
    bool confirm;
    const char* message;
  };
  const std::string okVerify =
      R"({"valid":true,"purchase_id":"p1","product_id":"com.vuvuvuraradarer.tvq.coins1","consumed":false})";
  // Each row fails at a different stage: on the sheet, at the purchase request or at the receipt
  // check. In the row with the receipt of another purchase the server calls it valid, but it names
  // p9 while p1 was bought, so it is rejected like a bad signature.
  const Case cases[] = {
      {"cancel on the sheet", 200, "", 200, okVerify, "", false, "user cancelled"},
      {"server cancel", 200, "", 200, okVerify, "user_cancelled", true, "user cancelled"},
      {"declined", 200, "", 200, okVerify, "payment_declined", true, "payment declined"},
      {"pending", 409, R"({"error":"existing_purchase_pending"})", 200, okVerify, "", true,
       "existing purchase pending"},
      {"unavailable product", 404, R"({"error":"product_unavailable"})", 200, okVerify, "", true,
       "product unavailable"},
      {"server down", 503, "{}", 200, okVerify, "", true, "purchasing unavailable"},
      {"bad signature", 200, "", 400, R"({"valid":false,"error":"signature_invalid"})", "", true,
       "signature invalid"},
      {"receipt of another purchase", 200, "", 200,
       R"({"valid":true,"purchase_id":"p9","product_id":"com.vuvuvuraradarer.tvq.coins1"})", "",
       true, "signature invalid"},
      {"odd answer", 418, "teapot", 200, okVerify, "", true, "unknown error"},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard l(m);
      purchaseStatus = c.purchaseStatus;
      purchaseBody = c.purchaseBody;
      verifyStatus = c.verifyStatus;
      verifyBody = c.verifyBody;
    }
    // Applies to the next purchase only, so it is set right before Buy and does not carry over to
    // later rows.
    if (!c.simulate.empty()) sandbox->SimulateNextPurchase(c.simulate);
    engine::ScopedLogCapture log;
    const auto calls = Buy(0, c.confirm);
    EXPECT_EQ(calls, (std::vector<std::string>{"fail:com.vuvuvuraradarer.tvq.coins1"})) << c.what;
    EXPECT_EQ(purchasing->FailedPurchaseMessage(), c.message) << c.what;
    EXPECT_TRUE(log.Contains(c.message)) << c.what;
  }
  // A consumed receipt is a duplicate: the message stays as it was.
  {
    std::lock_guard l(m);
    purchaseStatus = 200;
    verifyStatus = 200;
    verifyBody =
        R"({"valid":true,"purchase_id":"p1","product_id":"com.vuvuvuraradarer.tvq.coins1","consumed":true})";
  }
  const auto dup = Buy(0);
  EXPECT_EQ(dup, (std::vector<std::string>{"fail:com.vuvuvuraradarer.tvq.coins1"}));
  // This text was left by the last row of the table, the 418 answer.
  EXPECT_EQ(purchasing->FailedPurchaseMessage(), "unknown error");
  // After a failure, a completion reaches only those who subscribed again.
  {
    std::lock_guard l(m);
    verifyBody = okVerify;
  }
  EXPECT_EQ(Buy(0), (std::vector<std::string>{"done:com.vuvuvuraradarer.tvq.coins1"}));
}

// The settings change after the store was created but before Init. Init itself asserts that the
// failure is reported while it is waiting.
TEST_F(SandboxStoreTest, DeadStoreFailsWithinTheTimeout) {
  PointAtDeadPort();
  Init();
  EXPECT_EQ(purchasing->FailedInitialisationMessage(), "purchasing unavailable");
}

// The game root grants what the store completes, whoever listens, and the store consumes a
// purchase only once the record with its pack is on disk.
class RootPurchaseTest : public SandboxStoreTest {
 protected:
  void SetUp() override {
    SandboxStoreTest::SetUp();
    purchasing.reset();  // the root's own is used
    StartRoot();
  }
  // The record is loaded before the frame that starts purchasing, so a purchase found at the start
  // is added to the saved credits. Updated alone does not prove success, hence the separate check
  // of IsInitialized.
  void StartRoot() {
    tb::Rarevu& r = tb::Rarevu::Instance();
    r.LoadGame();
    engine.RunFrames(1);  // Start: purchasing asks the store
    ASSERT_TRUE(Pump([&] { return r.Purchasing().Updated(); }));
    ASSERT_TRUE(r.Purchasing().IsInitialized()) << r.Purchasing().FailedInitialisationMessage();
    // The start's own exchanges (the unfinished purchases among them) are over.
    ASSERT_TRUE(Pump([&] { return engine.http().InFlight() == 0; }));
  }
  // A new run on the same data directory: the old root goes, a new one loads the record.
  void Restart() {
    engine::GameObject::Destroy(&tb::Rarevu::Instance().gameObject());
    // The frame lets the destruction take effect before Instance is asked for the new root.
    engine.RunFrames(1);
    StartRoot();
  }
  // Fetched anew on each call, because Restart replaces the root and a kept reference would point
  // to the destroyed one.
  tb::Rarevu& Root() { return tb::Rarevu::Instance(); }
  // Takes the mutex itself. It is not recursive, so this must not be called while the caller holds
  // the lock.
  size_t Consumed() {
    std::lock_guard l(m);
    return consumed.size();
  }
  static constexpr const char* kPendingCoins1 =
      R"({"data":[{"purchase_id":"p7","product_id":"com.vuvuvuraradarer.tvq.coins1",)"
      R"("user_id":"100","receipt":"rcpt.sig","consumed":false}]})";
  // Names the same purchase and product as the pending entry above; a different id would be
  // rejected as an invalid signature.
  static constexpr const char* kVerifyCoins1 =
      R"({"valid":true,"purchase_id":"p7","product_id":"com.vuvuvuraradarer.tvq.coins1",)"
      R"("user_id":"100","consumed":false})";
};

TEST_F(RootPurchaseTest, APurchaseCompletingWithNobodyListeningIsGrantedSavedThenConsumed) {
  const int before = Root().GameData().Stats.Credits;
  ASSERT_TRUE(Root().Purchasing().BuyProduct(0));  // no screen subscribed
  ASSERT_NE(Sheet(), nullptr);
  Sheet()->Confirm();
  ASSERT_TRUE(Pump([&] { return Consumed() == 1; }));
  EXPECT_EQ(Root().GameData().Stats.Credits, before + 30);
  std::lock_guard l(m);
  EXPECT_EQ(consumed, std::vector<std::string>{"p1"});
  // The consume handler reads the record before it answers, so a save made only after the
  // consumption would show the old credits here.
  EXPECT_EQ(creditsOnDiskAtConsume, std::vector<int>{before + 30})
      << "the pack was on disk before the store consumed it";
}

TEST_F(RootPurchaseTest, AnUnconsumedPurchaseFoundAtStartIsGrantedOnceNeverTwice) {
  {
    std::lock_guard l(m);
    unconsumedBody = kPendingCoins1;
    verifyBody = kVerifyCoins1;
  }
  const int before = Root().GameData().Stats.Credits;
  // The start in SetUp has already asked for the list, so the pending purchase is picked up only
  // by a new start.
  Restart();
  ASSERT_TRUE(Pump([&] { return Consumed() == 1; }));
  EXPECT_EQ(Root().GameData().Stats.Credits, before + 30);
  EXPECT_EQ(Root().LastPurchaseGrant().Credits, 30);
  // The consumption never reached the store: it lists the purchase again at the next start.
  Restart();
  // The server goes on listing p7, so the store consumes it again, but the credits stay at one
  // grant of 30. Skipping the second consumption would leave the purchase listed at each start.
  ASSERT_TRUE(Pump([&] { return Consumed() == 2; }));
  engine.RunFrames(5);
  EXPECT_EQ(Root().GameData().Stats.Credits, before + 30) << "not granted a second time";
  EXPECT_EQ(CreditsOnDisk(), before + 30);
  std::lock_guard l(m);
  EXPECT_EQ(consumed, (std::vector<std::string>{"p7", "p7"}));
  EXPECT_GE(listed, 2);
}

TEST_F(RootPurchaseTest, AnUnfinishedPurchaseWhoseReceiptFailsIsNeitherGrantedNorReported) {
  {
    std::lock_guard l(m);
    unconsumedBody = kPendingCoins1;
    verifyStatus = 400;
    verifyBody = R"({"valid":false,"error":"signature_invalid"})";
  }
  const int before = Root().GameData().Stats.Credits;
  Journal j;
  int key = 0;
  Restart();
  // The subscription comes after Restart because the new root has its own Purchasing.
  j.Subscribe(Root().Purchasing(), &key);
  ASSERT_TRUE(Pump([&] {
    std::lock_guard l(m);
    // One listing belongs to the start in SetUp, the second to the restart with the pending
    // purchase.
    return listed >= 2;
  }));
  // Something that should not happen cannot be waited for, so a fixed number of frames gives a
  // wrong grant or report time to appear.
  engine.RunFrames(30);
  EXPECT_EQ(Root().GameData().Stats.Credits, before);
  EXPECT_TRUE(j.calls.empty()) << "no purchase of the player's is waiting for this answer";
  EXPECT_EQ(Consumed(), 0u);
}

}  // namespace

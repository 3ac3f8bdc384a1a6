// The three store panels of the inventory, run through the game's own Purchasing against a
// stand-in for the outside app store: success, every failure the store can report, a second
// purchase while one is outstanding, and the coin-priced standard packs.
#include "screens/HubFixture.h"

#include "online/Purchasing.h"
#include "screens/BuyCreditsController.h"
#include "screens/BuyElitePowerupsController.h"
#include "screens/BuyStandardPowerupsController.h"
#include "screens/PowerupInfoController.h"
#include "screens/PurchaseCompleteController.h"
#include "screens/PurchaseConfirmController.h"
#include "screens/PurchaseFailController.h"

using namespace tb;
using tbtest::HubTest;
using Reason = engine::StoreSdk::PurchaseFailureReason;

namespace {

// Drives the inventory's store panels as a player would, pressing a pack and then the
// confirmation, while the test plays the app store and decides what it answers and when. Credit
// and elite packs go out to the store and are granted on its answer; standard packs are paid in
// coins on the spot. StoreTest opens the inventory on a chosen panel and caches its controller, so
// Open has to come before the helpers that use it. Outcomes are checked in the live statistics, in
// the saved game and on the panels.
constexpr const char* kCoins1 = "com.vuvuvuraradarer.tvq.coins1";
constexpr const char* kCoins2 = "com.vuvuvuraradarer.tvq.coins2";
constexpr const char* kCoins3 = "com.vuvuvuraradarer.tvq.coins3";
constexpr const char* kElite2 = "com.vuvuvuraradarer.tvq.elite2";

// Adds to the hub fixture the way into the inventory and shorthand for its dialogs. The dialogs
// are looked up in the scene that is loaded, so none of these helpers may be used after leaving
// the inventory.
class StoreTest : public HubTest {
 protected:
  // The static EntryDialog selects the panel, so it is set before the scene loads. With
  // storeAnswers false the store's start is left open, and the test gives the answer itself, such
  // as a refusal.
  void Open(const char* dialog, bool storeAnswers = true) {
    InventoryController::EntryDialog = dialog;
    Load("Inventory");
    ASSERT_TRUE(store->Initialised()) << "the root starts purchasing";
    if (storeAnswers) store->AnswerInitialised();
    // One frame lets the panels take up the store's answer before a test reads prices or presses
    // buttons.
    engine.RunFrames(1);
    inv = InventoryController::Instance;
    ASSERT_NE(inv, nullptr);
  }
  // The result of the search is dereferenced unchecked, so the dialog's component has to be in the
  // loaded scene.
  PurchaseConfirmController& Confirm() { return *FindComponent<PurchaseConfirmController>(); }
  PurchaseFailController& Fail() { return *FindComponent<PurchaseFailController>(); }
  PurchaseCompleteController& Complete() { return *inv->PurchaseCompleteController.Get(); }
  // Presses pack `i`'s buy button on `panel`, then the confirmation's BUY.
  void Buy(engine::Behaviour& panel, int i) {
    // Packs are counted from 0 in the tests and named from 1 in the scene, so index 1 presses
    // "Pack2".
    engine::Transform* pack = FindDeep(panel.transform(), "Pack" + std::to_string(i + 1));
    ASSERT_NE(pack, nullptr);
    Press(*pack, "BuyButton");
    ASSERT_TRUE(Confirm().Showing());
    Press(Confirm().transform(), "ConfirmButton");
    engine.RunFrames(1);
  }
  // Adds up the owned powerups of one type, since a pack may spread over several kinds and only
  // the total is fixed.
  int Elites() { return Stats().CountOwnedPowerups(ePowerupType::Elite); }
  int Basics() { return Stats().CountOwnedPowerups(ePowerupType::Basic); }

  InventoryController* inv = nullptr;
};

// Follows one purchase through its stages: the store's price, the confirmation, the wait, the
// grant, the save and the message to the player.
TEST_F(StoreTest, CreditPackBoughtFromTheStoreIsGrantedSavedAndShown) {
  Stats().Credits = 7;
  // A lifetime total different from the balance shows below that only the balance moves.
  Stats().TotalCredits = 500;
  Open("credits");
  BuyCreditsController& panel = *inv->BuyCreditsController.Get();
  ASSERT_TRUE(panel.Showing());
  EXPECT_EQ(TextOf(panel.Costs[2]), "EUR 3") << "the store's own price once it has answered";
  engine::Transform* pack = FindDeep(panel.transform(), "Pack3");
  Press(*pack, "BuyButton");
  EXPECT_EQ(TextOf(Confirm().AmountText[0]), "150");
  EXPECT_EQ(TextOf(Confirm().CostText), "Buy for EUR 3?");
  // The confirmation has one panel for each sort of pack: 0 for credits, 1 for standard packs and
  // 2 for elite ones. Exactly one may show.
  EXPECT_TRUE(Shown(Confirm().Panels[0]));
  EXPECT_FALSE(Shown(Confirm().Panels[1]));
  EXPECT_FALSE(Shown(Confirm().Panels[2]));
  Press(Confirm().transform(), "ConfirmButton");
  EXPECT_EQ(store->controller.started, (std::vector<std::string>{kCoins3}));
  EXPECT_EQ(Stats().Credits, 7) << "nothing is granted before the store answers";
  store->Complete(kCoins3);
  engine.RunFrames(1);
  // The 7 credits from before plus the pack's 150.
  EXPECT_EQ(Stats().Credits, 157);
  EXPECT_EQ(Stats().TotalCredits, 500) << "a purchase is not a lifetime credit";
  EXPECT_EQ(Saved().Stats.Credits, 157);
  EXPECT_FALSE(panel.Showing());
  EXPECT_TRUE(Complete().Showing());
  EXPECT_EQ(TextOf(Complete().CreditsAmount), "150");
  EXPECT_EQ(TextOf(FindComponent<FEUICommon>()->CreditsText), "157");
  // Three seconds at 60 frames a second are 180 frames; two more leave room for the frame on which
  // the time runs out.
  engine.RunFrames(60 * 3 + 2);
  EXPECT_FALSE(Complete().Showing()) << "the completion panel closes after 3 seconds";
}

// Index 1 is the second elite pack: 12 powerups under the second elite product.
TEST_F(StoreTest, ElitePackGrantsItsPowerupsInPagesOfFive) {
  Open("elite");
  const int before = Elites();
  BuyElitePowerupsController& panel = *inv->BuyElitePowerupsController.Get();
  Buy(panel, 1);
  EXPECT_EQ(store->controller.started, (std::vector<std::string>{kElite2}));
  EXPECT_EQ(TextOf(Confirm().AmountText[2]), "12");
  store->Complete(kElite2);
  engine.RunFrames(1);
  EXPECT_EQ(Elites(), before + 12);
  EXPECT_EQ(Saved().Stats.CountOwnedPowerups(ePowerupType::Elite), before + 12);
  // The standard powerups in memory and in the save must agree as well, so the elite grant has not
  // left the two apart.
  EXPECT_EQ(Basics(), Saved().Stats.CountOwnedPowerups(ePowerupType::Basic));
  ASSERT_TRUE(Complete().Showing());
  EXPECT_EQ(Complete().PageStart(), 0);
  // How the 12 powerups divide into kinds is left open, so the first page is only held to its
  // limits, from one to five.
  EXPECT_GE(Complete().PageCount(), 1);
  EXPECT_LE(Complete().PageCount(), 5);
  // The tiles show the new counts.
  const int tile = static_cast<int>(ePowerup::InstantBingo) - 1;
  // A tile's index is the powerup's enum value less one. The text is compared with the owned
  // count, which shows that the grant refreshed the screen behind the dialog.
  EXPECT_EQ(TextOf(inv->PowerupCounts[tile]),
            std::to_string(Stats().GetOwnedPowerupCount(ePowerup::InstantBingo)));
}

// All the cases run in one visit and buy the same pack, so a failure also has to clear its
// attempt: otherwise the next purchase could not start.
TEST_F(StoreTest, EveryStoreFailureIsToldInWordsAndGrantsNothing) {
  struct Case {
    Reason reason;
    const char* words;  // part of what the player reads
  };
  const Case cases[] = {
      {Reason::PurchasingUnavailable, "switched off"},
      {Reason::ExistingPurchasePending, "still going through"},
      {Reason::ProductUnavailable, "not on sale"},
      {Reason::SignatureInvalid, "could not be checked"},
      {Reason::UserCancelled, "cancelled"},
      {Reason::PaymentDeclined, "declined"},
      {Reason::Unknown, "went wrong"},
  };
  Open("credits");
  BuyCreditsController& panel = *inv->BuyCreditsController.Get();
  for (const Case& c : cases) {
    const int credits = Stats().Credits;
    Buy(panel, 0);
    store->Fail(kCoins1, c.reason);
    engine.RunFrames(1);
    ASSERT_TRUE(Fail().Showing()) << c.words;
    // Only a telling part of the message is looked for, which leaves the rest of the wording free
    // to change.
    EXPECT_NE(TextOf(Fail().MessageText).find(c.words), std::string::npos)
        << TextOf(Fail().MessageText);
    EXPECT_EQ(Stats().Credits, credits);
    EXPECT_TRUE(panel.Showing()) << "the store stays open for another try";
    // The note is closed before the next case, as it would otherwise lie over the panel and still
    // count as showing.
    Press(Fail().transform(), "CloseButton");
    EXPECT_FALSE(Fail().Showing());
  }
}

// The store refuses to start, so there is nobody to ask: the confirmation leads directly to the
// failure note, and no purchase is begun.
TEST_F(StoreTest, AStoreThatNeverStartedIsToldAtOnce) {
  Open("elite", false);
  store->AnswerInitialisationFailed(engine::StoreSdk::InitializationFailureReason::AppNotKnown);
  const int before = Elites();
  Buy(*inv->BuyElitePowerupsController.Get(), 0);
  EXPECT_TRUE(store->controller.started.empty());
  ASSERT_TRUE(Fail().Showing());
  EXPECT_NE(TextOf(Fail().MessageText).find("does not know this game"), std::string::npos);
  EXPECT_EQ(Elites(), before);
}

// The store itself works but lacks one product. The gap has to be noticed before a purchase is
// started, as no answer would follow.
TEST_F(StoreTest, APackTheStoreDoesNotSellIsToldAtOnce) {
  Open("credits", false);
  store->AnswerInitialised();
  store->controller.products.erase(store->controller.products.begin() + 4);  // coins5
  Buy(*inv->BuyCreditsController.Get(), 4);
  EXPECT_TRUE(store->controller.started.empty());
  ASSERT_TRUE(Fail().Showing());
  EXPECT_NE(TextOf(Fail().MessageText).find("not on sale"), std::string::npos);
}

// Two different products are under way at once, and their answers come back in the opposite order.
// Each has to be matched to its own purchase.
TEST_F(StoreTest, ASecondPurchaseWhileOneIsOutstandingLosesNeitherAnswer) {
  Stats().Credits = 0;
  Open("credits");
  BuyCreditsController& panel = *inv->BuyCreditsController.Get();
  Buy(panel, 0);
  Buy(panel, 1);
  EXPECT_EQ(store->controller.started, (std::vector<std::string>{kCoins1, kCoins2}));
  // The store refuses the second while the first is going through...
  store->Fail(kCoins2, Reason::ExistingPurchasePending);
  engine.RunFrames(1);
  ASSERT_TRUE(Fail().Showing());
  EXPECT_EQ(Stats().Credits, 0);
  // ...and the first still arrives and is granted.
  store->Complete(kCoins1);
  engine.RunFrames(1);
  // Only the first pack's 30 credits arrive; the refused second pack, worth 90, adds nothing.
  EXPECT_EQ(Stats().Credits, 30);
  EXPECT_EQ(Saved().Stats.Credits, 30);
}

// The same product is bought twice, so the product's name alone cannot tell the attempts apart.
// The first failure must be finished with before the second try, or its note would turn up over a
// success.
TEST_F(StoreTest, AFailureThenACompletionEachReachTheirOwnAttempt) {
  Stats().Credits = 0;
  Open("credits");
  BuyCreditsController& panel = *inv->BuyCreditsController.Get();
  Buy(panel, 0);
  store->Fail(kCoins1, Reason::UserCancelled);
  engine.RunFrames(1);
  Press(Fail().transform(), "CloseButton");
  Buy(panel, 0);
  store->Complete(kCoins1);
  engine.RunFrames(1);
  EXPECT_EQ(Stats().Credits, 30);
  EXPECT_FALSE(Fail().Showing());
}

TEST_F(StoreTest, APackCompletedAfterTheScreenWentIsStillGrantedAndSaved) {
  Open("credits");
  Buy(*inv->BuyCreditsController.Get(), 0);
  // Leaving the inventory destroys its panels, so the inv pointer must not be used from here on.
  Load("Achievements");
  const int credits = Stats().Credits;
  // No screen is listening: nothing may call into the gone panel, and the pack is not lost.
  EXPECT_EQ(store->Complete(kCoins1), engine::StoreSdk::ProcessingResult::Complete);
  engine.RunFrames(1);
  EXPECT_EQ(Stats().Credits, credits + 30);
  EXPECT_EQ(Saved().Stats.Credits, credits + 30);
}

// The boundary of the coin check: a price equal to the balance is accepted, and 300 - 300 leaves
// 0.
TEST_F(StoreTest, StandardPackCostingExactlyTheCoinsLeavesNone) {
  Stats().Coins = 300;
  Open("standard");
  const int before = Basics();
  BuyStandardPowerupsController& panel = *inv->BuyStandardPowerupsController.Get();
  engine::Transform* pack = FindDeep(panel.transform(), "Pack1");
  Press(*pack, "BuyButton");
  EXPECT_EQ(TextOf(Confirm().CostText), "Buy for 300 coins?");
  EXPECT_EQ(TextOf(Confirm().AmountText[1]), "3");
  EXPECT_TRUE(Shown(Confirm().Panels[1]));
  Press(Confirm().transform(), "ConfirmButton");
  engine.RunFrames(1);
  EXPECT_EQ(Stats().Coins, 0);
  EXPECT_EQ(Basics(), before + 3);
  EXPECT_FALSE(panel.Showing());
  EXPECT_TRUE(Complete().Showing());
  // One reading of the save serves both checks, so the charge and the powerups are shown to be in
  // the file together.
  const GameData saved = Saved();
  EXPECT_EQ(saved.Stats.Coins, 0);
  EXPECT_EQ(saved.Stats.CountOwnedPowerups(ePowerupType::Basic), before + 3);
  EXPECT_TRUE(store->controller.started.empty()) << "coins never go through the app store";
}

// The last pack costs 1500 coins, one more than the player has. The refusal must come before
// either the coins or the powerups are touched.
TEST_F(StoreTest, StandardPackWithTooFewCoinsChargesNothing) {
  Stats().Coins = 1499;
  Open("standard");
  const int before = Basics();
  BuyStandardPowerupsController& panel = *inv->BuyStandardPowerupsController.Get();
  Buy(panel, 5);
  EXPECT_EQ(Stats().Coins, 1499);
  EXPECT_EQ(Basics(), before);
  ASSERT_TRUE(Fail().Showing());
  EXPECT_NE(TextOf(Fail().MessageText).find("1500 coins"), std::string::npos);
  EXPECT_TRUE(panel.Showing());
}

// The panel takes the first Escape for itself, so the inventory remains. Once no dialog is open,
// the same key leads to the main menu.
TEST_F(StoreTest, EscapeWithAStoreOpenStaysInTheInventory) {
  Open("standard");
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Inventory");
  inv->BuyStandardPowerupsController.Get()->CloseButtonPressed();
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "MainMenu");
}

// Esc backs out one layer at a time: the confirmation, then the panel under it, then the
// inventory itself.
struct EscapeCase {
  // The panel to open, also used as the name of the test case.
  const char* entry;
  // True puts the confirmation on top of the panel first, which calls for one Escape more.
  bool confirm;
};

// Keeps the store helpers and adds the case as a parameter, so one test body runs for all three
// panels.
class StoreEscapeTest : public StoreTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(StoreEscapeTest, EscapeClosesTheTopmostDialogOnly) {
  const EscapeCase c = GetParam();
  Open(c.entry);
  const std::string entry = c.entry;
  // The three controllers are different types, and the conditional operator needs a common one.
  // The casts to Behaviour supply it, and the last pointer converts by itself.
  engine::Behaviour* panel =
      entry == "credits" ? static_cast<engine::Behaviour*>(inv->BuyCreditsController.Get())
      : entry == "elite" ? static_cast<engine::Behaviour*>(inv->BuyElitePowerupsController.Get())
                         : inv->BuyStandardPowerupsController.Get();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->gameObject().activeSelf());
  const int coins = Stats().Coins, credits = Stats().Credits;
  // With the confirmation open, the first Escape may close only that, and the panel under it must
  // still be active afterwards.
  if (c.confirm) {
    engine::Transform* pack = FindDeep(panel->transform(), "Pack2");
    ASSERT_NE(pack, nullptr);
    Press(*pack, "BuyButton");
    ASSERT_TRUE(Confirm().Showing());
    script->Key(engine.frameCount() + 1, engine::Key::Escape);
    engine.RunFrames(3);
    EXPECT_FALSE(Confirm().Showing());
    EXPECT_TRUE(panel->gameObject().activeSelf());
  }
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(panel->gameObject().activeSelf());
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Inventory");
  EXPECT_TRUE(store->controller.started.empty()) << "backing out started a purchase";
  EXPECT_EQ(Stats().Coins, coins);
  EXPECT_EQ(Stats().Credits, credits);
  // With both layers gone the last Escape leaves the inventory, so a case takes three presses with
  // the confirmation and two without.
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Panels, StoreEscapeTest,
                         ::testing::Values(EscapeCase{"credits", true}, EscapeCase{"elite", false},
                                           EscapeCase{"standard", true}),
                         [](const ::testing::TestParamInfo<EscapeCase>& p) {
                           // The suffix names the case in the test's output. It has to be unique
                           // within the suite and made of plain letters, digits or underscores.
                           return std::string(p.param.entry);
                         });

TEST_F(StoreTest, EscapeClosesThePowerupInfoAndTheFailureNote) {
  Open("");
  inv->ShowPowerupInfo(0);
  PowerupInfoController* info = inv->PowerupInfoController.Get();
  ASSERT_TRUE(info->Showing());
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(info->Showing());
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Inventory");

  // ShowDialog opens a panel in the inventory that is already loaded, so no second Open is needed
  // and inv stays valid.
  inv->ShowDialog("standard");
  // Without coins the cheapest pack, at 300, is refused, which is a quick way to bring up the
  // failure note.
  Stats().Coins = 0;
  Buy(*inv->BuyStandardPowerupsController.Get(), 0);
  ASSERT_TRUE(Fail().Showing()) << "too few coins";
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(Fail().Showing());
  EXPECT_TRUE(inv->BuyStandardPowerupsController.Get()->Showing());
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Inventory");
}

// Hands the completion panel a ready list, so the paging is tested without a purchase. Nine
// rewards fill one page of five and leave four for the second.
TEST_F(StoreTest, NineRewardsShowAsAPageOfFiveThenFour) {
  Open("");
  std::vector<PowerupsManager::PowerupReward> rewards;
  // Each amount equals the powerup's own enum value, so the number in a slot tells which reward
  // landed there.
  for (int p = 1; p <= 9; ++p) rewards.push_back({static_cast<ePowerup>(p), p});
  Complete().Init(rewards);
  engine.RunFrames(1);
  EXPECT_EQ(Complete().PageStart(), 0);
  EXPECT_EQ(Complete().PageCount(), 5);
  // The layout for n rewards is at index n - 1: five use ElitesPanels[4], and the four on the
  // second page use ElitesPanels[3].
  EXPECT_TRUE(Shown(Complete().ElitesPanels[4]));
  // Slot 2 on the first page holds the third reward, whose powerup value and amount are both 3.
  EXPECT_EQ(TextOf(Complete().EliteLayouts[4].Slots[2].Amount), "3");
  EXPECT_EQ(TextOf(Complete().EliteLayouts[4].Slots[2].Text), "Treasure Chests");
  engine.RunFrames(60 * 3);
  EXPECT_EQ(Complete().PageStart(), 5);
  EXPECT_EQ(Complete().PageCount(), 4);
  EXPECT_TRUE(Shown(Complete().ElitesPanels[3]));
  EXPECT_FALSE(Shown(Complete().ElitesPanels[4]));
  // The second page starts at reward 5, so its slot 3 is reward 8, the last one, with amount 9.
  EXPECT_EQ(TextOf(Complete().EliteLayouts[3].Slots[3].Amount), "9");
  EXPECT_TRUE(Complete().Showing());
  // After the last page the panel closes by itself instead of going round to the first.
  engine.RunFrames(60 * 3 + 1);
  EXPECT_FALSE(Complete().Showing());
}

TEST_F(StoreTest, PowerupTilesShowOwnedCountsAndComingSoon) {
  // Clearing the owned powerups first makes the 12 below exact and leaves SingleDaub without an
  // entry.
  Stats().ResetPowerups();
  Stats().IncreaseOwnedPowerup(ePowerup::TimeWarp, 12);
  Open("");
  // The enum's first powerup is 1 and the tiles start at 0, hence the one taken off.
  const auto tile = [](ePowerup p) { return static_cast<size_t>(p) - 1; };
  EXPECT_EQ(TextOf(inv->PowerupCounts[tile(ePowerup::TimeWarp)]), "12");
  EXPECT_EQ(TextOf(inv->PowerupCounts[tile(ePowerup::SingleDaub)]), "0") << "no entry shows 0";
  EXPECT_TRUE(Shown(inv->ComingSoon[tile(ePowerup::BlackHole)]));
  EXPECT_FALSE(Shown(inv->ComingSoon[tile(ePowerup::TimeWarp)]));
  // ShowPowerupInfo takes the tile's index and not the enum value, so the name checked below also
  // guards that conversion.
  inv->ShowPowerupInfo(static_cast<int>(tile(ePowerup::TimeWarp)));
  auto* info = inv->PowerupInfoController.Get();
  EXPECT_TRUE(info->Showing());
  EXPECT_EQ(TextOf(info->PowerupNameText), "Time Warp");
}

}  // namespace

namespace {

// The packs the store panels offer, by slot 0..5.
TEST(InventoryPackTables, AmountsAndCosts) {
  // The expected numbers are written out again here, so a change to the game's tables has to be
  // made on purpose in both places.
  const std::array<int32_t, 6> credits = {30, 90, 150, 660, 1700, 3500};
  const std::array<int32_t, 6> elites = {5, 12, 20, 40, 90, 200};
  const std::array<int32_t, 6> standards = {3, 6, 9, 15, 25, 30};
  const std::array<int32_t, 6> standardCosts = {300, 500, 700, 900, 1200, 1500};
  EXPECT_EQ(InventoryController::CreditPurchaseAmounts, credits);
  EXPECT_EQ(InventoryController::ElitePurchaseAmounts, elites);
  EXPECT_EQ(InventoryController::StandardPurchaseAmounts, standards);
  EXPECT_EQ(InventoryController::StandardPurchaseCosts, standardCosts);
  // The store catalogue grants what the panels announce: credit packs 0..5, elite packs 6..11.
  for (size_t i = 0; i < 6; ++i) {
    // The panel announces an amount and the catalogue grants one, from separate tables. Credit
    // slot 2 must say 150 in both, or the player would get something other than what was shown.
    EXPECT_EQ(Purchasing::Products[i].Reward, InventoryController::CreditPurchaseAmounts[i]) << i;
    // Elite packs follow the six credit packs, so elite slot 1 is product 7 and must grant 12.
    EXPECT_EQ(Purchasing::Products[6 + i].Reward, InventoryController::ElitePurchaseAmounts[i])
        << i;
  }
}

}  // namespace

// The header bar: its figures, the running-low markers, the free-credit timer at its edges and
// collecting the free credits.
#include "screens/HubFixture.h"

#include "engine/UI.h"
#include "screens/BuyCreditsController.h"

using namespace tb;
using tbtest::HubTest;

namespace {

// The tests write the record and the fixture's clock directly, load a scene that carries the
// header, run frames and read back the texts, bars and buttons it drew.
class HeaderTest : public HubTest {
 protected:
  // Call this only after a Load: it returns a reference to the component found in the loaded
  // scene, and the failed expectation alone would not stop a null from being dereferenced.
  FEUICommon& Header() {
    auto* h = FindComponent<FEUICommon>();
    EXPECT_NE(h, nullptr);
    return *h;
  }
  // The reset comes first because the increases add to what is owned; without it, counts from an
  // earlier case would pile up. One powerup of each class stands for the whole class total.
  void SetPowerups(int basic, int elite) {
    Stats().ResetPowerups();
    Stats().IncreaseOwnedPowerup(ePowerup::SingleDaub, basic);
    Stats().IncreaseOwnedPowerup(ePowerup::InstantBingo, elite);
  }
};

TEST_F(HeaderTest, ShowsTheRecordsFiguresWithBigNumbers) {
  // The figures are set before Load so that the header's first drawing picks them up; a later
  // change to the currencies would need the Dirty flag.
  Stats().Credits = 2000000000;
  Stats().Coins = 1234567890;
  SetPowerups(99999, 88888);
  Stats().Level = 2;
  Stats().XP = 150;
  Load("Inventory");
  FEUICommon& h = Header();
  EXPECT_EQ(TextOf(h.CreditsText), "2000000000");
  EXPECT_EQ(TextOf(h.CoinsText), "1234567890");
  EXPECT_EQ(TextOf(h.BasicPowerupsText), "99999");
  EXPECT_EQ(TextOf(h.ElitePowerupsText), "88888");
  EXPECT_EQ(TextOf(h.LevelText), "2");
  EXPECT_EQ(TextOf(h.XPText), "150/200");  // level 2 needs 200
  EXPECT_EQ(FEUICommon::CurrentScreen, "inventory");
  // The experience bar is drawn at 150/200 of its full width.
  const float full = 220.0f;
  // 220 * 150 / 200 gives 165, with one unit of tolerance for rounding.
  EXPECT_NEAR(h.XPBar.Get()->size().x, std::trunc(full * 150 / 200), 1.0f);
}

// The limit is strict: 10 is not low and 9 is. Lowering one figure at a time shows that each
// marker follows its own count.
TEST_F(HeaderTest, RunningLowMarkersShowBelowTen) {
  struct Case {
    int credits, basic, elite;
    bool lowCredits, lowBasic, lowElite;
  };
  Load("Inventory");
  for (const Case c : {Case{10, 10, 10, false, false, false}, Case{9, 10, 10, true, false, false},
                       Case{10, 9, 10, false, true, false}, Case{10, 10, 9, false, false, true},
                       Case{0, 0, 0, true, true, true}}) {
    Stats().Credits = c.credits;
    SetPowerups(c.basic, c.elite);
    // Writing to the record does not raise the flag, so without this line the header would keep
    // the previous case's markers.
    FEUICommon::Dirty = true;
    engine.RunFrames(1);
    FEUICommon& h = Header();
    EXPECT_EQ(Shown(h.RunningLowCredits), c.lowCredits) << c.credits;
    EXPECT_EQ(Shown(h.RunningLowStandard), c.lowBasic) << c.basic;
    EXPECT_EQ(Shown(h.RunningLowElite), c.lowElite) << c.elite;
    EXPECT_FALSE(FEUICommon::Dirty) << "drawing the currencies clears the flag";
  }
}

TEST_F(HeaderTest, CurrenciesRedrawOnlyWhenDirty) {
  Stats().Coins = 5;
  Load("Inventory");
  Stats().Coins = 700;
  // Several frames pass without the flag, so the old 5 staying on screen is not just a redraw that
  // is late.
  engine.RunFrames(3);
  EXPECT_EQ(TextOf(Header().CoinsText), "5");
  FEUICommon::Dirty = true;
  engine.RunFrames(1);
  EXPECT_EQ(TextOf(Header().CoinsText), "700");
}

// The wait is 10800 seconds, three hours. At 5400 seconds the bar is half of 246, so 123; at forty
// times the wait, the text stays at zero and the bar at full width.
TEST_F(HeaderTest, TimerAtItsEdges) {
  struct Case {
    double secondsAgo;
    const char* text;
    bool collect;
    float fill;  // of the bar's full width
  };
  Load("Inventory");
  const float full = 246.0f;  // the bar's width in the header's layout
  for (const Case c :
       {Case{0, "03:00:00", false, 0.0f}, Case{1, "02:59:59", false, 1.0f / 10800},
        Case{5400, "01:30:00", false, 0.5f}, Case{10799, "00:00:01", false, 10799.0f / 10800},
        Case{10800, "00:00:00", true, 1.0f}, Case{10800 * 40, "00:00:00", true, 1.0f}}) {
    Data().LastFreeCreditsTime = now.AddSeconds(-c.secondsAgo);
    // Hides the button left showing by Load or the previous case, so a visible one was shown by
    // the frame that follows.
    if (auto* b = Header().CollectCreditsButton.Get()) b->SetActive(false);
    engine.RunFrames(1);
    FEUICommon& h = Header();
    EXPECT_EQ(TextOf(h.CreditTimerText), c.text) << c.secondsAgo;
    EXPECT_EQ(Shown(h.CollectCreditsButton), c.collect) << c.secondsAgo;
    EXPECT_NEAR(h.CreditTimerBar.Get()->size().x, std::trunc(full * c.fill), 1.0f) << c.secondsAgo;
  }
}

TEST_F(HeaderTest, AClockSetBackRestartsTheWaitInsteadOfHoldingIt) {
  // Collected "an hour from now": the clock was set back after collecting.
  Data().LastFreeCreditsTime = now.AddSeconds(3600);
  Load("Inventory");
  // Counting from the future stamp would give 04:00:00. A minute later the text must have dropped
  // by a minute, although the original stamp would still lie ahead of the clock.
  EXPECT_EQ(TextOf(Header().CreditTimerText), "03:00:00");
  EXPECT_FALSE(Shown(Header().CollectCreditsButton));
  now = now.AddSeconds(60);
  engine.RunFrames(1);
  EXPECT_EQ(TextOf(Header().CreditTimerText), "02:59:00");
}

TEST_F(HeaderTest, CollectingPaysTheBonusRestartsTheTimerAndSaves) {
  Stats().Level = 5;  // levels 5 to 9 collect 8 credits
  Stats().Credits = 40;
  Stats().TotalCredits = 1000;
  Load("Inventory");
  FEUICommon& h = Header();
  EXPECT_EQ(TextOf(h.CollectionCreditsText), "8");
  ASSERT_TRUE(Shown(h.CollectCreditsButton)) << "never collected: the bonus is waiting";
  Press(h.CollectCreditsButton.Get()->transform(), "CollectCreditsButton");
  engine.RunFrames(1);
  EXPECT_EQ(Stats().Credits, 48);
  EXPECT_EQ(Stats().TotalCredits, 1008);
  // Exact equality works because the test moves the clock itself.
  EXPECT_EQ(Data().LastFreeCreditsTime, now);
  EXPECT_FALSE(Shown(h.CollectCreditsButton));
  EXPECT_EQ(TextOf(h.CreditsText), "48");
  EXPECT_EQ(TextOf(h.CreditTimerText), "03:00:00");
  const GameData saved = Saved();
  EXPECT_EQ(saved.Stats.Credits, 48);
  EXPECT_EQ(saved.LastFreeCreditsTime, now);
  // A second press pays nothing until three hours have passed.
  h.CollectCreditsPressed();
  // The handler was called directly, past the hidden button, so it must check the wait itself: the
  // credits stay at 48 instead of reaching 56.
  EXPECT_EQ(Stats().Credits, 48);
}

TEST_F(HeaderTest, CreditStoreTimerSpeaksInUnits) {
  Data().LastFreeCreditsTime = now.AddSeconds(-1);
  // Set before Load, as the inventory opens the named panel on entry.
  InventoryController::EntryDialog = "credits";
  Load("Inventory");
  auto* panel = FindComponent<BuyCreditsController>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Showing());
  EXPECT_EQ(TextOf(panel->CreditTimerText), "COLLECT FREE CREDITS IN: 02 HRS 59 MIN 59 SEC");
  EXPECT_FALSE(Shown(panel->CollectCreditsButton));
  now = now.AddSeconds(10800);
  engine.RunFrames(1);
  ASSERT_TRUE(Shown(panel->CollectCreditsButton));
  const int credits = Stats().Credits;
  panel->CollectCreditsPressed();
  // This test sets no level, and the bonus is 6 rather than the 8 paid at level 5.
  EXPECT_EQ(Stats().Credits, credits + 6);
  EXPECT_EQ(Saved().Stats.Credits, credits + 6);
  EXPECT_TRUE(FEUICommon::Dirty) << "the header shows the new credits";
}

TEST_F(HeaderTest, StoreButtonsOpenTheInventoryOnTheirPanel) {
  struct Case {
    void (FEUICommon::*press)();
    const char* dialog;
  };
  for (const Case c : {Case{&FEUICommon::CreditsButtonPressed, "credits"},
                       Case{&FEUICommon::StandardPowerupsButtonPressed, "standard"},
                       Case{&FEUICommon::ElitePowerupsButtonPressed, "elite"}}) {
    // Each press leaves for the inventory, so every case starts again from another screen, which
    // also gives PreviousScreen a known value.
    Load("Achievements");
    EXPECT_EQ(FEUICommon::CurrentScreen, "achievements");
    (Header().*c.press)();
    engine.RunFrames(2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Inventory");
    EXPECT_EQ(InventoryController::PreviousScreen, "achievements");
    EXPECT_EQ(InventoryController::EntryDialog, c.dialog);
    ASSERT_NE(InventoryController::Instance, nullptr);
    EXPECT_TRUE(InventoryController::Instance->AnyPanelShowing()) << c.dialog;
  }
}

}  // namespace

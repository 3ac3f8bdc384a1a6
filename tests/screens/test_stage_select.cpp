// Stage select and card purchase: room locks, costs and payout by level, the collection panel,
// card counts by level, the credit checks of the purchase and the round it starts; the tutorial
// pages, the credits overlay, the keyboard and the quit path back to the card purchase.
#include <gtest/gtest.h>

#include <array>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/SaveFiles.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"
#include "screens/BuyCardsController.h"
#include "screens/CreditsController.h"
#include "screens/FrontEndFixture.h"
#include "screens/InventoryController.h"
#include "screens/KeyboardNavigator.h"
#include "screens/MainMenuController.h"
#include "screens/OptionsMenuController.h"
#include "screens/StageSelectController.h"
#include "screens/TutorialController.h"

using namespace tb;
using tbtest::FrontEndTest;

namespace {

// The room table: unlock level, card cost and payout of each room in eRoom order.
constexpr std::array<int, 16> kUnlock = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 15, 17, 19, 20};
// Indexed like kUnlock, so index 8, LostTemple, costs 3 credits a card; the purchase tests build
// their sums of 15 and 14 credits around that price.
constexpr std::array<int, 16> kCost = {1, 1, 1, 2, 2, 2, 2, 2, 3, 4, 4, 5, 6, 7, 8, 9};
// The values are floats because some rooms pay halves. The largest, 6, stays below the 6.5 that
// the bar's width is divided by, so no fill reaches the full frame.
constexpr std::array<float, 16> kPayout = {1, 1.5f, 2, 2,    2, 3, 2.5f, 2.5f,
                                           3, 3,    3, 3.5f, 4, 4, 4.5f, 6};

// Shared setup and lookups for the front-end screens. The controllers keep their selection in
// static members that outlive a scene and a test, so the fixture puts them back before each test.
class ScreensTest : public FrontEndTest {
 protected:
  // The base fixture has to be ready before the save is loaded, and the option is set after
  // LoadGame so that the loaded data cannot replace it. With "tutorial" at 1 the main menu does
  // not open the tutorial over itself.
  void SetUp() override {
    FrontEndTest::SetUp();
    Rarevu::Instance().LoadGame();
    Rarevu::Instance().GameData().SetOption("tutorial", 1);
    // These three survive from one test to the next; without the reset a test would open on the
    // room or the card count its predecessor left.
    StageSelectController::_SelectedStage = 0;
    StageSelectController::_lastSelectedStage = -1;
    BuyCardsController::_CardsCount = 3;
  }
  // Hands out the live statistics by reference, so a test writes straight into the game's data.
  // Set values before Load when the screen is meant to open with them.
  GameData::GameStats& Stats() { return Rarevu::Instance().GameData().Stats; }
  // Finds a screen's controller on the main camera's object. It gives null when there is no camera
  // or another screen is up, and the pointer is stale once that scene is replaced, so ask again
  // after a Load.
  template <typename T>
  T* Screen() const {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->gameObject().GetComponent<T>() : nullptr;
  }
  // The path may go down several levels, as in "StageLock/UnlockText". A missing object gives
  // null, which TextOf accepts but a direct call on the result does not.
  static engine::GameObject* Child(engine::GameObject& o, const char* path) {
    engine::Transform* t = o.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  static std::string TextOf(engine::GameObject* o) {
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
};

// Level 1 opens one room and level 20 opens all sixteen. Levels 4 and 10 fall exactly on an unlock
// level, which checks that a room opens on reaching its level and not one later.
TEST_F(ScreensTest, RoomButtonsShowLockCostAndPayoutForTheLevel) {
  for (int level : {1, 4, 10, 20}) {
    SCOPED_TRACE(level);
    Stats().Level = level;
    Load("StageSelect");
    auto* select = Screen<StageSelectController>();
    ASSERT_NE(select, nullptr);
    ASSERT_EQ(select->StageButtons.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
      engine::GameObject& b = *select->StageButtons[i].Get();
      // Equality counts as unlocked: at level 10, index 8 gives 10 < 10, so the room is open,
      // while index 9 gives 10 < 11 and stays locked.
      const bool locked = level < kUnlock[i];
      EXPECT_EQ(Child(b, "StageLock")->activeSelf(), locked) << i;
      EXPECT_EQ(Child(b, "StageUnlock")->activeSelf(), !locked) << i;
      EXPECT_EQ(b.GetComponent<engine::Button>()->interactable(), !locked) << i;
      EXPECT_EQ(TextOf(Child(b, "CardCostText")), "CARD COST " + std::to_string(kCost[i]));
      EXPECT_EQ(TextOf(Child(b, "StageLock/UnlockText")),
                "LEVEL " + std::to_string(kUnlock[i]) + " UNLOCKS");
      // The payout bar fills payout / 6.5 of its frame.
      auto* fill = Child(b, "PayoutFillBG")->GetComponent<engine::RectTransform>();
      // The width is cut down to a whole number: payout 1.5 gives 340 * 1.5 / 6.5 = 78.46, so 78.
      // The exact comparison therefore works on floats.
      EXPECT_EQ(fill->size().x, std::trunc(340 * kPayout[i] / 6.5f)) << i;
    }
  }
}

// Back from the card purchase (or a round) to the room last in view: the room's stage stands
// behind the strip again, as on the first visit.
TEST_F(ScreensTest, EveryVisitShowsTheRoomsStage) {
  // Two different screens are visited in between, and each is tried twice, so that the second pass
  // opens the strip with the statics left by the first.
  for (const char* between : {"BuyCards", "MainMenu"}) {
    SCOPED_TRACE(between);
    for (int visit = 0; visit < 2; ++visit) {
      SCOPED_TRACE(visit);
      Load("StageSelect");
      auto* select = Screen<StageSelectController>();
      ASSERT_NE(select, nullptr);
      // The stage must exist before it is asked whether it shows, since CurrentStage can be null.
      ASSERT_NE(select->CurrentStage(), nullptr);
      EXPECT_TRUE(select->CurrentStage()->activeInHierarchy());
      Load(between);
    }
  }
}

// StartStagePressed is called directly, past the button's interactable flag, so this checks the
// lock test inside the controller as well as the way onward.
TEST_F(ScreensTest, LockedRoomCannotBeStartedAnUnlockedOneOpensTheCardPurchase) {
  Stats().Level = 2;
  Load("StageSelect");
  auto* select = Screen<StageSelectController>();
  select->StartStagePressed(2);  // opens at level 3
  // A scene change takes effect while frames run, so the active scene is read only after a couple
  // of them; a refused press has to leave it unchanged for just as long.
  engine.RunFrames(2);
  EXPECT_EQ(Active(), "StageSelect");
  // Index 1 opens at level 2, exactly the level set above.
  select->StartStagePressed(1);
  engine.RunFrames(2);
  EXPECT_EQ(Active(), "BuyCards");
  // The press also records the chosen room in the root, which is where the later screens take it
  // from.
  EXPECT_EQ(Rarevu::Instance().CurrentRoom, eRoom::AvalanceClub);
}

// Follows the selection through a scroll, out to the card purchase and back. The selected index
// lives in a static, so a newly built strip can open where the old one stood.
TEST_F(ScreensTest, ArrowsScrollTheStripAndTheScreenReopensOnTheLastRoom) {
  Stats().Level = 20;
  Load("StageSelect");
  auto* select = Screen<StageSelectController>();
  engine::GameObject* first = select->CurrentStage();
  ASSERT_NE(first, nullptr) << "room 0's built-in stage";
  // Room 0 is the left end of the strip, so there is nothing to scroll back to and the arrow is
  // hidden.
  EXPECT_FALSE(select->LeftButton.Get()->activeSelf());
  select->NextStagePressed();
  select->NextStagePressed();  // a scroll is running: ignored
  // Thirty frames are enough for the scroll to finish; the position is compared with its resting
  // value, which a strip still in motion would miss.
  engine.RunFrames(30);
  EXPECT_EQ(select->Strip().Selected, 1);
  EXPECT_EQ(StageSelectController::_SelectedStage, 1);
  // The panel moves left by 1000 units for a room, so room 1 rests at -1000.
  EXPECT_FLOAT_EQ(select->StagesPanel.Get()->transform().localPosition().x, -1000.0f);
  EXPECT_TRUE(select->LeftButton.Get()->activeSelf());
  EXPECT_NE(select->CurrentStage(), nullptr);
  select->StartStagePressed(1);
  engine.RunFrames(2);
  Load("StageSelect");
  // The old controller went with its scene, so the pointer is fetched again before use.
  select = Screen<StageSelectController>();
  EXPECT_EQ(select->Strip().Selected, 1);
  EXPECT_FLOAT_EQ(select->StagesPanel.Get()->transform().localPosition().x, -1000.0f);
  EXPECT_NE(select->CurrentStage(), nullptr) << "the preview is built again";
}

// The press lands on a room button, so the same gesture could count as a click or as a swipe. It
// must be a swipe: the strip moves on and the screen stays.
TEST_F(ScreensTest, ASwipeEndingOnARoomButtonScrollsInsteadOfStartingTheRoom) {
  Stats().Level = 20;
  Load("StageSelect");
  auto* select = Screen<StageSelectController>();
  // The drag starts from the button's real position on the screen, so the test does not depend on
  // where the layout puts it.
  const engine::Vec2 centre =
      select->StageButtons[0].Get()->GetComponent<engine::RectTransform>()->screenPosition();
  // Scripted input is booked for a coming frame, hence the count plus one. Moving 60 to the left
  // brings in the room on the right, index 1.
  input->Drag(engine.frameCount() + 1, centre, centre - engine::Vec2(60, 0), 3);
  engine.RunFrames(40);
  EXPECT_EQ(Active(), "StageSelect");
  EXPECT_EQ(select->Strip().Selected, 1);
}

TEST_F(ScreensTest, CollectionPanelCountsTheRoomsItems) {
  // One row for a number of owned items: the caption expected, and whether the tick replaces the
  // count.
  struct Case {
    int owned;
    const char* caption;
    bool tick;
  };
  // None, some and all ten: the caption and the tick must change only when the set is full.
  for (const Case& c : {Case{0, "COLLECTION ITEMS", false}, Case{3, "COLLECTION ITEMS", false},
                        Case{10, "COLLECTION COMPLETE", true}}) {
    SCOPED_TRACE(c.owned);
    // Starting from fresh statistics keeps the items of one case out of the next; otherwise the
    // third would add to the three already owned.
    Stats() = GameData::GameStats();
    for (int k = 0; k < c.owned; ++k) {
      // SetUp selects room 0, and the loop fills items from 0 upwards, so ten of them complete
      // that room's set.
      Stats().IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(k), 1);
    }
    // An item of another room does not count here.
    Stats().IncreaseOwnedCollectionItem(static_cast<eCollectionItem>(15), 1);
    Load("StageSelect");
    auto* select = Screen<StageSelectController>();
    EXPECT_EQ(select->CollectionItemText.Get()->text, c.caption);
    EXPECT_EQ(select->CollectionItemCountText.Get()->text, std::to_string(c.owned));
    // Once the set is complete the number's object is hidden in favour of the tick, though its
    // text is still kept at "10".
    EXPECT_EQ(select->CollectionItemCountText.Get()->gameObject().activeSelf(), !c.tick);
    EXPECT_EQ(select->CollectionItemTick.Get()->activeSelf(), c.tick);
    // The bar is 200 high when full, so 3 of 10 items give 60.
    EXPECT_EQ(select->CollectionItemCountBar.Get()->size().y, 200.0f * c.owned / 10);
  }
}

// Escape goes back one screen at a time: stage select leads to the main menu, and the card
// purchase leads to stage select, not straight to the menu.
TEST_F(ScreensTest, BackAndEscapeLeadBack) {
  Load("StageSelect");
  input->Key(engine.frameCount() + 1, engine::Key::Escape);
  // The key is booked for the next frame, and the frames after it let the scene change go through.
  engine.RunFrames(3);
  EXPECT_EQ(Active(), "MainMenu");
  Load("BuyCards");
  input->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_EQ(Active(), "StageSelect");
}

// ---- Card purchase

TEST_F(ScreensTest, CardCountsFollowTheLevel) {
  // A player level and the largest number of cards it allows.
  struct Case {
    int level;
    int most;
  };
  // The levels that unlock the 4th to 10th card.
  const std::array<int, 7> unlocks = {4, 7, 11, 13, 17, 23, 29};
  // The cases sit on both sides of a step. Level 16 has passed 4, 7, 11 and 13, so 3 + 4 = 7
  // cards; level 17 adds the eighth. Level 30 shows that nothing comes after the tenth.
  for (const Case& c :
       {Case{1, 3}, Case{3, 3}, Case{4, 4}, Case{16, 7}, Case{17, 8}, Case{29, 10}, Case{30, 10}}) {
    SCOPED_TRACE(c.level);
    Stats().Level = c.level;
    // Ten cards in the dearest room cost 10 * 9 = 90, so credits do not get in the way here.
    Stats().Credits = 1000;
    // The count is static and would carry over from the case before, so it goes back to the
    // minimum before the screen opens.
    BuyCardsController::_CardsCount = 3;
    Load("BuyCards");
    auto* buy = Screen<BuyCardsController>();
    ASSERT_NE(buy, nullptr);
    // Seven presses lead from 3 to 10, so twelve overshoot in each case and show that the count
    // stops at the level's limit.
    for (int i = 0; i < 12; ++i) buy->UpButtonPressed();
    EXPECT_EQ(BuyCardsController::_CardsCount, c.most);
    EXPECT_EQ(buy->CardCountText.Get()->text, std::to_string(c.most));
    for (size_t i = 0; i < 7; ++i) {
      // Three cards are there from the start, so slot i stands for card i + 4. With a limit of 7,
      // slots 0 to 3 show cards and slots 4 to 6 show locks.
      EXPECT_EQ(buy->CardsLocks[i].Get()->activeSelf(), static_cast<int>(i) + 3 >= c.most) << i;
      EXPECT_EQ(buy->Cards[i].Get()->activeSelf(), static_cast<int>(i) + 3 < c.most) << i;
      EXPECT_EQ(buy->CardsText[i].Get()->text, std::to_string(unlocks[i]));
    }
    // Again more presses than steps, which shows that the count does not fall below three.
    for (int i = 0; i < 12; ++i) buy->DownButtonPressed();
    EXPECT_EQ(BuyCardsController::_CardsCount, 3);
  }
}

// The credits match the price exactly, so this also proves that a purchase may bring the balance
// to zero. Room, card count and credits are set before Load, as the screen shows them on opening.
TEST_F(ScreensTest, PurchasePaysTheCardsAndStartsTheRound) {
  Stats().Level = 10;
  Rarevu::Instance().CurrentRoom = eRoom::LostTemple;  // 3 credits a card
  BuyCardsController::_CardsCount = 5;
  Stats().Credits = 15;  // exactly 5 x 3
  // The lifetime count is compared with its value before the purchase, so the test does not depend
  // on what the loaded game started with.
  const int cards = Stats().TotalCards;
  Load("BuyCards");
  auto* buy = Screen<BuyCardsController>();
  EXPECT_EQ(buy->CardCostText.Get()->text, "card cost 3");
  EXPECT_EQ(buy->TotalCostText.Get()->text, "15");
  EXPECT_TRUE(buy->StartButton.Get()->interactable());
  EXPECT_FALSE(buy->NotEnoughCredits.Get()->activeSelf());
  buy->StartGamePressed();
  buy->StartGamePressed();  // a second press before the round loads pays nothing more
  EXPECT_EQ(Stats().Credits, 0);
  EXPECT_EQ(Stats().TotalCards, cards + 5);
  // The round's scene receives the number of bought cards through this static, which must be set
  // before that scene starts.
  EXPECT_EQ(RoundIntroState::CardCount, 5);
  // The flush comes before the file is read back, so that a save still waiting to be written is
  // not missed.
  EXPECT_TRUE(Rarevu::Instance().FlushSaves());
  EXPECT_EQ(SaveFiles(dataDir).LoadGameData().record.Stats.Credits, 0) << "saved with the purchase";
  engine.RunFrames(2);
  EXPECT_EQ(Active(), "Game");
}

// The room's badge on the card purchase names the room: its number, and a picture of its own
// (the ninth room's differs from the first's), not a bare shape.
TEST_F(ScreensTest, CardPurchaseBadgeShowsTheRoomsNumber) {
  Stats().Level = 10;
  Rarevu::Instance().CurrentRoom = eRoom::LostTemple;
  Load("BuyCards");
  auto* buy = Screen<BuyCardsController>();
  engine::Image* icon = buy->StageIcon.Get();
  ASSERT_NE(icon, nullptr);
  const engine::Text* number = nullptr;
  // The search includes inactive objects, and the number is then picked by its object's name,
  // since the badge may hold other texts.
  for (auto* t : icon->gameObject().GetComponentsInChildren<engine::Text>(true)) {
    if (t->gameObject().name() == "RoomNumber") number = t;
  }
  ASSERT_NE(number, nullptr) << "the badge carries the room's number";
  // Rooms are numbered from 1 on the screen and from 0 in the enum, so index 8 shows as 9.
  EXPECT_EQ(number->text, "9");
  ASSERT_EQ(buy->StageSprites.size(), 16u);
  EXPECT_EQ(icon->sprite(), buy->StageSprites[8]);
  // Without this the check above would also pass if one picture were used for both rooms.
  EXPECT_NE(buy->StageSprites[8], buy->StageSprites[0]);
}

// One credit short of 5 * 3 = 15. The start must be refused both by the disabled button and by the
// handler behind it.
TEST_F(ScreensTest, NotEnoughCreditsDisablesTheStartAndChangesNothing) {
  Stats().Level = 10;
  Rarevu::Instance().CurrentRoom = eRoom::LostTemple;
  BuyCardsController::_CardsCount = 5;
  Stats().Credits = 14;
  Load("BuyCards");
  auto* buy = Screen<BuyCardsController>();
  EXPECT_FALSE(buy->StartButton.Get()->interactable());
  EXPECT_TRUE(buy->NotEnoughCredits.Get()->activeSelf());
  buy->StartGamePressed();  // got through anyway
  engine.RunFrames(2);
  EXPECT_EQ(Stats().Credits, 14);
  EXPECT_EQ(Active(), "BuyCards");
  // Fewer cards are affordable again.
  buy->DownButtonPressed();
  // Four cards cost 12, which 14 credits cover, so the button has to be refreshed when the count
  // changes and not just on opening.
  EXPECT_TRUE(buy->StartButton.Get()->interactable());
  // Back to five cards, so the store is opened from the state in which the player is short of
  // credits.
  buy->UpButtonPressed();
  // The store opens on its credit packs and leads back here.
  buy->GetCreditsPressed();
  engine.RunFrames(2);
  EXPECT_EQ(Active(), "Inventory");
  // These statics tell the inventory where its way back leads and which panel to open first; they
  // are set by the press, before the scene changes.
  EXPECT_EQ(InventoryController::PreviousScreen, "buycards");
  EXPECT_EQ(InventoryController::EntryDialog, "credits");
}

TEST_F(ScreensTest, QuittingARoundGoesBackToTheCardPurchase) {
  // Three cards cost at most 27 credits, so 100 pay for them in whichever room is current.
  Stats().Credits = 100;
  Load("BuyCards");
  Screen<BuyCardsController>()->StartGamePressed();
  engine.RunFrames(2);
  ASSERT_EQ(Active(), "Game");
  GameController* gc = Screen<GameController>();
  ASSERT_NE(gc, nullptr);
  // The round opens with its intro, and the play state appears later. The loop waits up to 1200
  // frames for it before quitting.
  for (int i = 0; i < 60 * 20 && !gc->GetGamePlayState(); ++i) engine.RunFrames(1);
  // Quitting takes two steps, the request and its confirmation, and the confirmation is what
  // leaves the round.
  gc->QuitGamePressed();
  gc->ConfirmQuitGame();
  engine.RunFrames(3);
  EXPECT_EQ(Active(), "BuyCards");
  EXPECT_NE(Screen<BuyCardsController>(), nullptr);
}

// ---- Tutorial, credits, keyboard

TEST_F(ScreensTest, ShortTutorialShowsItsThreePagesThenCloses) {
  Load("MainMenu");
  // Argument 1 chooses the short version. It is loaded over the menu, which stays the active scene
  // throughout.
  TutorialController::LoadTutorial(1);
  engine.RunFrames(2);
  // The tutorial is an overlay, so its controller is searched for among the loaded objects and not
  // on the main camera.
  auto* t = engine::FindObjectOfType<TutorialController>();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->MiniPagePrefabs.size(), 3u);
  EXPECT_TRUE(t->StartButton.Get()->activeSelf());
  EXPECT_FALSE(t->OkButton.Get()->activeSelf());
  // The opening view has START and no OK; pressing START brings up the first page and swaps the
  // buttons.
  t->StartPressed();
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    engine.RunFrames(1);
    ASSERT_NE(t->Page.Get(), nullptr);
    // The loop counts pages from 1 and the objects are named from 0, so the first page is
    // "TutorialPage0".
    EXPECT_EQ(t->Page.Get()->name(), "TutorialPage" + std::to_string(page - 1));
    EXPECT_TRUE(t->OkButton.Get()->activeSelf());
    EXPECT_EQ(t->CreditsArrow.Get()->activeSelf(), page == 1);
    // OK turns to the next page, and on the third it closes the tutorial, which is why no further
    // press follows the loop.
    t->OkPressed();
  }
  engine.RunFrames(2);
  EXPECT_FALSE(Loaded("Tutorial"));
  EXPECT_EQ(Active(), "MainMenu");
}

// Choosing the tutorial in the options marks it as seen at once, so leaving it early does not
// bring the offer back at the next start.
TEST_F(ScreensTest, TheFullTutorialFromOptionsIsMarkedAndSavedEvenWhenSkipped) {
  Rarevu::Instance().GameData().SetOption("tutorial", 0);
  Load("MainMenu");
  ASSERT_TRUE(Loaded("Tutorial"));  // not 1: offered
  engine::FindObjectOfType<TutorialController>()->ExitPressed();
  engine.RunFrames(2);
  // The option goes back to 0, so the 1 found in the file below must come from the options button
  // and not from the first tutorial.
  Rarevu::Instance().GameData().SetOption("tutorial", 0);
  auto* menu = Screen<MainMenuController>();
  PressOptions();
  menu->SettingsPanel.Get()->TutorialPressed();
  // The file is checked before another frame runs, which shows that the mark is saved with the
  // press and does not wait for the tutorial to end.
  EXPECT_TRUE(Rarevu::Instance().FlushSaves());
  EXPECT_EQ(SaveFiles(dataDir).LoadGameData().record.GetOption("tutorial"), 1);
  engine.RunFrames(2);
  auto* t = engine::FindObjectOfType<TutorialController>();
  ASSERT_NE(t, nullptr);
  // Mini at 0 stands for the full version, with six pages against the short one's three.
  EXPECT_EQ(TutorialController::Mini, 0);
  EXPECT_EQ(t->Pages().size(), 6u);
  input->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(Loaded("Tutorial"));
  EXPECT_TRUE(menu->SettingsPanel.Get()->IsShowing()) << "Escape closed the tutorial only";
}

// The credits are another overlay, this time above an open options panel. One Escape must be used
// up by the top layer and not close the panel beneath it as well.
TEST_F(ScreensTest, CreditsOpenOverTheOptionsAndEscapeClosesOnlyThem) {
  Load("MainMenu");
  auto* menu = Screen<MainMenuController>();
  PressOptions();
  menu->SettingsPanel.Get()->AboutPressed();
  engine.RunFrames(2);
  ASSERT_TRUE(Loaded("Credits"));
  input->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(Loaded("Credits"));
  EXPECT_TRUE(menu->SettingsPanel.Get()->IsShowing());
}

TEST_F(ScreensTest, KeyboardReachesPlayAndTheCarouselArrow) {
  // Sends one key and runs three frames, so the focus has moved or the button has reacted before
  // the next key arrives.
  auto key = [this](engine::Key k) {
    input->Key(engine.frameCount() + 1, k);
    engine.RunFrames(3);
  };
  Load("MainMenu", 12);
  auto* menu = Screen<MainMenuController>();
  menu->OnPlayAsGuestPressed();  // the login offer (no token here) goes first
  key(engine::Key::Up);          // the focus shows, on PLAY
  key(engine::Key::Up);          // straight up to the header bar's "+"
  key(engine::Key::Down);        // down to the carousel's arrow
  key(engine::Key::Return);
  EXPECT_TRUE(menu->Modes().IsScrolling()) << "Enter pressed the right arrow";
  // The selected mode is read after the scroll has had time to settle.
  engine.RunFrames(30);
  EXPECT_EQ(menu->SelectedGameMode(), 1);

  // A newly loaded menu hides the focus again, so the first Return only makes it visible and the
  // second one presses PLAY.
  Load("MainMenu", 12);
  Screen<MainMenuController>()->OnPlayAsGuestPressed();
  key(engine::Key::Return);  // shows the focus on PLAY
  EXPECT_EQ(Active(), "MainMenu");
  key(engine::Key::Return);
  EXPECT_EQ(Active(), "StageSelect");
}

TEST_F(ScreensTest, PlaceholderScreensLeadBackToTheMenu) {
  for (const char* scene : {"Inbox", "Team"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    input->Key(engine.frameCount() + 1, engine::Key::Escape);
    engine.RunFrames(3);
    EXPECT_EQ(Active(), "MainMenu");
  }
}

}  // namespace

namespace {

TEST_F(ScreensTest, KeyboardFocusSkipsRoomsOutOfView) {
  // Level 20 opens every room, so a lock cannot be what keeps the focus away from room 2.
  Stats().Level = 20;
  Load("StageSelect");
  auto* nav = engine::FindObjectOfType<KeyboardNavigator>();
  ASSERT_NE(nav, nullptr);
  // Eight presses are more than it takes to reach the edge, so the focus has to stop at a visible
  // button and not wander off along the strip.
  for (int i = 0; i < 8; ++i) {
    input->Key(engine.frameCount() + 1, engine::Key::Right);
    engine.RunFrames(2);
  }
  engine::Button* focused = nav->Focused();
  ASSERT_NE(focused, nullptr);
  const engine::Vec2 p =
      focused->gameObject().GetComponent<engine::RectTransform>()->screenPosition();
  // The position is that of the button now in focus; beyond the screen's width the player would
  // not see what Return presses.
  EXPECT_LE(p.x, engine.ScreenSize().x);
  EXPECT_NE(&focused->gameObject(), Screen<StageSelectController>()->StageButtons[2].Get())
      << "room 2 is two widths away, out of view";
}

}  // namespace

namespace {

// One way to the options on every front-end screen: the header's OPTIONS button, which opens
// that screen's options panel (a second button of the screen's own showed twice on the menu).
TEST_F(ScreensTest, EachScreenHasOneOptionsButtonAndItOpensTheOptions) {
  for (const char* scene :
       {"MainMenu", "StageSelect", "BuyCards", "Inventory", "Achievements", "Collections"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    ASSERT_EQ(Active(), scene);
    // Closed panels may be inactive, so the search includes inactive objects; otherwise it could
    // find none and check nothing.
    for (OptionsMenuController* p : engine::FindObjectsOfType<OptionsMenuController>(true)) {
      EXPECT_FALSE(p->IsShowing());
    }
    PressOptions();
    // Counting the open panels catches both faults: no panel opening, and two opening from one
    // press.
    int showing = 0;
    for (OptionsMenuController* p : engine::FindObjectsOfType<OptionsMenuController>(true)) {
      showing += p->IsShowing() ? 1 : 0;
    }
    EXPECT_EQ(showing, 1);
  }
}

}  // namespace

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one ending
// at x = 10 and one starting there are clear of each other.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The purchase box's labels (the card cost, the total) stand clear of its buttons: "card cost 4"
// ran into the "-" button.
TEST_F(ScreensTest, CardPurchaseLabelsStandClearOfItsButtons) {
  Load("BuyCards");
  engine::GameObject* canvas = engine::GameObject::Find("BuyCardsCanvas");
  ASSERT_NE(canvas, nullptr);
  engine::GameObject* box = Child(*canvas, "Box");
  ASSERT_NE(box, nullptr);
  std::vector<engine::GameObject*> labels, buttons;
  for (engine::Transform* t : box->transform().children()) {
    engine::GameObject& o = t->gameObject();
    // Hidden children cannot collide on the screen, and those without a RectTransform have no
    // rectangle to compare.
    if (!o.activeInHierarchy() || !o.GetComponent<engine::RectTransform>()) continue;
    // The button is tested for first, so an object that has both a button and a text counts as a
    // button and not as a label.
    if (o.GetComponent<engine::Button>()) {
      buttons.push_back(&o);
    } else if (o.GetComponent<engine::Text>()) {
      labels.push_back(&o);
    }
  }
  // The minimum counts keep the loops below from passing on empty lists if the box is rearranged.
  ASSERT_GE(buttons.size(), 3u);  // -, +, START
  ASSERT_GE(labels.size(), 4u);
  for (engine::GameObject* label : labels) {
    // Both sides are measured in canvas units, so the comparison does not depend on the screen
    // size.
    const engine::Rect l = label->GetComponent<engine::RectTransform>()->GetCanvasRect();
    for (engine::GameObject* button : buttons) {
      EXPECT_FALSE(Overlap(l, button->GetComponent<engine::RectTransform>()->GetCanvasRect()))
          << label->name() << " runs into " << button->name();
    }
  }
}

}  // namespace

namespace {

// Shared edges count as inside, so a part exactly as large as its cover passes.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// A locked room's button reads: its name stays clear of the lock, and what the lock covers (the
// cost, the payout) is hidden under it rather than showing through into LOCKED.
TEST_F(ScreensTest, ALockedRoomShowsItsNameAndHidesWhatItsLockCovers) {
  // Room 1 opens at level 2, so level 1 is enough to keep it locked.
  Stats().Level = 1;
  Load("StageSelect");
  auto* select = Screen<StageSelectController>();
  ASSERT_NE(select, nullptr);
  engine::GameObject& b = *select->StageButtons[1].Get();
  engine::GameObject* lock = Child(b, "StageLock");
  ASSERT_TRUE(lock && lock->activeInHierarchy());
  const engine::Rect lockRect = lock->GetComponent<engine::RectTransform>()->GetCanvasRect();
  EXPECT_FALSE(
      Overlap(Child(b, "Name")->GetComponent<engine::RectTransform>()->GetCanvasRect(), lockRect));
  // The lock's picture must be practically opaque, or the cost and payout beneath would show
  // through it.
  EXPECT_GE(lock->GetComponent<engine::Image>()->color().a, 0.999f);
  int covered = 0;
  for (engine::Transform* t : b.transform().children()) {
    engine::GameObject& o = t->gameObject();
    if (&o == lock || !o.activeInHierarchy()) continue;
    const engine::Rect r = o.GetComponent<engine::RectTransform>()->GetCanvasRect();
    // Parts clear of the lock, such as the name, need no cover. Those touching it must lie wholly
    // beneath it, as a part sticking out would be seen cut in half.
    if (!Overlap(r, lockRect)) continue;
    EXPECT_TRUE(Inside(r, lockRect)) << o.name() << " sticks out from under the lock";
    ++covered;
  }
  EXPECT_GE(covered, 3);  // the cost, the payout's label, frame and bar
}

}  // namespace

namespace {

// The inventory's title row fits every screen shape: BUY ELITE stood on the right edge, its rim
// cut off.
TEST_F(ScreensTest, InventoryTitleRowButtonsStayOnScreenAtEveryShape) {
  // The sizes cover 16:9, 4:3 and a very wide screen, as the row can fit one shape and run over
  // the edge in another.
  const engine::Vec2 sizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {800, 600}, {2560, 1080}};
  for (engine::Vec2 size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
    // The size is changed before the scene loads, so the layout is built for it from the start.
    engine.SetHeadlessScreenSize(size);
    Load("Inventory");
    engine::GameObject* row = engine::GameObject::Find("TitleRow");
    ASSERT_NE(row, nullptr);
    std::vector<engine::Rect> rects;
    for (const char* name :
         {"BackButton", "BuyCreditsButton", "BuyStandardButton", "BuyEliteButton"}) {
      engine::GameObject* b = Child(*row, name);
      ASSERT_NE(b, nullptr) << name;
      const engine::Rect r = b->GetComponent<engine::RectTransform>()->GetScreenRect();
      // One percent of the width must stay free on either side: 12.8 pixels at 1280 and 8 at 800.
      const float margin = 0.01f * size.x;
      EXPECT_GE(r.x, margin) << name;
      EXPECT_LE(r.x + r.width, size.x - margin) << name;
      // Each button is compared with those before it, so the four buttons give six pairs and none
      // is compared with itself.
      for (const engine::Rect& other : rects) EXPECT_FALSE(Overlap(r, other)) << name;
      rects.push_back(r);
    }
  }
}

}  // namespace

namespace {

// Walks up the parents from t, starting with t itself, so an object counts as being under itself.
// Running past the root, or starting from null, gives false.
bool IsUnder(engine::Transform* t, engine::Transform* ancestor) {
  for (; t; t = t->parent()) {
    if (t == ancestor) return true;
  }
  return false;
}

// The card purchase box leaves every button outside it uncovered at every screen shape: at
// 1920x1080 it covered the right part of BACK.
TEST_F(ScreensTest, CardPurchaseBoxCoversNoButtonAtAnyShape) {
  const engine::Vec2 sizes[] = {{1920, 1080}, {1024, 768}, {2560, 1080}};
  for (engine::Vec2 size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
    engine.SetHeadlessScreenSize(size);
    Load("BuyCards");
    engine::GameObject* canvas = engine::GameObject::Find("BuyCardsCanvas");
    ASSERT_NE(canvas, nullptr);
    engine::GameObject* box = Child(*canvas, "Box");
    ASSERT_NE(box, nullptr);
    // Screen rectangles are used for the box and the buttons alike, since the position on the real
    // screen is what changes with its shape.
    const engine::Rect boxRect = box->GetComponent<engine::RectTransform>()->GetScreenRect();
    int outside = 0;
    bool back = false;
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>(false)) {
      engine::GameObject& o = b->gameObject();
      // Only buttons of this canvas matter, and those in the box belong on it, so both the other
      // canvases' buttons and the box's own are skipped.
      if (!IsUnder(&o.transform(), &canvas->transform()) ||
          IsUnder(&o.transform(), &box->transform())) {
        continue;
      }
      // The options panel is closed; its buttons are not on the screen.
      if (!o.activeInHierarchy()) continue;
      const engine::Rect r = o.GetComponent<engine::RectTransform>()->GetScreenRect();
      EXPECT_FALSE(Overlap(r, boxRect)) << o.name() << " is under the box";
      ++outside;
      back = back || o.name() == "BackButton";
    }
    // Finding BACK by name proves that the button this test is about was among those compared.
    EXPECT_TRUE(back);
    // BACK and the header bar's buttons (the options, the pluses, collect).
    EXPECT_GE(outside, 3);
  }
}

}  // namespace

// The "RoundOver" scene: the settlement shows its dialogs one after the other, the record file
// holds every award by the time its dialog shows it, the dialogs close by themselves, on skip
// and after a share, the second-chance offer waits for its answer, and the menu follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/Scenes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/SaveFiles.h"
#include "round/AchievementDialog.h"
#include "round/BlackoutsDialog.h"
#include "round/ChestDialog.h"
#include "round/CollectionItemFoundDialog.h"
#include "round/CollectionItemSetCompleteDialog.h"
#include "round/CreditBonusIncreasedDialog.h"
#include "round/LevelUpDialog.h"
#include "round/MegaBlackoutsDialog.h"
#include "round/RoundOverController.h"
#include "round/SecondChanceDialog.h"
#include "round/UltraBlackoutsDialog.h"

using namespace tb;

namespace {

// Builds an item id from a room number and a position in that room, ten ids to a room: Item(9, 2)
// is 92 and Item(0, 4) is 4. The cast does no range check, so a position of 10 or more would land
// in the next room's ids.
eCollectionItem Item(int room, int position) {
  return static_cast<eCollectionItem>(10 * room + position);
}

// The social network as the dialogs see it: login and post outcomes set by the test; a post can
// be held back to see the dialog wait for it.
class ScriptedShare : public RewardShare {
 public:
  // Set these before the dialog's share button is pressed. The outcomes are read when the call
  // arrives, not when the object is made.
  bool loginSucceeds = true;
  bool postSucceeds = true;
  bool holdPost = false;
  int posts = 0;
  // The completion callback of a held post. It is empty until Post runs with holdPost set, and the
  // test must call it itself to let the dialog finish.
  Done held;
  void InitAndLogin(Done done) override { done(loginSucceeds); }
  // The shared end of the Share methods below, which drop the count or item they are given. It
  // counts the post, then either stores the callback or answers before returning, so without a
  // hold the dialog has its result while SharePressed is still running.
  void Post(Done done) {
    ++posts;
    if (holdPost) {
      held = std::move(done);
    } else {
      done(postSucceeds);
    }
  }
  void ShareBlackoutBingos(int32_t, Done d) override { Post(std::move(d)); }
  void ShareMegaBlackoutBingos(int32_t, Done d) override { Post(std::move(d)); }
  void ShareUltraBlackoutBingos(int32_t, Done d) override { Post(std::move(d)); }
  void ShareLevelUp(int32_t, Done d) override { Post(std::move(d)); }
  void ShareAchievement(eAchievement, Done d) override { Post(std::move(d)); }
  void ShareCollectionItemFound(eCollectionItem, Done d) override { Post(std::move(d)); }
};

// Runs the real scene on a fresh record in a directory of its own. A test first fills Stats() and
// Tally(), then calls Load(), and from there moves time by running frames, 60 to the second.
class RoundOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed keeps the random choices the same from run to run.
    engine::Random::InitState(5);
    content::RegisterScenes();
    // The menu is replaced by a flag, so a test can see the scene change without building the
    // menu.
    engine::SceneManager::Register("MainMenu", [this] { menuLoaded = true; });
    // The directory carries the test's name so that tests do not read each other's files. For a
    // parameterised test the name contains a slash, as in ShareEndsTheDialog/PostFails, which
    // simply gives one more directory level.
    dir = std::filesystem::path(::testing::TempDir()) /
          ("roundover-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an earlier run must go before LoadGame reads the directory, or the starting
    // stats would not be the new player's that the expected numbers build on, such as 60 credits.
    std::filesystem::remove_all(dir);
    // Rarevu is one instance for the whole process, so the data directory, record and room are set
    // again for each test.
    Rarevu& root = Rarevu::Instance();
    root.SetDataDirectory(dir.string());
    root.LoadGame();
    root.CurrentRoom = eRoom::SunnyDay;
  }

  // The live record in memory, returned by reference so that tests can prepare it before Load()
  // and compare it with the file afterwards.
  GameData::GameStats& Stats() { return Rarevu::Instance().GameData().Stats; }
  RoundData& Tally() { return Rarevu::Instance().RoundData(); }

  // Prepare the stats, tally and room before calling this: by the time it returns the settlement
  // has begun and the round's additions are already saved. What a dialog shows is checked a frame
  // or more later.
  RoundOverController& Load() {
    engine::SceneManager::LoadScene("RoundOver");
    engine.RunFrames(2);  // the load, then the scene's first frame
    controller = engine::FindObjectOfType<RoundOverController>();
    EXPECT_NE(controller, nullptr);
    return *controller;
  }

  // Reads the record through a SaveFiles of its own, so the answer comes from the file and not
  // from the game's memory. A failed load is reported with its message, but the test goes on with
  // whatever record came back.
  GameData OnDisk() {
    SaveFiles files(dir);
    auto load = files.LoadGameData();
    EXPECT_EQ(load.status, SaveFiles::Status::Loaded) << load.message;
    return load.record;
  }

  // The pattern dialog open now, if any.
  RewardDialog* OpenDialog() const {
    // Only dialogs that have a skip button in common are listed. The second-chance offer and
    // CreditBonusIncreasedDialog are left out, so RunToEnd never presses anything on them.
    RewardDialog* all[] = {controller->ChestDialog.Get(),
                           controller->CollectionItemFoundDialog.Get(),
                           controller->CollectionItemSetCompleteDialog.Get(),
                           controller->LevelUpDialog.Get(),
                           controller->AchievementDialog.Get(),
                           controller->BlackoutsDialog.Get(),
                           controller->MegaBlackoutsDialog.Get(),
                           controller->UltraBlackoutsDialog.Get()};
    for (RewardDialog* d : all) {
      // A dialog reference may be empty, so the pointer is tested before Visible.
      if (d && d->Visible) return d;
    }
    return nullptr;
  }

  // Runs the settlement to its end; `onOpen` sees each dialog as it opens (by its name), and
  // pattern dialogs are skipped a second later.
  void RunToEnd(const std::function<void(const std::string&)>& onOpen) {
    // Counts the report entries already handled. A new dialog is noticed by the list growing,
    // which also catches the same dialog opening twice in a row, as AchievementDialog does for two
    // achievements.
    size_t seen = 0;
    // The bound of 7200 passes stops a settlement that never ends from hanging the test run. An
    // unanswered second-chance offer would use it up, since nothing here answers it.
    for (int frame = 0; frame < 60 * 120 && !controller->Finished(); ++frame) {
      const auto& dialogs = controller->Report().dialogs;
      if (dialogs.size() > seen) {
        seen = dialogs.size();
        // Called before any further frame runs, so a check of the file made here sees what was
        // saved by the time the dialog was reported, not something written later.
        if (onOpen) onOpen(dialogs.back());
        engine.RunFrames(60);
        // Looked up again after the second has passed, because the reported dialog may be one that
        // OpenDialog does not list. In that case the loop just runs frames until it closes by
        // itself.
        if (RewardDialog* d = OpenDialog()) d->SkipPressed();
      }
      engine.RunFrames(1);
    }
    // A fatal assertion in a helper leaves only the helper; the calling test still runs on.
    ASSERT_TRUE(controller->Finished());
  }

  // The member has the same name as the namespace. Both uses work in the tests because a name
  // followed by :: is looked up among namespaces and types only, so engine::Key and
  // engine.RunFrames do not clash.
  engine::Engine engine;
  std::filesystem::path dir;
  // Null until Load() finds it. The object belongs to the loaded scene, not to the fixture.
  RoundOverController* controller = nullptr;
  bool menuLoaded = false;
};

TEST_F(RoundOverTest, RecordOnDiskHoldsEachAwardBeforeItsDialogShowsIt) {
  GameData::GameStats& s = Stats();
  s.Level = 4;
  // One copy is owned beforehand, so the copy won in the round must bring the count to 2 rather
  // than 1.
  s.IncreaseOwnedCollectionItem(Item(0, 1), 1);
  // Already held before the round: it adds to the final count of three achievements but must get
  // no dialog.
  s.AwardAchievement(eAchievement::WindowShopper);
  RoundData& r = Tally();
  r.XP = 2200;
  r.Bingos = 5;
  r.Blackouts = 3;
  r.Coins = 30;
  r.CoinSquares = 2;
  r.Stars = 1;
  // The won shadow card is what turns the round's item into a find. With an item but no win, the
  // settlement makes the second-chance offer instead.
  r.ShadowCardWon = true;
  r.CollectionItem = Item(0, 1);
  Load();
  // The additions are on disk from the first frame.
  EXPECT_EQ(OnDisk().Stats.Bingos, 5);
  EXPECT_EQ(OnDisk().Stats.Coins, 30);

  std::vector<std::string> checked;
  RunToEnd([&](const std::string& name) {
    const GameData disk = OnDisk();
    if (name == "CollectionItemFoundDialog") {
      EXPECT_EQ(disk.Stats.GetOwnedCollectionItemCount(Item(0, 1)), 2);
    } else if (name == "LevelUpDialog") {
      // Awards reach the file step by step: here 60 + 3 = 63 credits, with the blackouts' 3 still
      // to come. They make it 66 by the time BlackoutsDialog opens.
      EXPECT_EQ(disk.Stats.Level, 5);
      EXPECT_EQ(disk.Stats.Credits, 63);
    } else if (name == "AchievementDialog") {
      // Both achievements report the same dialog name, so the dialog is asked which one it is
      // showing.
      EXPECT_TRUE(disk.Stats.IsAchievementAwarded(controller->AchievementDialog->Achievement()));
    } else if (name == "BlackoutsDialog") {
      EXPECT_EQ(disk.Stats.Credits, 66);
    }
    checked.push_back(name);
  });
  EXPECT_EQ(checked, (std::vector<std::string>{"CollectionItemFoundDialog", "LevelUpDialog",
                                               "CreditBonusIncreasedDialog", "AchievementDialog",
                                               "AchievementDialog", "BlackoutsDialog"}));
  EXPECT_EQ(controller->Report().achievementsAwarded,
            (std::vector<std::string>{"Bingo", "BigWinner"}));

  // What was announced, and nothing else: level 5 with the level's 3 credits and the blackouts'
  // 3, the round's coins and the Bingo achievement's 50, three powerups from Big Winner.
  const GameData disk = OnDisk();
  // Comparing the whole record catches a change that was made in memory but not saved, even in
  // fields not checked below.
  EXPECT_EQ(disk.Stats, Stats());
  EXPECT_EQ(disk.Stats.Level, 5);
  EXPECT_EQ(disk.Stats.XP, 0);
  EXPECT_EQ(disk.Stats.Credits, 66);
  EXPECT_EQ(disk.Stats.TotalCredits, 3);
  // The balance is 30 + 50 = 80, while TotalCoins stays at the round's 30: the achievement's coins
  // are not counted there.
  EXPECT_EQ(disk.Stats.Coins, 80);
  EXPECT_EQ(disk.Stats.TotalCoins, 30);
  EXPECT_EQ(disk.Stats.CoinSquares, 2);
  EXPECT_EQ(disk.Stats.Stars, 1);
  EXPECT_EQ(disk.Stats.Blackouts, 3);
  EXPECT_EQ(disk.Stats.CountOwnedPowerups(ePowerupType::Basic), 33);
  EXPECT_EQ(disk.Stats.GetAwardedAchievementsCount(), 3);
  EXPECT_EQ(disk.Stats.GetOwnedCollectionItemCount(Item(0, 1)), 2);

  // The main menu four seconds after the last save.
  engine.RunFrames(60 * 4 - 5);
  // The two checks bracket the four seconds, at 235 and 245 frames after the end, leaving a few
  // frames of slack on either side.
  EXPECT_FALSE(menuLoaded);
  engine.RunFrames(10);
  EXPECT_TRUE(menuLoaded);
}

TEST_F(RoundOverTest, ResultsTableShowsTheRound) {
  // The second column holds points: 12 daubs at 5 make 60, 4 pre-hint daubs at 25 make 100, 25
  // coins doubled make 50, and 2 megas at 5000 make 10000. The total is 10210.
  RoundData& r = Tally();
  r.Daubs = 12;
  r.PreHintDaubs = 4;
  r.Coins = 25;
  r.DoubleCoinsActive = true;
  r.MegaBlackouts = 2;
  RoundOverController& c = Load();
  EXPECT_EQ(c.DaubsAmount->text, "12");
  EXPECT_EQ(c.DaubsAmount2->text, "60");
  EXPECT_EQ(c.PHDAmount2->text, "100");
  EXPECT_EQ(c.CoinsAmount->text, "25");
  EXPECT_EQ(c.CoinsAmount2->text, "50");
  EXPECT_EQ(c.MegasUltrasAmount->text, "2/0");
  EXPECT_EQ(c.MegasUltrasAmount2->text, "10000/0");
  EXPECT_EQ(c.TotalScoreAmount->text, std::to_string(60 + 100 + 50 + 10000));
}

TEST_F(RoundOverTest, RoundThatEarnsNothingGoesToTheMenuFourSecondsLater) {
  // Daubs score points in the table but earn no award by themselves, so no dialog opens and the
  // settlement ends at once.
  Tally().Daubs = 3;
  RoundOverController& c = Load();
  engine.RunFrames(2);
  EXPECT_TRUE(c.Finished());
  EXPECT_TRUE(c.Report().dialogs.empty());
  engine.RunFrames(60 * 4 - 8);
  EXPECT_FALSE(menuLoaded);
  engine.RunFrames(10);
  EXPECT_TRUE(menuLoaded);
}

TEST_F(RoundOverTest, PatternDialogClosesByItselfAfterFiveSeconds) {
  Tally().Blackouts = 2;
  RoundOverController& c = Load();
  engine.RunFrames(1);
  // One dialog object is kept and reused, so the pointer stays good after it closes and Visible
  // can still be read.
  tb::BlackoutsDialog* d = c.BlackoutsDialog.Get();
  ASSERT_TRUE(d->Visible);
  EXPECT_EQ(d->BlackoutsText->text, "2");
  EXPECT_EQ(d->CreditsText->text, "2");
  EXPECT_TRUE(d->Window->activeSelf());
  // Brackets the timer: still open 297 frames after the first check, closed by 302. The 40 frames
  // further down cover the pause before the settlement goes on.
  engine.RunFrames(60 * 5 - 3);
  EXPECT_TRUE(d->Visible);
  engine.RunFrames(5);
  EXPECT_FALSE(d->Visible);
  EXPECT_FALSE(d->Window->activeSelf());
  engine.RunFrames(40);
  EXPECT_TRUE(c.Finished());
}

// Esc closes a reward dialog at once, as SKIP does, and turns the second-chance offer down
// without buying it.
TEST_F(RoundOverTest, EscapeSkipsTheDialogAndDeclinesTheOffer) {
  auto script = std::make_shared<engine::ScriptedInput>();
  engine.SetInputDriver(script);
  Rarevu::Instance().CurrentRoom = eRoom::HighNoonShowdown;
  // An item without ShadowCardWon brings up the offer, and the blackouts give a reward dialog
  // after it, so one run covers both meanings of Esc.
  Tally().CollectionItem = Item(9, 2);
  Tally().Blackouts = 2;
  RoundOverController& c = Load();
  engine.RunFrames(1);
  tb::SecondChanceDialog* offer = c.SecondChanceDialog.Get();
  ASSERT_TRUE(offer->Visible);
  // The key is scripted for a coming frame, since input is read as frames run. Three frames are
  // enough to reach it and let the dialog react.
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(offer->Visible);
  EXPECT_FALSE(c.Report().secondChanceBought);
  // MaxCollectionItems is the value that stands for no item bought.
  EXPECT_EQ(Stats().SecondChanceItem, eCollectionItem::MaxCollectionItems);
  for (int i = 0; i < 60 && !c.BlackoutsDialog.Get()->Visible; ++i) engine.RunFrames(1);
  tb::BlackoutsDialog* d = c.BlackoutsDialog.Get();
  ASSERT_TRUE(d->Visible);
  // Read after the dialog has opened, when its credits are already paid, so the later comparison
  // shows that skipping takes nothing back.
  const int credits = Stats().Credits;
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(3);
  EXPECT_FALSE(d->Visible) << "closed long before its five seconds";
  EXPECT_EQ(Stats().Credits, credits) << "skipping keeps what the dialog paid";
  engine.RunFrames(60);
  EXPECT_TRUE(c.Finished());
}

// One way a share can go: whether login and post succeed, and whether the post's answer is held
// back by the test.
struct ShareCase {
  const char* name;
  bool login, post, hold;
  const char* log;  // the achievement dialog's line
};

class RoundOverShare : public RoundOverTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(RoundOverShare, ShareEndsTheDialog) {
  const ShareCase& sc = GetParam();
  Tally().Bingos = 5;  // Bingo and Big Winner
  RoundOverController& c = Load();
  engine.RunFrames(1);
  tb::AchievementDialog* d = c.AchievementDialog.Get();
  ASSERT_TRUE(d->Visible);
  auto share = std::make_shared<ScriptedShare>();
  share->loginSucceeds = sc.login;
  share->postSucceeds = sc.post;
  share->holdPost = sc.hold;
  // The scripted network is put in after the dialog has opened and before the button is pressed,
  // which is when it is needed.
  d->Share = share;
  engine.RunFrames(30);
  // Capturing starts just before the press, so the expected line must come from this share.
  engine::ScopedLogCapture log;
  d->SharePressed();
  if (sc.hold) {
    // The close timer stopped: the dialog waits for the post, well past five seconds.
    engine.RunFrames(60 * 7);
    // By now 450 frames have passed since the dialog was first seen open, well over the 300 of its
    // timer.
    EXPECT_TRUE(d->Visible);
    ASSERT_TRUE(share->held);
    share->held(true);
  }
  // No frame runs between the answer and this check: the dialog closes inside the callback,
  // whether the share worked or not.
  EXPECT_FALSE(d->Visible);
  // A refused login must end the share before anything is posted.
  EXPECT_EQ(share->posts, sc.login ? 1 : 0);
  EXPECT_TRUE(log.Contains(sc.log));
  // The settlement goes on with the next achievement.
  engine.RunFrames(40);
  // The same dialog object is visible again, now for the second achievement, so Achievement() is
  // what tells the two showings apart.
  EXPECT_TRUE(d->Visible);
  EXPECT_EQ(d->Achievement(), eAchievement::BigWinner);
}

// Each row expects a different outcome in the log. In LoginRefused the post value plays no part,
// because no post is made. The names become part of the test names, so they must be unique and use
// only letters, digits and underscores.
const ShareCase kShareCases[] = {
    {"LoginRefused", false, false, false, "InitAndLogin failed Bingo"},
    {"PostFails", true, false, false, "Share failed Bingo"},
    {"PostSucceeds", true, true, false, "**** Shared successfully Bingo"},
    {"PostTakesLong", true, true, true, "**** Shared successfully Bingo"},
};
INSTANTIATE_TEST_SUITE_P(Dialogs, RoundOverShare, ::testing::ValuesIn(kShareCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RoundOverTest, WithoutTheSocialNetworkShareJustCloses) {
  Tally().Blackouts = 1;
  RoundOverController& c = Load();
  engine.RunFrames(1);
  ASSERT_TRUE(c.BlackoutsDialog->Visible);
  // Share is left as the scene set it up, and the dialog must close within the call.
  c.BlackoutsDialog->SharePressed();
  EXPECT_FALSE(c.BlackoutsDialog->Visible);
}

TEST_F(RoundOverTest, SecondChanceWaitsForTheAnswerAndSavesThePurchase) {
  Rarevu::Instance().CurrentRoom = eRoom::HighNoonShowdown;
  Tally().CollectionItem = Item(9, 2);
  RoundOverController& c = Load();
  engine.RunFrames(1);
  tb::SecondChanceDialog* d = c.SecondChanceDialog.Get();
  ASSERT_TRUE(d->Visible);
  // The price of this item. The purchase below takes the starting 60 credits to 40.
  EXPECT_EQ(d->AmountText->text, "20");
  EXPECT_EQ(d->ItemName->text, "you just missed the Rifle collection item!");
  EXPECT_TRUE(d->YesButton->interactable());
  ASSERT_NE(d->CollectionItemObject(), nullptr);
  EXPECT_EQ(d->CollectionItemObject()->layer(), 8);
  // No timer: it waits.
  engine.RunFrames(60 * 8);
  EXPECT_TRUE(d->Visible);
  EXPECT_FALSE(c.Finished());
  d->YesPressed();
  EXPECT_FALSE(d->Visible);
  // Saved with the item before the settlement goes on.
  const GameData disk = OnDisk();
  // Read with no frame run since YesPressed, so the purchase must be saved within that call.
  EXPECT_EQ(disk.Stats.Credits, 40);
  EXPECT_EQ(disk.Stats.SecondChanceItem, Item(9, 2));
  engine.RunFrames(40);
  EXPECT_TRUE(c.Finished());
  EXPECT_TRUE(c.Report().secondChanceBought);
  EXPECT_EQ(OnDisk().Stats.SecondChanceItem, Item(9, 2));
}

TEST_F(RoundOverTest, SecondChanceCannotBeBoughtWithoutTheCredits) {
  // One credit short of the 5 that an item of this room costs in the bot's purchase below. The
  // greyed button and YesPressed must each refuse, as the method can be reached without the
  // button.
  Stats().Credits = 4;
  Tally().CollectionItem = Item(0, 3);
  RoundOverController& c = Load();
  engine.RunFrames(1);
  tb::SecondChanceDialog* d = c.SecondChanceDialog.Get();
  ASSERT_TRUE(d->Visible);
  EXPECT_FALSE(d->YesButton->interactable());
  d->YesPressed();  // even pressed some other way, nothing is bought
  EXPECT_EQ(Stats().Credits, 4);
  EXPECT_EQ(Stats().SecondChanceItem, eCollectionItem::MaxCollectionItems);
}

TEST_F(RoundOverTest, CollectionItemDialogShowsTheTurningModel) {
  Tally().ShadowCardWon = true;
  Tally().CollectionItem = Item(0, 4);
  RoundOverController& c = Load();
  engine.RunFrames(1);
  tb::CollectionItemFoundDialog* d = c.CollectionItemFoundDialog.Get();
  ASSERT_TRUE(d->Visible);
  engine::GameObject* model = d->CollectionItemObject();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->layer(), 8);
  // The model hangs under the dialog's own camera, so it is placed relative to that camera.
  EXPECT_EQ(model->transform().parent(), &d->ShadowCardCam->transform());
  // Copied by value, so it keeps the old rotation while the model turns on for half a second.
  const engine::Quat before = model->transform().localRotation();
  engine.RunFrames(30);
  EXPECT_NE(model->transform().localRotation(), before);
  EXPECT_EQ(d->ItemNameText->text, "Lemonade");
  d->SkipPressed();
  // One frame is run after the skip before the model is expected to be gone.
  engine.RunFrames(1);
  EXPECT_EQ(d->CollectionItemObject(), nullptr);
}

TEST_F(RoundOverTest, ChestSlidesInBurstsAndShrinks) {
  Tally().Chests = 5;
  RoundOverController& c = Load();
  engine.RunFrames(1);
  tb::ChestDialog* d = c.ChestDialog.Get();
  ASSERT_TRUE(d->Visible);
  engine::Transform& chest = d->Chest->transform();
  // The chest starts to the right of its resting place at x = 24 and must have arrived 12 frames
  // later. The burst comes after the slide: not yet on at that point, on 36 frames later. Two
  // seconds after that the chest has shrunk from scale 30 to 0.
  EXPECT_GT(chest.localPosition().x, 24.0f);
  EXPECT_FLOAT_EQ(chest.localScale().x, 30.0f);
  engine.RunFrames(12);
  EXPECT_FLOAT_EQ(chest.localPosition().x, 24.0f);
  EXPECT_FALSE(d->PowerupBurst->activeSelf());
  engine.RunFrames(36);
  EXPECT_TRUE(d->PowerupBurst->activeSelf());
  EXPECT_TRUE(d->ChestOpened->activeSelf());
  engine.RunFrames(60 * 2);
  EXPECT_FLOAT_EQ(chest.localScale().x, 0.0f);
}

TEST(ChestDialogTexts, ChestsAndPowerups) {
  EXPECT_EQ(ChestDialog::ChestsText(2, 5), "from 2 chests!");
  // The second argument caps the first: 40 chests with a limit of 5 read as 5. In PowerupText the
  // count only chooses between singular and plural and is not printed.
  EXPECT_EQ(ChestDialog::ChestsText(40, 5), "from 5 chests!");
  EXPECT_EQ(ChestDialog::PowerupText(ePowerup::SingleDaub, 1), "Single Daub powerup!");
  EXPECT_EQ(ChestDialog::PowerupText(ePowerup::TimeWarp, 3), "Time Warp powerups!");
}

TEST_F(RoundOverTest, LevelUpShowsWhatTheLevelUnlocks) {
  Stats().Level = 1;
  Tally().XP = 10;
  RoundOverController& c = Load();
  engine.RunFrames(1);
  tb::LevelUpDialog* d = c.LevelUpDialog.Get();
  ASSERT_TRUE(d->Visible);
  EXPECT_EQ(d->LevelText->text, "2");
  EXPECT_EQ(d->CreditsRewardText->text, "3");
  EXPECT_EQ(d->UnlockedText->text, "Avalanche Club unlocked!");
  // Level 6 has nothing to announce, so the line must be emptied and not keep the text from level
  // 2.
  d->SetLevel(6);
  EXPECT_EQ(d->UnlockedText->text, "");
}

// The --autoplay bot answers like a player: taps on the dialogs' own buttons.
class RoundOverBot : public RoundOverTest {
 protected:
  void SetUp() override {
    RoundOverTest::SetUp();
    // The same script object is given to the engine and to the bot: the taps the bot writes are
    // the input the engine reads. The callback keeps the last report line for the tests to search.
    script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    content::SetAutoPlay(script, nullptr, [this](const std::string& l) { line = l; });
  }
  // The callback writes through this fixture, so auto-play is switched off before the fixture is
  // destroyed.
  void TearDown() override { content::SetAutoPlay(nullptr, nullptr); }
  std::shared_ptr<engine::ScriptedInput> script;
  std::string line;
};

TEST_F(RoundOverBot, SkipsEachDialogAfterASecond) {
  Tally().Blackouts = 1;
  Tally().MegaBlackouts = 1;
  RoundOverController& c = Load();
  engine.RunFrames(1);
  ASSERT_TRUE(c.BlackoutsDialog->Visible);
  // Brackets the bot's one-second wait: 55 frames on, the dialog is still open, and 10 frames
  // later it has been tapped away.
  engine.RunFrames(55);
  EXPECT_TRUE(c.BlackoutsDialog->Visible);
  engine.RunFrames(10);
  EXPECT_FALSE(c.BlackoutsDialog->Visible);
  engine.RunFrames(40);
  EXPECT_TRUE(c.MegaBlackoutsDialog->Visible);
  engine.RunFrames(120);
  EXPECT_TRUE(c.Finished());
  EXPECT_NE(line.find("\"dialogs\":[\"BlackoutsDialog\",\"MegaBlackoutsDialog\"]"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("\"creditsBefore\":60"), std::string::npos) << line;
  // From 60 credits, one blackout pays 1 and one mega blackout pays 10, which makes 71.
  EXPECT_NE(line.find("\"creditsAfter\":71"), std::string::npos) << line;
}

TEST_F(RoundOverBot, BuysTheSecondChanceItemWhenItHasTheCredits) {
  Tally().CollectionItem = Item(0, 2);
  RoundOverController& c = Load();
  // A second and a half covers the bot's wait and its tap. The item costs 5, so 60 credits become
  // 55.
  engine.RunFrames(90);
  EXPECT_FALSE(c.SecondChanceDialog->Visible);
  EXPECT_TRUE(c.SecondChanceDialog->Purchased);
  EXPECT_EQ(Stats().Credits, 55);
  EXPECT_EQ(OnDisk().Stats.SecondChanceItem, Item(0, 2));
  // The report line is looked for only after the settlement has had time to finish.
  engine.RunFrames(40);
  EXPECT_NE(line.find("\"secondChanceBought\":true"), std::string::npos) << line;
}

TEST_F(RoundOverBot, TurnsTheOfferDownWithoutTheCredits) {
  // Three credits do not cover the price of 5, so the bot has to decline; otherwise the offer,
  // which has no timer, would stay open.
  Stats().Credits = 3;
  Tally().CollectionItem = Item(0, 2);
  RoundOverController& c = Load();
  engine.RunFrames(90);
  EXPECT_FALSE(c.SecondChanceDialog->Visible);
  EXPECT_FALSE(c.SecondChanceDialog->Purchased);
  EXPECT_EQ(Stats().Credits, 3);
}

}  // namespace

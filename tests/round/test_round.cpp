// Whole rounds in the "Game" scene: the intro, play with taps on a scripted pointer, the clock,
// skips, hints, pause and quit, and bot-played rounds by seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cards/BallController.h"
#include "cards/CalledBallController.h"
#include "cards/CardChecker.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "catalogue/PowerupsManager.h"
#include "catalogue/RoomsManager.h"
#include "content/GameScene.h"
#include "content/Scenes.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/AutoPlayer.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"
#include "screens/FrontEndAutoPlayer.h"
#include "screens/SettingsPanel.h"

using namespace tb;

namespace {

class RoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Random::InitState(11);
    script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    content::RegisterScenes();
    Rarevu& root = Rarevu::Instance();
    root.SetDataDirectory(::testing::TempDir());
    root.CurrentRoom = eRoom::SunnyDay;
    RoundIntroState::CardCount = 3;
  }
  void TearDown() override { content::SetAutoPlay(nullptr, nullptr); }

  // Loads the round and runs the intro until play has begun.
  GamePlayState& StartPlay() {
    engine::SceneManager::LoadScene("Game");
    for (int i = 0; i < 60 * 30 && !Play(); ++i) engine.RunFrames(1);
    EXPECT_NE(Play(), nullptr) << "the intro never changed to play";
    engine.RunFrames(1);
    return *Play();
  }
  GameController* Controller() const {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->gameObject().GetComponent<GameController>() : nullptr;
  }
  GamePlayState* Play() const {
    GameController* gc = Controller();
    return gc ? gc->GetGamePlayState() : nullptr;
  }
  GameCardsView& View() const { return *Controller()->GetGameCardsView(); }
  engine::GameObject* PausePanelObject() const {
    auto* panel = dynamic_cast<SettingsPanel*>(Controller()->SettingsPanel.Get());
    return panel ? &panel->gameObject() : nullptr;
  }
  // A card holding `number` undaubed, and where.
  GameCard* FindNumber(int number, engine::Vec3& pos) const {
    for (int i = 0; i < View().GetCardCount(); ++i) {
      if (GameCard* c = View().GetCard(i); c && c->GetGridPosOfAvailableNumber(pos, number))
        return c;
    }
    return nullptr;
  }
  void TapSquare(GameCard& card, engine::Vec3 grid) {
    const engine::Vec3 s = engine::Camera::Main()->WorldToScreenPoint(card.GridToWorld(grid));
    script->TapNextFrame({s.x, s.y});
  }
  // Runs until the ball is back (or a second has passed).
  void WaitForBall() {
    engine.RunFrames(3);
    for (int i = 0; i < 90 && Controller()->Ball->Moving; ++i) engine.RunFrames(1);
  }
  // Makes a number of the first card the called one, so taps have something to hit.
  int CallNumberOnCard(GamePlayState& play) const {
    const GameCard& card = *View().GetCard(0);
    for (const auto& square : card.Grid().CardNumbers) {
      if (!square.Daubed && square.Number > 0) return play.CalledNumber = square.Number;
    }
    return -1;
  }
  int NumberOnNoCard() const {
    for (int n = 1; n <= 75; ++n) {
      if (!View().IsNumberPresentAndAvailable(n)) return n;
    }
    return -1;
  }

  engine::Engine engine;
  std::shared_ptr<engine::ScriptedInput> script;
};

TEST_F(RoundTest, IntroDealsTheCardsAndShowsTheFullClock) {
  RoundIntroState::CardCount = 5;
  Rarevu::Instance().RoundData().Bingos = 7;  // left over from an earlier round
  engine::SceneManager::LoadScene("Game");
  engine.RunFrames(3);
  EXPECT_EQ(Rarevu::Instance().RoundData().Bingos, 0);
  EXPECT_EQ(View().GetCardCount(), 5);
  const int length = RoomsManager::GetRoundLength(eRoom::SunnyDay, 5);
  EXPECT_EQ(Controller()->GameTimeLeftText->text,
            GamePlayState::ClockText(static_cast<float>(length)));
  EXPECT_EQ(Play(), nullptr);
  engine.RunFrames(60 * 14);
  EXPECT_EQ(Play(), nullptr);  // the intro takes about 15.5 s
  engine.RunFrames(60 * 3);
  ASSERT_NE(Play(), nullptr);
  EXPECT_GT(Play()->CalledNumber, 0);
  EXPECT_EQ(Rarevu::Instance().RoundData().CalledBalls, 1);
  EXPECT_EQ(Controller()->CoinsText->text, "x0");
}

TEST_F(RoundTest, ClockTextFormat) {
  EXPECT_EQ(GamePlayState::ClockText(125), "2:05");
  EXPECT_EQ(GamePlayState::ClockText(600), "10:00");
  EXPECT_EQ(GamePlayState::ClockText(9.9f), "0:09");
  EXPECT_EQ(GamePlayState::ClockText(0), "0:00");
}

TEST_F(RoundTest, ClockRunsOutAndEndsTheRoundAsLost) {
  GamePlayState& play = StartPlay();
  engine::Text* clock = Controller()->GameTimeLeftText.Get();
  play.GameTimeLeft = 2.5f;
  engine.RunFrames(1);
  const std::string shown = clock->text;
  engine.RunFrames(10);
  EXPECT_EQ(clock->text, shown);  // redrawn only when the whole seconds change
  engine.RunFrames(150);
  EXPECT_TRUE(play.IsRoundOver());
  EXPECT_EQ(clock->text, "0:00");
  EXPECT_FALSE(play.AllowInput);
  bool loaded = false;
  engine::SceneManager::Register("RoundOver", [&] { loaded = true; });
  engine.RunFrames(60 * 5);
  EXPECT_TRUE(loaded);
}

TEST_F(RoundTest, TapOnANeighbourSnapsToTheCalledNumber) {
  GamePlayState& play = StartPlay();
  CallNumberOnCard(play);
  engine::Vec3 pos{0.0f};
  GameCard* card = FindNumber(play.CalledNumber, pos);
  ASSERT_NE(card, nullptr);
  // One square off (towards the middle so it stays on the card).
  engine::Vec3 tap = pos + engine::Vec3(pos.x < 2 ? 1.0f : -1.0f, 0, 0);
  if (tap.x == 2 && tap.y == 2) tap = pos + engine::Vec3(0, pos.y < 2 ? 1.0f : -1.0f, 0);
  const int daubs = Rarevu::Instance().RoundData().Daubs;
  TapSquare(*card, tap);
  engine.RunFrames(2);
  EXPECT_TRUE(Controller()->Ball->Moving);
  WaitForBall();
  EXPECT_TRUE(card->IsDaubed(static_cast<int>(pos.x), static_cast<int>(pos.y)));
  EXPECT_EQ(Rarevu::Instance().RoundData().Daubs, daubs + 1);
}

TEST_F(RoundTest, TapOnTheFreeSquareOrOffTheGridFiresNothing) {
  StartPlay();
  GameCard* card = View().GetCard(0);
  TapSquare(*card, {2, 2, 0});  // the free square is daubed from the deal
  engine.RunFrames(2);
  EXPECT_FALSE(Controller()->Ball->Moving);
  script->TapNextFrame({2, 2});  // a corner of the screen: no card there
  engine.RunFrames(2);
  EXPECT_FALSE(Controller()->Ball->Moving);
}

TEST_F(RoundTest, BadBallBouncesWithoutAPenalty) {
  GamePlayState& play = StartPlay();
  // A square that does not hold the called number and has no called number in reach.
  GameCard* card = nullptr;
  engine::Vec3 target{0.0f};
  for (int i = 0; i < View().GetCardCount() && !card; ++i) {
    GameCard* c = View().GetCard(i);
    for (int y = 0; y < 5 && !card; ++y) {
      for (int x = 0; x < 5 && !card; ++x) {
        engine::Vec3 g(static_cast<float>(x), static_cast<float>(y), 0);
        engine::Vec3 probe = g;
        if (!c->IsDaubed(x, y) && !c->IsNumberPresentAndAvailable(probe, play.CalledNumber)) {
          card = c;
          target = g;
        }
      }
    }
  }
  ASSERT_NE(card, nullptr);
  const int called = play.CalledNumber;
  TapSquare(*card, target);
  engine.RunFrames(2);
  const float clockAfterShot = play.GameTimeLeft;
  ASSERT_TRUE(Controller()->Ball->Moving);
  engine.RunFrames(60);
  EXPECT_FALSE(card->IsDaubed(static_cast<int>(target.x), static_cast<int>(target.y)));
  EXPECT_EQ(play.CalledNumber, called);
  EXPECT_NEAR(play.GameTimeLeft, clockAfterShot - 1.0f, 0.05f);  // only the frames' time
}

TEST_F(RoundTest, ABadBallShowsASparkWhereItBounces) {
  GamePlayState& play = StartPlay();
  GameController& gc = *Controller();
  ASSERT_NE(gc.Ricochet.Get(), nullptr) << "the scene has no ricochet spark";
  EXPECT_FALSE(gc.Ricochet->activeSelf());
  GameCard* card = nullptr;
  engine::Vec3 target{0.0f};
  for (int i = 0; i < View().GetCardCount() && !card; ++i) {
    GameCard* c = View().GetCard(i);
    for (int y = 0; y < 5 && !card; ++y) {
      for (int x = 0; x < 5 && !card; ++x) {
        engine::Vec3 g(static_cast<float>(x), static_cast<float>(y), 0);
        engine::Vec3 probe = g;
        if (!c->IsDaubed(x, y) && !c->IsNumberPresentAndAvailable(probe, play.CalledNumber)) {
          card = c;
          target = g;
        }
      }
    }
  }
  ASSERT_NE(card, nullptr);
  TapSquare(*card, target);
  bool shown = false;
  for (int i = 0; i < 90 && !shown; ++i) {
    engine.RunFrames(1);
    shown = gc.Ricochet->activeSelf();
  }
  ASSERT_TRUE(shown) << "no spark on the bounce";
  const engine::Vec3 at = gc.Ricochet->transform().position();
  const engine::Vec3 square = card->GridToWorld(target);
  EXPECT_NEAR(at.x, square.x, 1e-3f);
  EXPECT_NEAR(at.y, square.y + 0.1f, 1e-3f);
  EXPECT_TRUE(gc.Ricochet->GetComponentInChildren<engine::MeshRenderer>() != nullptr);
  engine.RunFrames(13);  // 0.2 s
  EXPECT_FALSE(gc.Ricochet->activeSelf());
}

TEST_F(RoundTest, PendingBingosAreClaimedWithoutAShot) {
  GamePlayState& play = StartPlay();
  GameCard* card = View().GetCard(0);
  // Complete column 0 by hand, avoiding the called number so the tap cannot fire.
  for (int y = 0; y < 5; ++y) {
    if (!card->IsDaubed(0, y)) card->DaubNumber({0, static_cast<float>(y), 0}, true, false, true);
  }
  ASSERT_TRUE(card->GetCardChecker().HasPendingBingos());
  engine::Vec3 far{4, 4, 0};
  engine::Vec3 probe = far;
  if (card->IsNumberPresentAndAvailable(probe, play.CalledNumber)) far = {4, 0, 0};
  const float clock = play.GameTimeLeft;
  TapSquare(*card, far);
  engine.RunFrames(2);
  EXPECT_FALSE(Controller()->Ball->Moving);
  engine.RunFrames(60 * 3);
  EXPECT_EQ(Rarevu::Instance().RoundData().Bingos, 1);
  EXPECT_FALSE(card->GetCardChecker().HasPendingBingos());
  // The award added its 4 seconds while the clock ran 3.
  EXPECT_NEAR(play.GameTimeLeft, clock + GameController::BINGO_AWARD_TIME - 3.0f, 0.1f);
}

TEST_F(RoundTest, SkippingANumberOnNoCardCallsTheNextWithoutPenalty) {
  GamePlayState& play = StartPlay();
  play.CalledNumber = NumberOnNoCard();
  ASSERT_GT(play.CalledNumber, 0);
  const int calls = Rarevu::Instance().RoundData().CalledBalls;
  const float clock = play.GameTimeLeft;
  Controller()->OnSkipPressed();
  EXPECT_FALSE(Controller()->CalledBall->Available);  // sliding off
  engine.RunFrames(60);
  EXPECT_EQ(Rarevu::Instance().RoundData().CalledBalls, calls + 1);
  EXPECT_TRUE(Controller()->CalledBall->Available);
  EXPECT_NEAR(play.GameTimeLeft, clock - 1.0f, 0.05f);
}

TEST_F(RoundTest, SkippingANumberStillOnACardCostsThreeSecondsEachTime) {
  GamePlayState& play = StartPlay();
  CallNumberOnCard(play);
  engine::Vec3 pos{0.0f};
  ASSERT_NE(FindNumber(play.CalledNumber, pos), nullptr);
  const int called = play.CalledNumber;
  const float clock = play.GameTimeLeft;
  Controller()->OnSkipPressed();
  Controller()->OnSkipPressed();
  EXPECT_NEAR(play.GameTimeLeft, clock - 6.0f, 0.05f);
  EXPECT_EQ(play.CalledNumber, called);
  EXPECT_TRUE(Controller()->SkipButtonBlocker->activeSelf());
  EXPECT_TRUE(Controller()->TimePenaltyAnim->activeSelf());
}

TEST_F(RoundTest, ARefusedSkipWithUnderThreeSecondsLeftEndsTheRound) {
  GamePlayState& play = StartPlay();
  CallNumberOnCard(play);
  play.GameTimeLeft = 2.0f;
  Controller()->OnSkipPressed();  // refused: the number is still on a card
  EXPECT_EQ(play.GameTimeLeft, 0.0f);
  EXPECT_TRUE(play.IsRoundOver());
  EXPECT_EQ(Controller()->GameTimeLeftText->text, "0:00");
  for (int i = 0; i < 60 * 10; ++i) {
    engine.RunFrames(1);
    if (engine::SceneManager::GetActiveScene()->name() == "RoundOver") break;
  }
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "RoundOver");
}

TEST_F(RoundTest, ConfirmQuitLeavesForTheCardPurchaseAndKeepsTheTally) {
  StartPlay();
  Rarevu::Instance().RoundData().Bingos = 2;
  Controller()->QuitGamePressed();
  Controller()->ConfirmQuitGame();
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  engine.RunFrames(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "BuyCards");
  EXPECT_EQ(engine::SceneManager::GetSceneByName("Game"), nullptr);
  EXPECT_EQ(Rarevu::Instance().RoundData().Bingos, 2);
}

TEST_F(RoundTest, LastChanceWarningSoundsOnceAndRearmsFromThirty) {
  GamePlayState& play = StartPlay();
  play.GameTimeLeft = 12.5f;
  play.ApplyTimeBonus(GameController::BINGO_AWARD_TIME);
  EXPECT_FALSE(play.LastChanceActivated);
  play.GameTimeLeft = 12.1f;
  engine.RunFrames(5);
  EXPECT_FALSE(play.LastChanceActivated);
  engine.RunFrames(5);
  EXPECT_TRUE(play.LastChanceActivated);
  play.ApplyTimeBonus(10);  // 22 s: still armed off
  EXPECT_TRUE(play.LastChanceActivated);
  play.ApplyTimeBonus(10);  // 32 s: rearmed
  EXPECT_FALSE(play.LastChanceActivated);
}

TEST_F(RoundTest, SkipHintAppearsForANumberOnNoCard) {
  GamePlayState& play = StartPlay();
  play.CalledNumber = NumberOnNoCard();
  play.SkipHintTime = 0;
  engine.RunFrames(60 * 4);
  EXPECT_FALSE(Controller()->SkipButtonHint->activeSelf());
  engine.RunFrames(60);
  EXPECT_TRUE(Controller()->SkipButtonHint->activeSelf());
}

TEST_F(RoundTest, PauseStopsTheClockButNotRunningSequences) {
  GamePlayState& play = StartPlay();
  Controller()->OnSkipPressed();  // may start a penalty display, or a slide-off
  play.ApplyTimePenalty();
  const float clock = play.GameTimeLeft;
  Controller()->OnPausePressed();
  engine.RunFrames(60 * 3);
  EXPECT_FLOAT_EQ(play.GameTimeLeft, clock);
  EXPECT_FALSE(Controller()->TimePenaltyAnim->activeSelf());  // its 2.1 s ran on
  Controller()->ResumeCallback();
  engine.RunFrames(60);
  EXPECT_NEAR(play.GameTimeLeft, clock - 1.0f, 0.05f);
}

// Esc works as the pause button from the round's first frame: during the intro it opens the
// pause panel and stops the state's per-frame work; the deal goes on behind the panel, play
// begins with its clock held, and Esc again lets the clock run.
TEST_F(RoundTest, EscapePausesFromTheIntrosFirstFrameAndResumes) {
  engine::SceneManager::LoadScene("Game");
  engine.RunFrames(1);  // the scene is built at this frame's end and shown
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(2);
  GameController* gc = Controller();
  ASSERT_NE(gc, nullptr);
  ASSERT_NE(gc->GetCurrentState(), nullptr);
  EXPECT_EQ(gc->GetCurrentState()->GetName(), "RoundIntro");
  engine::GameObject* panel = PausePanelObject();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeInHierarchy());
  EXPECT_TRUE(gc->GetStateManager().GetPaused());
  EXPECT_TRUE(Rarevu::Instance().Paused);
  engine.RunFrames(60 * 20);
  ASSERT_NE(Play(), nullptr) << "the intro's sequence runs on behind the panel";
  const float length = static_cast<float>(RoomsManager::GetRoundLength(eRoom::SunnyDay, 3));
  EXPECT_FLOAT_EQ(Play()->GameTimeLeft, length);
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(2);
  EXPECT_FALSE(panel->activeInHierarchy());
  EXPECT_FALSE(gc->GetStateManager().GetPaused());
  engine.RunFrames(60);
  EXPECT_LT(Play()->GameTimeLeft, length - 0.9f);
}

// The pause panel's LEAVE ROUND works in the intro too: the quit question replaces the panel and
// LEAVE goes to the card purchase.
TEST_F(RoundTest, LeavingFromThePausePanelDuringTheIntro) {
  engine::SceneManager::LoadScene("Game");
  engine.RunFrames(30);
  script->Key(engine.frameCount() + 1, engine::Key::Escape);
  engine.RunFrames(2);
  GameController* gc = Controller();
  ASSERT_NE(gc, nullptr);
  engine::GameObject* panel = PausePanelObject();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->activeInHierarchy());
  engine::Transform* leave = panel->transform().Find("Box/LeaveRound");
  ASSERT_NE(leave, nullptr);
  leave->gameObject().GetComponent<engine::Button>()->onClick.Invoke();
  engine.RunFrames(1);
  EXPECT_FALSE(panel->activeInHierarchy());
  ASSERT_TRUE(gc->ExitGameOverlay->activeSelf());
  engine::Transform* yes = gc->ExitGameOverlay->transform().Find("Box/Yes");
  ASSERT_NE(yes, nullptr);
  yes->gameObject().GetComponent<engine::Button>()->onClick.Invoke();
  engine.RunFrames(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "BuyCards");
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(RoundTest, QuitOverlayFreezesTheClockAndTheBall) {
  GamePlayState& play = StartPlay();
  CallNumberOnCard(play);
  engine::Vec3 pos{0.0f};
  GameCard* card = FindNumber(play.CalledNumber, pos);
  ASSERT_NE(card, nullptr);
  TapSquare(*card, pos);
  engine.RunFrames(2);
  ASSERT_TRUE(Controller()->Ball->Moving);
  const float clock = play.GameTimeLeft;
  const engine::Vec3 ballAt = Controller()->Ball->transform().position();
  Controller()->QuitGamePressed();
  engine.RunFrames(120);
  EXPECT_FLOAT_EQ(play.GameTimeLeft, clock);
  EXPECT_EQ(Controller()->Ball->transform().position(), ballAt);
  Controller()->QuitGameClosePressed();
  WaitForBall();
  EXPECT_TRUE(card->IsDaubed(static_cast<int>(pos.x), static_cast<int>(pos.y)));
}

// ---- Bot-played rounds

// `powerups`: the player owns every powerup in play (the bot uses what the meter offers);
// otherwise none.
std::vector<std::string> PlayRounds(uint64_t seed, eRoom room, int cards, int rounds,
                                    bool powerups = false) {
  engine::Random::InitState(seed);
  engine::Engine engine;
  auto script = std::make_shared<engine::ScriptedInput>();
  engine.SetInputDriver(script);
  content::RegisterScenes();
  Rarevu::Instance().SetDataDirectory(::testing::TempDir());
  Rarevu::Instance().CurrentRoom = room;
  auto& stats = Rarevu::Instance().GameData().Stats;
  stats.ResetPowerups();
  if (powerups) {
    for (const auto& info : PowerupsManager::Powerups())
      stats.IncreaseOwnedPowerup(info.Powerup, 3);
  }
  RoundIntroState::CardCount = cards;
  // The bot replays this round from the menu.
  FrontEndAutoPlayer::PinnedRoom = ToInt(room);
  FrontEndAutoPlayer::PinnedCards = cards;
  std::vector<std::string> lines;
  std::vector<RoundSummary> summaries;
  content::SetAutoPlay(script, [&](const RoundSummary& s) {
    lines.push_back(s.ToJson());
    summaries.push_back(s);
  });
  engine::SceneManager::LoadScene("Game");
  for (int i = 0; i < 60 * 60 * 10 && static_cast<int>(lines.size()) < rounds; ++i) {
    engine.RunFrames(1);
  }
  content::SetAutoPlay(nullptr, nullptr);
  FrontEndAutoPlayer::PinnedRoom = FrontEndAutoPlayer::PinnedCards = -1;
  for (const RoundSummary& s : summaries) {
    EXPECT_LE(s.calledBalls, 75);
    EXPECT_LE(s.bingos, 3 * cards);
    EXPECT_LE(s.blackouts, cards);
    EXPECT_EQ(s.cards, cards);
    if (s.win) {
      EXPECT_EQ(s.blackouts, cards);
    }
    // The tsunami washes daubs off squares that are daubed again later.
    if (std::find(s.powerupsUsed.begin(), s.powerupsUsed.end(), "Tsunami") !=
        s.powerupsUsed.end()) {
      continue;
    }
    EXPECT_LE(s.daubs, 25 * cards);
    // A won round finished every card: every square daubed once.
    if (s.win) {
      EXPECT_EQ(s.daubs, 25 * cards);
    }
  }
  return lines;
}

TEST(BotRounds, RoundsStayWithinWhatTheCardsAllow) {
  EXPECT_EQ(PlayRounds(7, eRoom::SunnyDay, 3, 2).size(), 2u);
}

// The run-wide tables (shadow-card rounds) start again only with a new game, so determinism by
// seed is a property of whole runs: compare two runs of the game itself.
// Each run starts from a new record (the bot's rounds settle into the record on disk).
std::string RunGame(const std::string& args, const std::string& env = "") {
  static int run = 0;
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) /
      ("whole-run-" + std::to_string(getpid()) + "-" + std::to_string(++run));
  std::filesystem::remove_all(dir);
  const std::string cmd = env + std::string(TB_BINARY_DIR) +
                          "/bin/tollivar-bingo --headless --autoplay " + args + " --data-dir " +
                          dir.string() + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << cmd;
  }
  return out;
}

TEST(BotRounds, SameSeedSameRoundsInWholeRuns) {
  const std::string a = RunGame("--rounds 3 --seed 7 --room 0 --cards 3");
  EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 3);
  EXPECT_EQ(RunGame("--rounds 3 --seed 7 --room 0 --cards 3"), a);
  EXPECT_NE(RunGame("--rounds 3 --seed 8 --room 0 --cards 3"), a);
}

// A headless run skips the spins, fades, tints and on-screen fits nobody sees; that must never
// change a round.
TEST(BotRounds, HeadlessRunsPlayAsRunsThatPoseEverything) {
  for (const char* args : {"--offline --seed 42 --rounds 3 --cards 10",
                           "--offline --seed 99 --rounds 3 --cards 10 --powerup Daub5"}) {
    const std::string posed = RunGame(args, "TB_HEADLESS_POSES=1 ");
    EXPECT_EQ(std::count(posed.begin(), posed.end(), '\n'), 3) << args;
    EXPECT_EQ(RunGame(args), posed) << args;
  }
}

TEST(BotRounds, RoundsWithEveryPowerupStayWithinTheRules) {
  const auto lines = PlayRounds(5, eRoom::SunnyDay, 5, 2, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].find("\"powerupsUsed\":[]"), std::string::npos) << lines[0];
}

// Without a server the game plays as ever; every online operation fails quickly and says so.
TEST(BotRounds, PlaysWithNoServerAndOffline) {
  const std::string dir = ::testing::TempDir() + "/tb-noserver";
  std::filesystem::create_directories(dir);
  const std::string config = dir + "/config.json";
  // Port 9 (discard) has no listener on loopback: every request is refused.
  {
    std::ofstream(config)
        << R"({"saveGameUrl":"http://127.0.0.1:9","inviteUrl":"http://127.0.0.1:9/",
      "graphUrl":"http://127.0.0.1:9/graph","storeUrl":"http://127.0.0.1:9/store",
      "bundleUrl":"http://127.0.0.1:9","webUrl":"http://127.0.0.1:9","extra":1})";
  }
  for (const std::string& mode : {"--config " + config, std::string("--offline")}) {
    // A bundle cached by an earlier run of the game would stand in for the download.
    const std::string cmd =
        "XDG_CACHE_HOME='" + dir + "/cache' " + std::string(TB_BINARY_DIR) +
        "/bin/tollivar-bingo --headless --autoplay --rounds 1 --seed 3 --room 0 "
        "--cards 3 --data-dir " +
        dir + " " + mode + " 2>&1";
    std::string out;
    const auto t0 = std::chrono::steady_clock::now();
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      EXPECT_EQ(pclose(p), 0) << cmd;
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(took, 60.0) << mode;
    EXPECT_NE(out.find("\"win\""), std::string::npos) << mode << ": the round was played\n" << out;
    EXPECT_NE(out.find(">>>> Starting LoadAndCacheAssetBundle"), std::string::npos) << mode;
    EXPECT_NE(out.find("BundleService isNetworkError : True"), std::string::npos) << mode;
    EXPECT_NE(out.find("Initialize purchasing"), std::string::npos) << mode;
    if (mode != "--offline") {
      EXPECT_NE(out.find("unknown key \"extra\" ignored"), std::string::npos);
    }
  }
}

TEST(BotRounds, TenCardsInALaterRoom) {
  const auto lines = PlayRounds(3, eRoom::PharaohsTomb, 10, 1);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace

namespace {

// The game on a data directory of its own: tests run in parallel and the game locks its directory.
std::string GameBinary() {
  std::string dir = (std::filesystem::path(::testing::TempDir()) / "tb-cli-XXXXXX").string();
  if (!mkdtemp(dir.data())) ADD_FAILURE() << "mkdtemp failed for " << dir;
  return std::string(TB_BINARY_DIR) + "/bin/tollivar-bingo --data-dir '" + dir + "'";
}

// Exit code of the game run through the shell with `prefix` (environment) and `args`.
int RunStatus(const std::string& prefix, const std::string& args) {
  const std::string cmd = prefix + " " + GameBinary() + " " + args + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without a display the game says so and exits 2 instead of running in an invisible window; an
// offscreen run that was asked for still works.
TEST(GameCommandLine, NoDisplayIsAnErrorUnlessOffscreenWasAskedFor) {
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  EXPECT_EQ(RunStatus(noDisplay, "--scene Game --frames 3"), 2);
  std::string message;
  if (FILE* p = popen((noDisplay + " " + GameBinary() + " --frames 3 2>&1").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) message += buf;
    pclose(p);
  }
  EXPECT_NE(message.find("no display"), std::string::npos) << message;
  EXPECT_NE(message.find("--headless"), std::string::npos) << message;
  EXPECT_EQ(RunStatus(noDisplay, "--headless --scene Game --frames 3"), 0);
}

TEST(GameCommandLine, WindowSizeSetsTheScreenshotSize) {
  const std::string shot = ::testing::TempDir() + "/window_size.png";
  std::filesystem::remove(shot);
  // A windowed run loads fontconfig and Mesa, which keep state they never free; under the
  // sanitizers that is not this test's concern (the suites check our own leaks).
  ASSERT_EQ(
      RunStatus("env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\"",
                "--scene MainMenu --window 640x480 --screenshot " + shot + " --screenshot-at 0.1"),
      0);
  FILE* f = std::fopen(shot.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char header[24] = {};
  ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
  std::fclose(f);
  auto be32 = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  EXPECT_EQ(be32(16), 640);
  EXPECT_EQ(be32(20), 480);
  for (const char* bad : {"--window 640", "--window 0x0", "--window 640x480x2", "--window axb"}) {
    EXPECT_EQ(RunStatus("", bad), 2) << bad;
  }
}

// A screenshot run stops on SIGTERM as a windowed game does: it exits soon, with no picture and
// a failing code, instead of stepping on to a far --screenshot-at.
TEST(GameCommandLine, ScreenshotRunQuitsOnSigterm) {
  const std::string shot = ::testing::TempDir() + "/sigterm.png";
  std::filesystem::remove(shot);
  const std::string log = ::testing::TempDir() + "/sigterm.log";
  // The shell execs the game, so the pid is the game's own.
  const std::string cmd =
      "env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\" " +
      GameBinary() + " --scene Game --window 640x480 --screenshot " + shot +
      " --screenshot-at 86000 >" + log + " 2>&1";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Long enough for the window to open and the round to start stepping.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  pid_t done = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the screenshot run ignored SIGTERM";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_FALSE(std::filesystem::exists(shot));
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("no screenshot written"), std::string::npos) << text;
}

}  // namespace

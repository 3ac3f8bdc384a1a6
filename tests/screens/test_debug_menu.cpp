// The development panel's operations outside a round: the level cap, credits and powerup awards,
// the text area and the engine log, F1, and the round buttons doing nothing without a round.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "root/Rarevu.h"
#include "round/RoundIntroState.h"
#include "screens/DebugMenuController.h"

using namespace tb;

namespace {

class DebugMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Random::InitState(5);
    script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    Rarevu::Instance().SetDataDirectory(::testing::TempDir());
    panel = engine::GameObject::Create("DebugMenu")->AddComponent<DebugMenuController>();
  }
  GameData::GameStats& Stats() { return Rarevu::Instance().GameData().Stats; }

  engine::Engine engine;
  std::shared_ptr<engine::ScriptedInput> script;
  DebugMenuController* panel = nullptr;
};

TEST_F(DebugMenuTest, IncreaseLevelStopsAtThirty) {
  struct Case {
    int before, after;
  };
  for (const Case c : {Case{1, 2}, Case{29, 30}, Case{30, 30}, Case{31, 30}}) {
    Stats().Level = c.before;
    panel->IncreaseLevel();
    EXPECT_EQ(Stats().Level, c.after) << "from level " << c.before;
  }
}

TEST_F(DebugMenuTest, CreditsRiseWithoutTouchingTheLifetimeTotal) {
  Stats().Credits = 60;
  Stats().TotalCredits = 400;
  panel->IncreaseCredits(1000);
  EXPECT_EQ(Stats().Credits, 1060);
  EXPECT_EQ(Stats().TotalCredits, 400);
}

TEST_F(DebugMenuTest, PowerupAwardsGoToTheirClass) {
  const int basic = Stats().CountOwnedPowerups(ePowerupType::Basic);
  const int elite = Stats().CountOwnedPowerups(ePowerupType::Elite);
  panel->IncreaseStandardPowerups(7);
  EXPECT_EQ(Stats().CountOwnedPowerups(ePowerupType::Basic), basic + 7);
  EXPECT_EQ(Stats().CountOwnedPowerups(ePowerupType::Elite), elite);
  panel->IncreaseElitePowerups(4);
  EXPECT_EQ(Stats().CountOwnedPowerups(ePowerupType::Elite), elite + 4);
  EXPECT_EQ(Stats().CountOwnedPowerups(ePowerupType::Basic), basic + 7);
}

TEST_F(DebugMenuTest, LogLinesLandOnceInTheTextAndInTheEngineLog) {
  // The capture is installed before a second panel, whose sink forwards to it.
  engine::ScopedLogCapture capture;
  auto* second = engine::GameObject::Create("Second")->AddComponent<DebugMenuController>();
  second->Log("first line");
  engine::Log::Info("the engine speaks");
  EXPECT_EQ(second->DebugOutput(), "first line\r\nthe engine speaks\r\n");
  EXPECT_TRUE(capture.Contains("first line"));
  EXPECT_TRUE(capture.Contains("the engine speaks"));
  engine::GameObject::Destroy(&second->gameObject());
  engine.RunFrames(1);
  // Gone: its sink no longer collects, and the engine log still reaches the capture.
  engine::Log::Info("after the panel");
  EXPECT_TRUE(capture.Contains("after the panel"));
}

TEST_F(DebugMenuTest, APanelMadeDuringACaptureKeepsItsSinkWhenTheCaptureEnds) {
  engine::ScopedLogCapture outer;
  auto inner = std::make_unique<engine::ScopedLogCapture>();
  auto* second = engine::GameObject::Create("Second")->AddComponent<DebugMenuController>();
  inner.reset();
  engine::Log::Info("after the capture");
  EXPECT_NE(second->DebugOutput().find("after the capture\r\n"), std::string::npos);
  EXPECT_TRUE(outer.Contains("after the capture"));
  engine::GameObject::Destroy(&second->gameObject());
  engine.RunFrames(1);
  // The panel's teardown must not bring back the capture that is gone.
  engine::Log::Info("after the panel");
  EXPECT_TRUE(outer.Contains("after the panel"));
}

TEST_F(DebugMenuTest, APanelGoingDuringACaptureLeavesTheCaptureInPlace) {
  // The fixture's panel was made before this capture.
  engine::ScopedLogCapture capture;
  engine::GameObject::Destroy(&panel->gameObject());
  engine.RunFrames(1);
  capture.Clear();
  engine::Log::Info("still captured");
  EXPECT_TRUE(capture.Contains("still captured"));
}

TEST_F(DebugMenuTest, TheTextKeepsOnlyItsLatestPart) {
  engine::ScopedLogCapture quiet;
  const std::string line(1000, 'x');
  for (int i = 0; i < 100; ++i) panel->Log(line);
  panel->Log("last");
  EXPECT_LE(panel->DebugOutput().size(), DebugMenuController::kMaxOutput);
  EXPECT_NE(panel->DebugOutput().find("last\r\n"), std::string::npos);
  EXPECT_EQ(panel->DebugOutput().front(), 'x');  // cut at a line boundary
}

TEST_F(DebugMenuTest, F1ShowsAndHidesThePanel) {
  EXPECT_FALSE(panel->OverlayVisible());
  const int64_t now = engine.frameCount();
  script->KeyDown(now + 1, engine::Key::F1).KeyUp(now + 2, engine::Key::F1);
  script->KeyDown(now + 4, engine::Key::F1).KeyUp(now + 5, engine::Key::F1);
  engine.RunFrames(3);
  EXPECT_TRUE(panel->OverlayVisible());
  engine.RunFrames(3);
  EXPECT_FALSE(panel->OverlayVisible());
}

TEST_F(DebugMenuTest, RoundButtonsDoNothingOutsideARound) {
  Stats().IncreaseOwnedPowerup(ePowerup::TimeWarp, 2);
  const int owned = Stats().GetOwnedPowerupCount(ePowerup::TimeWarp);
  RoundIntroState::CardCount = 4;
  // The root's own start-up (store, bundle) logs as it finishes; showing the panel starts its text
  // afresh, so only the buttons' output is left to count.
  engine.RunFrames(2);
  panel->ShowDebug();
  panel->RunPowerup(ePowerup::TimeWarp);
  panel->Run_Tsunami();
  panel->FillCard(0);
  panel->ReduceTime();
  panel->SetCardCount(9);
  panel->TestDaubs();
  engine.RunFrames(2);
  EXPECT_EQ(Stats().GetOwnedPowerupCount(ePowerup::TimeWarp), owned);
  EXPECT_EQ(RoundIntroState::CardCount, 4);
  EXPECT_TRUE(panel->OverlayVisible()) << "nothing ran, so the panel stays open";
  EXPECT_EQ(panel->DebugOutput(), "");
}

}  // namespace

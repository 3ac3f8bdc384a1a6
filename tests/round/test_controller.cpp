// The game controller's counters, state registration, HUD buttons and presentation helpers,
// and the effect pool.
#include <gtest/gtest.h>

#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/PowerupMeterController.h"
#include "screens/SettingsPanel.h"

using namespace tb;
using engine::GameObject;

namespace {

// Builds a small scene by hand: one camera object carries both the card view and the controller,
// and the controller's public fields are wired to stand-alone objects. The wiring must be finished
// before the first frame, because scene start uses it, for example to install the settings panel's
// close callback. The fixture holds plain pointers and deletes none of these objects.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    view = cam->AddComponent<GameCardsView>();
    gc = cam->AddComponent<GameController>();
    auto text = [](const char* name) {
      return GameObject::Create(name)->AddComponent<engine::Text>();
    };
    gc->CoinsText = text("coins");
    gc->StarsText = text("stars");
    blocker = GameObject::Create("blocker");
    // Starts hidden, as do the overlay and the settings panel, so finding one active proves that
    // the controller showed it.
    blocker->SetActive(false);
    gc->SkipButtonBlocker = blocker;
    overlay = GameObject::Create("overlay");
    overlay->SetActive(false);
    gc->ExitGameOverlay = overlay;
    auto* panelObject = GameObject::Create("settings");
    panel = panelObject->AddComponent<SettingsPanel>();
    panelObject->SetActive(false);
    gc->SettingsPanel = panel;
    auto* meterObject = GameObject::Create("meter");
    meter = meterObject->AddComponent<PowerupMeterController>();
    // Acts as a probe: it becomes active only once the meter has been told of a press.
    triggered = GameObject::Create("triggered");
    triggered->SetActive(false);
    meter->PowerupButtonTriggered = triggered;
    gc->PowerupMeterController = meter;
    engine.RunFrames(1);  // scene start: states registered, intro entered
  }

  engine::Engine engine;
  GameController* gc = nullptr;
  GameCardsView* view = nullptr;
  GameObject* blocker = nullptr;
  GameObject* overlay = nullptr;
  GameObject* triggered = nullptr;
  SettingsPanel* panel = nullptr;
  PowerupMeterController* meter = nullptr;
};

TEST_F(ControllerTest, SceneStartRegistersTheFiveStatesAndEntersTheIntro) {
  const auto& states = gc->GetStateManager().GetStates();
  ASSERT_EQ(states.size(), 5u);
  // The order is checked as well as the names.
  const char* names[] = {"RoundIntro", "GamePlay", "RoundOver", "Paused", "BonusRound"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(states[i]->GetName(), names[i]);
  ASSERT_NE(gc->GetCurrentState(), nullptr);
  EXPECT_EQ(gc->GetCurrentState()->GetName(), "RoundIntro");
  // GamePlay is registered, yet the getter gives null because it is not the current state. Callers
  // must expect null outside play.
  EXPECT_EQ(gc->GetGamePlayState(), nullptr);
  EXPECT_EQ(engine::Camera::Main()->transparencySortMode(),
            engine::TransparencySortMode::Orthographic);
}

// The setters take a new total, not an increment, so callers add to the getter's value: 0 + 12
// shows as "x12" and puts 12 in the tally. Coins and stars are set to zero first so that the HUD
// text is written at least once before it is read.
TEST_F(ControllerTest, CountersMirrorIntoTheTallyAndTheHud) {
  RoundData& tally = Rarevu::Instance().RoundData();
  gc->SetCoins(0);
  gc->SetStars(0);
  EXPECT_EQ(gc->CoinsText->text, "x0");
  EXPECT_EQ(gc->StarsText->text, "x0");
  gc->SetCoins(gc->GetCoins() + 12);
  gc->SetStars(gc->GetStars() + 3);
  gc->SetXP(gc->GetXP() + 40);
  gc->SetChests(gc->GetChests() + 1);
  gc->SetScore(-5);  // never clamped
  EXPECT_EQ(gc->CoinsText->text, "x12");
  EXPECT_EQ(gc->StarsText->text, "x3");
  EXPECT_EQ(tally.Coins, 12);
  EXPECT_EQ(tally.Stars, 3);
  EXPECT_EQ(tally.XP, 40);
  EXPECT_EQ(tally.Chests, 1);
  EXPECT_EQ(tally.Score, -5);
}

// Counted from the first refusal, the second comes at frame 60, the blocker is still up at frame
// 119 and gone at 120. Had the second call restarted the wait, it would have lasted until frame
// 180. The last 120 frames show that no leftover timer acts on it later.
TEST_F(ControllerTest, RefusedSkipWhileBlockedStartsNoSecondTimer) {
  gc->ShowSkipButton(true);
  EXPECT_TRUE(blocker->activeSelf());
  engine.RunFrames(60);  // 1 s later, a second refused skip
  gc->ShowSkipButton(true);
  engine.RunFrames(59);
  EXPECT_TRUE(blocker->activeSelf());
  engine.RunFrames(1);  // 2 s after the first
  EXPECT_FALSE(blocker->activeSelf());
  engine.RunFrames(120);
  EXPECT_FALSE(blocker->activeSelf());
}

// The 600 frames would be ten seconds of normal time, far beyond the two-second wait. After
// closing, the full 120 frames are run, since none of the wait passed while time stood still.
TEST_F(ControllerTest, QuitOverlayFreezesTimeAndCloseResumesIt) {
  gc->QuitGamePressed();
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  gc->ShowSkipButton(true);
  engine.RunFrames(600);  // frozen: the blocker's timer does not run
  EXPECT_TRUE(blocker->activeSelf());
  gc->QuitGameClosePressed();
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  engine.RunFrames(120);
  EXPECT_FALSE(blocker->activeSelf());
}

// Resuming goes through the panel alone: Close runs the controller's callback, which clears both
// the global flag and the state manager's pause. The two must change together.
TEST_F(ControllerTest, PauseStopsTheStateAndTheSettingsPanelResumes) {
  gc->OnPausePressed();
  EXPECT_TRUE(Rarevu::Instance().Paused);
  EXPECT_TRUE(gc->GetStateManager().GetPaused());
  EXPECT_TRUE(panel->gameObject().activeSelf());
  panel->Close();  // the close callback installed at scene start
  EXPECT_FALSE(Rarevu::Instance().Paused);
  EXPECT_FALSE(gc->GetStateManager().GetPaused());
}

// Two conditions gate the press: the current state must be GamePlay, and no card in the view may
// be locked. The same press is repeated after each change, so only the changed condition can
// explain the result.
TEST_F(ControllerTest, PowerupButtonOnlyWorksDuringPlayWithNoCardLocked) {
  gc->OnPowerupPressed();  // intro: nothing
  EXPECT_FALSE(triggered->activeSelf());
  gc->GetStateManager().ChangeState("GamePlay");
  // The state change takes effect inside the call, with no frame run in between.
  ASSERT_NE(gc->GetGamePlayState(), nullptr);
  auto* card = GameObject::Create("card")->AddComponent<GameCard>();
  view->GameCards.emplace_back(card);
  card->Locked = true;
  gc->OnPowerupPressed();
  EXPECT_FALSE(triggered->activeSelf());  // the meter is not told
  card->Locked = false;
  gc->OnPowerupPressed();
  EXPECT_TRUE(triggered->activeSelf());
}

// The first call runs with no play state and must simply do nothing. Once GamePlay is current, the
// same call reaches its AllowInput, and ResetPowerup takes the level from 3 back to 0.
TEST_F(ControllerTest, InputAndPowerupLevelOnlyReachPlay) {
  gc->SetAllowInput(false);  // intro: nothing to change
  gc->GetStateManager().ChangeState("GamePlay");
  GamePlayState* play = gc->GetGamePlayState();
  ASSERT_NE(play, nullptr);
  gc->SetAllowInput(false);
  EXPECT_FALSE(play->AllowInput);
  play->PowerupLevel = 3;
  gc->ResetPowerup();
  EXPECT_EQ(play->PowerupLevel, 0);
}

// With zero delay the callback runs before SpawnUIAnim returns, so it must not depend on anything
// the caller sets up afterwards. The prefab is still built exactly once, and the object is looked
// for only after a further frame.
TEST_F(ControllerTest, UIAnimWithNoDelayIsGoneInTheSameFrame) {
  bool done = false;
  int built = 0;
  const engine::Prefab anim = engine::Prefab::FromCode("anim", [&](GameObject&) { ++built; });
  gc->SpawnUIAnim(anim, 0, {10, 20, 0}, [&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(built, 1);
  engine.RunFrames(1);
  EXPECT_EQ(GameObject::Find("ui_anim"), nullptr);
}

// Half a second is 30 frames: the callback has not run at 29 and has at 30. The object's removal
// is checked one frame after that, not at the moment of the callback.
TEST_F(ControllerTest, WorldAnimLivesForItsDuration) {
  bool done = false;
  const engine::Prefab anim = engine::Prefab::FromCode("anim", [](GameObject&) {});
  gc->SpawnWorldAnim(anim, 0.5f, {1, 2, 3}, [&] { done = true; });
  GameObject* live = GameObject::Find("puanim");
  ASSERT_NE(live, nullptr);
  EXPECT_FLOAT_EQ(live->transform().position().z, 3);
  engine.RunFrames(29);
  EXPECT_FALSE(done);
  engine.RunFrames(1);
  EXPECT_TRUE(done);
  engine.RunFrames(1);
  EXPECT_EQ(GameObject::Find("puanim"), nullptr);
}

// The marker is one reused object that is moved and switched on, not spawned. Its height is the
// point's 2 plus an offset of 0.1, giving 2.1, compared with a tolerance because of float
// rounding.
TEST_F(ControllerTest, RicochetShowsBrieflyAboveThePoint) {
  auto* ricochet = GameObject::Create("ricochet");
  ricochet->SetActive(false);
  gc->Ricochet = ricochet;
  gc->ShowRicochet({1, 2, 3}, {2, 2, 2});
  EXPECT_TRUE(ricochet->activeSelf());
  EXPECT_NEAR(ricochet->transform().localPosition().y, 2.1f, 1e-5);
  engine.RunFrames(12);  // 0.2 s
  EXPECT_FALSE(ricochet->activeSelf());
}

}  // namespace

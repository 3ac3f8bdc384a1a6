// The powerup information panel in a round: the meter's first offer opens it paused, it names
// the powerup, and its button resumes the round.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/PowerupsManager.h"
#include "content/Scenes.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"
#include "screens/PowerupInfoController.h"

using namespace tb;

namespace {

// Starts the "Game" scene headless, waits for play to begin and raises the powerup level until the
// panel opens on its own. The root's statistics are set up before the scene loads: powerups are
// reset and five SuperStars added, so the offered name can be checked. The controller is looked up
// on the main camera, and its state manager tells whether the round is paused. The OK button then
// has to close the panel and end the pause together.
TEST(PowerupInfoInRound, FirstOfferShowsThePanelAndItsButtonResumes) {
  engine::Engine engine;
  engine::Random::InitState(21);
  content::RegisterScenes();
  Rarevu& root = Rarevu::Instance();
  root.SetDataDirectory(::testing::TempDir());
  root.CurrentRoom = eRoom::SunnyDay;
  root.GameData().Stats.ResetPowerups();
  root.GameData().SetOption("usedpowerups", 0);
  root.GameData().Stats.IncreaseOwnedPowerup(ePowerup::SuperStar, 5);
  RoundIntroState::CardCount = 3;
  engine::SceneManager::LoadScene("Game");
  auto controller = [] {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->gameObject().GetComponent<GameController>() : nullptr;
  };
  // The play state does not exist during the intro, so the loop steps one frame at a time, up to
  // 1800, and looks the controller up afresh on each pass.
  for (int i = 0; i < 60 * 30 && !(controller() && controller()->GetGamePlayState()); ++i)
    engine.RunFrames(1);
  GameController* gc = controller();
  ASSERT_NE(gc, nullptr);
  GamePlayState& play = *gc->GetGamePlayState();
  engine.RunFrames(1);
  for (int i = 0; i < 3; ++i) play.SetPowerupLevel(play.PowerupLevel + 1);
  engine.RunFrames(30);
  ASSERT_TRUE(gc->GetStateManager().GetPaused());
  auto* info = gc->PowerupInfoPanel.Get()->GetComponent<PowerupInfoController>();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->Showing());
  EXPECT_EQ(info->PowerupNameText.Get()->text, "Super Star");
  EXPECT_EQ(info->PowerupDescriptionText.Get()->text,
            PowerupsManager::GetPowerupDescription(ePowerup::SuperStar).value());
  engine::GameObject* ok = nullptr;
  for (engine::Transform* t : gc->PowerupInfoPanel.Get()->transform().Find("Box")->children()) {
    if (t->gameObject().name() == "Ok") ok = &t->gameObject();
  }
  ASSERT_NE(ok, nullptr);
  // Invoking onClick runs whatever is wired to the button, so a missing connection fails here too.
  ok->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_FALSE(info->Showing());
  EXPECT_FALSE(gc->GetStateManager().GetPaused());
  EXPECT_FALSE(root.Paused);
}

}  // namespace

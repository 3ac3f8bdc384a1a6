// The plain results screen between rounds.
#include "content/Palette.h"
#include "content/Scenes.h"
#include "content/UIBuilder.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "screens/RoundSummaryScreen.h"

namespace tb::content {

using engine::GameObject;

void BuildRoundOverScene() {
  CreatePersistentObjects();
  auto* camObject = GameObject::Create("Main Camera");
  camObject->SetTag("MainCamera");
  camObject->AddComponent<engine::Camera>()->SetBackgroundColor(palette::kNight);
  GameObject* canvas = MakeCanvas("ResultsCanvas");
  engine::Transform* c = &canvas->transform();
  MakePanel("Background", c, {0, 0}, {0, 0}, palette::kNight, Anchor::Stretch());
  MakeText("Title", c, "ROUND OVER", {0, 330}, {1600, 180}, 130, palette::kGold,
           engine::TextAnchor::MiddleCenter, true);
  engine::Image* box = MakePanel("Box", c, {0, 40}, {1300, 360}, palette::kPanel);
  engine::Text* summary = MakeText("Summary", &box->transform(), "", {0, 0}, {1240, 320}, 56,
                                   palette::kCream, engine::TextAnchor::MiddleCenter, true);
  auto* screen = canvas->AddComponent<RoundSummaryScreen>();
  screen->SummaryText = summary;
  screen->NextRound = [] { engine::SceneManager::LoadScene("Game"); };
  MakeButton("Again", c, "PLAY AGAIN", {-280, -300}, {480, 140}, palette::kGreen,
             [screen] { screen->StartNextRound(); }, Anchor::Center(), 56);
  MakeButton("Menu", c, "MAIN MENU", {280, -300}, {480, 140}, palette::kMagenta, [] {
    engine::SceneManager::LoadScene("MainMenu");
  }, Anchor::Center(), 56);
}

}  // namespace tb::content

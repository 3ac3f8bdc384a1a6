/*
 * Opens an overlay scene on top of the current one and steps through its pages with one counter,
 * TutorialStage. Both buttons take the same step, and each step removes the old page before making
 * the next. LoadTutorial sets Mini before it loads the scene, because Pages() reads it to choose
 * the list.
 */
#include "screens/TutorialController.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "screens/KeyboardNavigator.h"
#include "screens/ScreenActions.h"

namespace tb {

int TutorialController::Mini = 0;

namespace {
using ui::SetActive;
}  // namespace

void TutorialController::LoadTutorial(int mini) {
  Mini = mini;
  // Once is enough: a second press while it is open shows the pages it already has.
  if (!IsOpen()) engine::SceneManager::LoadScene(kScene, engine::LoadSceneMode::Additive);
  Rarevu& root = Rarevu::Instance();
  root.GameData().SetOption("tutorial", 1);
  root.SaveGame(false);
}

bool TutorialController::IsOpen() {
  return engine::SceneManager::GetSceneByName(kScene) != nullptr;
}

void TutorialController::OnEnable() { Show(); }

void TutorialController::Show() {
  TutorialStage = 0;
  MoveToStage();
}

void TutorialController::Update() {
  if (engine::Input::GetKeyDown(engine::Key::Escape) && !KeyboardNavigator::EscapeTaken()) {
    // Claims the key press, so that code which asks EscapeTaken first, as this does, leaves it
    // alone.
    KeyboardNavigator::TakeEscape();
    ExitPressed();
  }
}

void TutorialController::MoveToStage() {
  const auto& pages = Pages();
  const int n = static_cast<int>(pages.size());
  // Stage 0 is the intro and stage k shows pages[k - 1]. With three pages, stage 3 shows pages[2]
  // and the next OK makes 4, which closes the overlay.
  if (TutorialStage > n) {
    Close();
    return;
  }
  if (auto* page = Page.Get()) engine::GameObject::Destroy(page);
  // Cleared at once, because the intro or a missing canvas puts no new page in its place.
  Page.Reset();
  const bool intro = TutorialStage == 0;
  SetActive(Background1, intro);
  SetActive(StartButton, intro);
  SetActive(Background2, !intro);
  SetActive(OkButton, !intro);
  if (!intro) {
    if (auto* parent = Canvas.Get())
      Page = pages[static_cast<size_t>(TutorialStage - 1)].Instantiate(parent);
  }
  SetActive(CreditsArrow, TutorialStage == 1);
  SetActive(Bonus, TutorialStage == 1);
}

void TutorialController::StartPressed() {
  ui::ButtonSound();
  ++TutorialStage;
  MoveToStage();
}

void TutorialController::OkPressed() { StartPressed(); }

void TutorialController::ExitPressed() { Close(); }

void TutorialController::Close() {
  engine::SceneManager::UnloadScene(kScene);
  // Hides the overlay now, without relying on the unload being finished when the call returns.
  gameObject().SetActive(false);
}

}  // namespace tb

/*
 * Loads and unloads the scene named kScene, and whether that scene is loaded is the only record of
 * the overlay being open.
 */
#include "screens/CreditsController.h"

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "round/AudioManager.h"
#include "screens/KeyboardNavigator.h"
#include "screens/ScreenActions.h"

namespace tb {

void CreditsController::LoadCredits() {
  if (!IsOpen()) engine::SceneManager::LoadScene(kScene, engine::LoadSceneMode::Additive);
}

bool CreditsController::IsOpen() { return engine::SceneManager::GetSceneByName(kScene) != nullptr; }

void CreditsController::ClosePressed() {
  ui::ButtonSound();
  engine::SceneManager::UnloadScene(kScene);
  gameObject().SetActive(false);
}

void CreditsController::Update() {
  // Escape is claimed before closing, so other code that checks EscapeTaken leaves the same key
  // press alone.
  if (engine::Input::GetKeyDown(engine::Key::Escape) && !KeyboardNavigator::EscapeTaken()) {
    KeyboardNavigator::TakeEscape();
    ClosePressed();
  }
}

}  // namespace tb

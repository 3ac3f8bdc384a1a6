/*
 * Loads the main menu when Escape goes down or the button calls the same method.
 */
#include "screens/TeamController.h"

#include "engine/Input.h"
#include "engine/Scene.h"

namespace tb {

void TeamController::OnBackToMainMenu() { engine::SceneManager::LoadScene("MainMenu"); }

void TeamController::Update() {
  if (engine::Input::GetKeyDown(engine::Key::Escape)) OnBackToMainMenu();
}

}  // namespace tb

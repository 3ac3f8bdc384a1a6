/*
 * Loads the main menu scene, either on request or when Update sees Escape go down.
 */
#include "screens/InboxController.h"

#include "engine/Input.h"
#include "engine/Scene.h"

namespace tb {

void InboxController::OnBackToMainMenu() { engine::SceneManager::LoadScene("MainMenu"); }

void InboxController::Update() {
  if (engine::Input::GetKeyDown(engine::Key::Escape)) OnBackToMainMenu();
}

}  // namespace tb

/*
 * Extends the shared settings panel with ways into the tutorial, the credits and a support mail,
 * and with closing by Escape. Start runs the base set-up first and then decides once whether the
 * full-screen switch shows. Update gives way to an open overlay, and to anyone who has already
 * taken this Escape press.
 */
#include "screens/OptionsMenuController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "round/AudioManager.h"
#include "screens/CreditsController.h"
#include "screens/KeyboardNavigator.h"
#include "screens/ScreenActions.h"
#include "screens/TutorialController.h"

namespace tb {

namespace {
using ui::ButtonSound;

bool PlatformHasFullscreen() {
  engine::Engine* e = engine::Engine::TryCurrent();
  return e && e->platform() && e->platform()->hasFullscreen();
}
}  // namespace

void OptionsMenuController::Start() {
  SettingsPanel::Start();
  if (auto* button = FullscreenButton.Get()) button->SetActive(PlatformHasFullscreen());
}

bool OptionsMenuController::IsShowing() const { return gameObject().activeInHierarchy(); }

void OptionsMenuController::Update() {
  // An overlay opened from here (tutorial, credits) takes Escape first.
  if (TutorialController::IsOpen() || CreditsController::IsOpen()) return;
  if (engine::Input::GetKeyDown(engine::Key::Escape) && !KeyboardNavigator::EscapeTaken()) {
    // Claimed before closing, so code that asks EscapeTaken afterwards leaves the same press
    // alone.
    KeyboardNavigator::TakeEscape();
    ClosePressed();
  }
}

void OptionsMenuController::TutorialPressed() {
  ButtonSound();
  TutorialController::LoadTutorial(0);
}

void OptionsMenuController::AboutPressed() {
  ButtonSound();
  CreditsController::LoadCredits();
}

void OptionsMenuController::SupportPressed() {
  ButtonSound();
  engine::Engine* e = engine::Engine::TryCurrent();
  // A missing engine, a missing platform and a refused address all end alike: a log line and no
  // message on the panel.
  if (!e || !e->platform() || !e->platform()->OpenURL("mailto:" + SupportEmail)) {
    engine::Log::Info("No mail application to write to support");
  }
}

}  // namespace tb

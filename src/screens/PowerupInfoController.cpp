/*
 * Fills the panel from the powerup catalogue and, on closing, resumes the round if the main camera
 * carries its controller.
 */
#include "screens/PowerupInfoController.h"

#include "catalogue/PowerupsManager.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "screens/ScreenActions.h"

namespace tb {

void PowerupInfoController::SetPowerup(ePowerup powerup) {
  // A powerup of value 0 wraps to a huge unsigned index, which the size test below rejects, so the
  // picture stays as it was.
  const size_t index = static_cast<size_t>(powerup) - 1;
  if (engine::Image* i = PowerupIcon.Get(); i && index < PowerupSprites.size())
    i->SetSprite(PowerupSprites[index]);
  // Without a catalogue entry the text is blanked, so the previous powerup's words do not linger.
  if (engine::Text* t = PowerupDescriptionText.Get())
    t->text = PowerupsManager::GetPowerupDescription(powerup).value_or("");
  if (engine::Text* t = PowerupNameText.Get())
    t->text = PowerupsManager::GetPowerupName(powerup).value_or("");
}

GameController* PowerupInfoController::GetGameController() {
  if (!_GameController) {
    if (engine::Camera* cam = engine::Camera::Main())
      _GameController = cam->gameObject().GetComponent<GameController>();
  }
  return _GameController.Get();
}

void PowerupInfoController::CloseButtonPressed() {
  ui::ButtonSound();
  if (GameController* gc = GetGameController()) gc->ResumeCallback();
  gameObject().SetActive(false);
}

}  // namespace tb

#include "round/PowerupMeterController.h"

#include "round/AudioManager.h"

namespace tb {

void PowerupMeterController::PowerupTriggered() {
  if (auto* o = PowerupButtonTriggered.Get()) o->SetActive(true);
  if (auto* o = PowerupButtonElectricity.Get()) o->SetActive(false);
  AudioManager::Instance().StopSound(AudioManager::CHANNEL_POWERUP_PULSE);
}

}  // namespace tb

#pragma once
// PowerupMeterController: the powerup meter of the HUD. Daubs fill it; full levels offer a
// powerup from the round's set; a cooldown follows each use.

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace tb {

class PowerupMeterController : public engine::Behaviour {
 public:
  engine::Handle<engine::GameObject> PowerupButtonTriggered;
  engine::Handle<engine::GameObject> PowerupButtonElectricity;

  // Just before the offered powerup is used: the button shows it was triggered and the ready
  // pulse stops.
  void PowerupTriggered();
};

}  // namespace tb

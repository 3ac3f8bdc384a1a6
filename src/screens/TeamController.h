#pragma once
// TeamController: the team hub screen (scene "Team"), a placeholder for now: it only leads back
// to the main menu (its button, or Escape).

#include "engine/Behaviour.h"

namespace tb {

class TeamController : public engine::Behaviour {
 public:
  void OnBackToMainMenu();

 protected:
  void Update() override;
};

}  // namespace tb

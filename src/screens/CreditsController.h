#pragma once
// CreditsController: the credits overlay (scene "Credits", loaded on top of the current screen):
// who made the game and the libraries it is built on, with their licences.

#include "engine/Behaviour.h"

namespace tb {

class CreditsController : public engine::Behaviour {
 public:
  static constexpr const char* kScene = "Credits";

  static void LoadCredits();
  static bool IsOpen();
  // Button sound, then closes the overlay (also Escape).
  void ClosePressed();

 protected:
  void Update() override;
};

}  // namespace tb

#pragma once
// FullscreenButton: switches the window between full screen and windowed as soon as the pointer
// goes down on it (F11 does the same anywhere).

#include "engine/Behaviour.h"

namespace tb {

class FullscreenButton : public engine::Behaviour {
 public:
  // Switches to the other mode; false where the platform has no full-screen mode.
  static bool Toggle();

 protected:
  void Update() override;
};

}  // namespace tb

#pragma once
// ZoomText: grows its object's scale up to a maximum, holds it briefly, then hides the object.
// With the defaults it grows from 1 to 2.5 in about 0.75 s, holds for about 0.25 s and hides.

#include "engine/Behaviour.h"

namespace tb {

class ZoomText : public engine::Behaviour {
 public:
  float Scale = 1.0f;
  float MaxScale = 2.5f;
  float Speed = 2.0f;  // scale units per second; rises a little every frame

  // How far past MaxScale the scale runs on (unseen) before the object hides.
  static constexpr float kHoldOvershoot = 0.5f;
  static constexpr float kSpeedGainPerFrame = 0.002f;

 protected:
  void Update() override;
};

}  // namespace tb

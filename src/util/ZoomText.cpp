/*
 * Lets the scale run on past the maximum while drawing it clamped, so the overshoot itself times
 * the hold.
 */
#include "util/ZoomText.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace tb {

void ZoomText::Update() {
  Scale += Speed * engine::Time::deltaTime();
  Speed += kSpeedGainPerFrame;
  transform().SetLocalScale(engine::Vec3(std::min(Scale, MaxScale)));
  if (Scale >= MaxScale + kHoldOvershoot) gameObject().SetActive(false);
}

}  // namespace tb

#include "screens/PressFeedback.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace tb {

void PressFeedback::LateUpdate() {
  const auto* button = gameObject().GetComponent<engine::Button>();
  const float target = button && button->isPressed() ? kPressedScale : 1.0f;
  // Quick both ways; in real time, so it also works while the game's clock is stopped.
  const float step = 2.0f * engine::Time::unscaledDeltaTime();
  scale_ = scale_ < target ? std::min(target, scale_ + step) : std::max(target, scale_ - step);
  gameObject().transform().SetLocalScale(engine::Vec3(scale_, scale_, 1.0f));
}

}  // namespace tb

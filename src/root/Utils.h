#pragma once
// Utils: small shared operations of the screens and the round.

#include <functional>
#include <string>

#include "engine/Coroutine.h"
#include "engine/MathTypes.h"

namespace engine {
class Behaviour;
class Camera;
class GameObject;
class RectTransform;
}  // namespace engine

namespace tb {

class Utils {
 public:
  // Whole seconds as H:MM:SS ("01:02:05"), or "01 HRS 02 MIN 05 SEC" with the postfix. Below
  // 36000 s the hours get a leading "0".
  static std::string TimeToHMSString(float seconds, bool postfix);
  // Resizes a bar to original size x value / max_value (truncated), in width or height.
  static void SetBarRect(float value, float max_value, const engine::Rect& original_rect,
                         engine::RectTransform& target, bool use_width);
  // A world position in canvas units relative to the canvas centre (main camera if none given).
  static engine::Vec2 WorldToCanvas(const engine::RectTransform& canvas,
                                    const engine::Vec3& world_position,
                                    const engine::Camera* camera = nullptr);
  // Sets the layer of `obj` and all its descendants.
  static void SetLayerRecurse(engine::GameObject& obj, int layer);
  // Runs `action` on `caller` after `delay` seconds (ends with the caller).
  static engine::CoroutineId RunAfterDelay(engine::Behaviour& caller, float delay,
                                           std::function<void()> action);
};

}  // namespace tb

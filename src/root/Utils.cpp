/*
 * Formats play times, resizes bars, maps world points onto a canvas, sets layers and delays
 * callbacks. The functions share no state and work on the engine objects handed to them; only the
 * canvas mapping may fetch one itself, the main camera.
 */
#include "root/Utils.h"

#include <cmath>
#include <limits>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

namespace tb {

namespace {
std::string TwoDigits(long v) { return (v < 10 ? "0" : "") + std::to_string(v); }
}  // namespace

std::string Utils::TimeToHMSString(float seconds, bool postfix) {
  // Negative and NaN read as 0; a time past the range of long (infinity too) as its top, since
  // converting such a float is undefined.
  constexpr float kTop = static_cast<float>(std::numeric_limits<long>::max());
  // Written as !(seconds > 0) because a comparison with NaN is false, so NaN takes the 0 branch as
  // well.
  const long total = !(seconds > 0)    ? 0
                     : seconds >= kTop ? std::numeric_limits<long>::max()
                                       : static_cast<long>(seconds);
  const long h = total / 3600;
  const long m = (total / 60) % 60;
  const long s = total % 60;
  // 35999 s is 9:59:59, the last time with a one-digit hour: 3725 s gives "01:02:05" and 36000 s
  // gives "10:00:00".
  std::string out = total <= 35999 ? "0" : "";
  out += std::to_string(h);
  out += postfix ? " HRS " : ":";
  out += TwoDigits(m);
  out += postfix ? " MIN " : ":";
  out += TwoDigits(s);
  if (postfix) out += " SEC";
  return out;
}

void Utils::SetBarRect(float value, float max_value, const engine::Rect& original_rect,
                       engine::RectTransform& target, bool use_width) {
  const float ratio = max_value != 0 ? value / max_value : 0.0f;
  const engine::Vec2 size = target.size();
  engine::Vec2 delta = target.sizeDelta();
  if (use_width) {
    // Size delta is relative to the anchors, so it is changed by wanted minus present size.
    // Original width 200 at ratio 0.333 wants 66; a bar now 100 wide gets -34.
    delta.x += std::trunc(original_rect.width * ratio) - size.x;
  } else {
    delta.y += std::trunc(original_rect.height * ratio) - size.y;
  }
  target.SetSizeDelta(delta);
  // A nudge along the depth axis and back marks the bar for redrawing.
  engine::Transform& t = target.transform();
  engine::Vec3 p = t.localPosition();
  t.SetLocalPosition(p + engine::Vec3(0, 0, 1));
  t.SetLocalPosition(p);
}

engine::Vec2 Utils::WorldToCanvas(const engine::RectTransform& canvas,
                                  const engine::Vec3& world_position,
                                  const engine::Camera* camera) {
  if (!camera) camera = engine::Camera::Main();
  if (!camera) return {0, 0};
  const engine::Vec3 vp = camera->WorldToViewportPoint(world_position);
  const engine::Vec2 size = canvas.size();
  // Viewport x and y run from 0 to 1 and 0.5 must land on 0: x = 0.75 on a canvas 800 wide gives
  // 600 - 400 = 200.
  return {vp.x * size.x - size.x * 0.5f, vp.y * size.y - size.y * 0.5f};
}

void Utils::SetLayerRecurse(engine::GameObject& obj, int layer) {
  obj.SetLayer(layer);
  for (engine::Transform* c : obj.transform().children()) SetLayerRecurse(c->gameObject(), layer);
}

namespace {
// The action is taken by value so that the coroutine owns it while it waits; a reference could
// dangle by then.
engine::Coroutine AfterDelay(float delay, std::function<void()> action) {
  co_await engine::WaitForSeconds(delay);
  if (action) action();
}
}  // namespace

engine::CoroutineId Utils::RunAfterDelay(engine::Behaviour& caller, float delay,
                                         std::function<void()> action) {
  return caller.StartCoroutine(AfterDelay(delay, std::move(action)));
}

}  // namespace tb

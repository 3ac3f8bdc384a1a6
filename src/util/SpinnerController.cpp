#include "util/SpinnerController.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Time.h"

namespace tb {

engine::Color SpinnerController::HueColour(float hue) {
  const float h = (hue - std::floor(hue)) * 6.0f;
  const int sector = static_cast<int>(h) % 6;
  const float f = h - std::floor(h);
  switch (sector) {
    case 0:
      return {1, f, 0};
    case 1:
      return {1 - f, 1, 0};
    case 2:
      return {0, 1, f};
    case 3:
      return {0, 1 - f, 1};
    case 4:
      return {f, 0, 1};
    default:
      return {1, 0, 1 - f};
  }
}

void SpinnerController::Start() { _Renderer = GetComponent<engine::MeshRenderer>(); }

void SpinnerController::Update() {
  const float dt = engine::Time::deltaTime();
  // Unseen frames keep the clock but skip the pose and colour.
  const bool drawing = engine::Engine::Current().drawing();
  if (drawing) transform().SetLocalRotation(engine::AngleAxis(_Angle, engine::Vec3(0, 0, 1)));
  // Kept within one turn so a long-running spinner never loses precision.
  _Angle = std::fmod(_Angle + Speed * dt, 360.0f);
  if (CycleColours) {
    if (engine::MeshRenderer* renderer = _Renderer.Get(); renderer && drawing) {
      renderer->material().SetColor(HueColour(_Hue));
    }
    _Hue += dt;
    if (_Hue > 1.0f) _Hue -= 1.0f;
  }
}

}  // namespace tb

#pragma once
// SpinnerController: spins its object about the z axis, optionally cycling the colour of the
// object's material through the hues.

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {
class MeshRenderer;
}

namespace tb {

class SpinnerController : public engine::Behaviour {
 public:
  bool CycleColours = false;
  float Speed = 1.0f;  // degrees per second

  float Angle() const { return _Angle; }
  float Hue() const { return _Hue; }

  // The fully saturated, full-value colour of `hue` (0..1: red, yellow, green, cyan, blue,
  // magenta, back to red).
  static engine::Color HueColour(float hue);

 protected:
  void Start() override;
  void Update() override;

 private:
  float _Angle = 0.0f;
  float _Hue = 0.0f;
  engine::Handle<engine::MeshRenderer> _Renderer;
};

}  // namespace tb

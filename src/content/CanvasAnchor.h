#pragma once
// CanvasAnchor: keeps a world object (a trophy, an item's holder) over a canvas rect, at a fixed
// depth in front of the main camera, scaled so one local unit spans `UnitsPerRect` of the rect's
// height. The 3D slots of the hub screens thereby follow the canvas layout on every screen shape,
// and a ray through the rect finds the object.

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {
class RectTransform;
}

namespace tb::content {

class CanvasAnchor : public engine::Behaviour {
 public:
  engine::Handle<engine::RectTransform> Target;
  // Distance along the camera's view axis.
  float Depth = 10.0f;
  // Local units across the rect's height.
  float UnitsPerRect = 1.0f;

  void Place();

 protected:
  void Start() override { Place(); }
  void LateUpdate() override { Place(); }
};

}  // namespace tb::content

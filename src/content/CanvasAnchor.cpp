/*
 * Projects two points of the target rect into the world and takes the object's position and size
 * from them.
 */
#include "content/CanvasAnchor.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/UI.h"

namespace tb::content {

void CanvasAnchor::Place() {
  engine::Camera* cam = engine::Camera::Main();
  engine::RectTransform* rt = Target.Get();
  // Without a camera or target the object keeps its last place.
  if (!cam || !rt) return;
  const engine::Rect r = rt->GetScreenRect();
  // The points at `Depth` along the view axis under the rect's centre and its top edge.
  auto at = [&](engine::Vec2 pixel) {
    const engine::Ray ray = cam->ScreenPointToRay(pixel);
    const engine::Vec3 forward = cam->transform().forward();
    const float along = glm::dot(ray.direction, forward);
    // A slanted ray must run further to reach the same depth: at 0.8 along the axis, Depth 10
    // needs 12.5. The threshold avoids dividing by nearly zero.
    return ray.GetPoint(along > 1e-4f ? Depth / along : Depth);
  };
  const engine::Vec3 centre = at(r.center());
  const engine::Vec3 top = at(engine::Vec2(r.center().x, r.y + r.height));
  const float height = 2.0f * glm::length(top - centre);
  transform().SetPosition(centre);
  if (UnitsPerRect > 0) transform().SetLocalScale(engine::Vec3(height / UnitsPerRect));
}

}  // namespace tb::content

/*
 * Derives view and projection matrices from the transform, lens settings and target size, and
 * converts points between world, viewport and screen space. Camera space is left-handed with z
 * pointing forward. Screen conversions go through viewport space, where 0 to 1 spans the camera's
 * pixel rectangle, and z carries the camera-space depth throughout. Cameras register on attach,
 * and the static lookups filter and order that registry.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Transform.h"
#include "engine/detail/EngineInternals.h"

namespace engine {
namespace {
// Creation counter for stable ordering among cameras of equal depth (registries are unordered).
uint64_t NextCameraOrder() {
  static uint64_t next = 0;
  return ++next;
}
constexpr float kTinyW = 1e-8f;
}  // namespace

Camera::Camera() : order_(NextCameraOrder()) {}

bool Camera::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

TransparencySortMode Camera::effectiveSortMode() const {
  if (sortMode_ != TransparencySortMode::Default) return sortMode_;
  return orthographic_ ? TransparencySortMode::Orthographic : TransparencySortMode::Perspective;
}

// The two modes differ off axis: a point at (3, 0, 4) in camera space gives 4 in orthographic
// mode, its depth, and 5 in the other case, its straight distance.
float Camera::SortDistance(const Vec3& world) const {
  if (effectiveSortMode() == TransparencySortMode::Orthographic) {
    return Vec3(worldToCameraMatrix() * Vec4(world, 1.0f)).z;
  }
  return glm::length(world - transform().position());
}

Vec2 Camera::targetSize() const {
  if (target_) return target_->size();
  if (Engine* e = Engine::TryCurrent()) return e->ScreenSize();
  return {1280.0f, 720.0f};
}

Rect Camera::pixelRect() const {
  const Vec2 s = targetSize();
  return {rect_.x * s.x, rect_.y * s.y, rect_.width * s.x, rect_.height * s.y};
}

// A half-width rectangle on a 1280 by 720 target gives 640 / 720, about 0.89. An empty height
// gives 1 instead of a division by zero.
float Camera::aspect() const {
  const Rect r = pixelRect();
  return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Mat4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic_) {
    // The size is half the visible height: 5 with an aspect of 1.6 shows 16 by 10 units.
    const float h = orthographicSize_;
    return glm::orthoLH_NO(-h * a, h * a, -h, h, near_, far_);
  }
  return glm::perspectiveLH_NO(glm::radians(fieldOfView_), a, near_, far_);
}

// Built from position and rotation only, so the transform's scale does not affect the view.
Mat4 Camera::cameraToWorldMatrix() const {
  const Transform& t = transform();
  return glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Inverts cameraToWorldMatrix by undoing the translation and then the rotation. The conjugate is
  // the inverse only for a unit quaternion.
  return glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(Mat4(1.0f), -t.position());
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec4 cam = worldToCameraMatrix() * Vec4(world, 1.0f);
  Vec4 clip = projectionMatrix() * cam;
  // In perspective w equals the camera-space depth, so it nears zero for points in the camera's
  // own plane. The substitute keeps the sign, so a point just behind stays behind.
  if (std::fabs(clip.w) < kTinyW) clip.w = clip.w < 0 ? -kTinyW : kTinyW;
  const Vec2 ndc = Vec2(clip) / clip.w;
  // The third value is the depth in world units, not the projected one; ViewportToWorldPoint needs
  // it to reverse the conversion.
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, cam.z};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  const Vec2 ndc = Vec2(viewport) * 2.0f - 1.0f;
  const float a = aspect();
  Vec3 cam;
  if (orthographic_) {
    cam = {ndc.x * orthographicSize_ * a, ndc.y * orthographicSize_, viewport.z};
  } else {
    const float t = std::tan(glm::radians(fieldOfView_) * 0.5f);
    // Half the visible height at a depth is depth times t. With a 90 degree field of view and
    // depth 10 that is 10, so viewport y 0.75 becomes ndc 0.5 and lands at y = 5.
    cam = {ndc.x * viewport.z * t * a, ndc.y * viewport.z * t, viewport.z};
  }
  return Vec3(cameraToWorldMatrix() * Vec4(cam, 1.0f));
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& viewport) const {
  const Rect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& screen) const {
  const Rect r = pixelRect();
  return {r.width != 0.0f ? (screen.x - r.x) / r.width : 0.0f,
          r.height != 0.0f ? (screen.y - r.y) / r.height : 0.0f, screen.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
  Ray ray;
  // The ray begins on the near plane, not at the camera position.
  ray.origin = ViewportToWorldPoint(Vec3(viewport, near_));
  if (orthographic_) {
    ray.direction = transform().forward();
  } else {
    const Vec3 d = ray.origin - transform().position();
    const float len = glm::length(d);
    // With a near distance of 0 the origin coincides with the camera and there is no direction to
    // normalise, so forward is used.
    ray.direction = len > 0.0f ? d / len : transform().forward();
  }
  return ray;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  return ViewportPointToRay(Vec2(ScreenToViewportPoint(Vec3(screen, 0.0f))));
}

Camera* Camera::Main() {
  Engine* e = Engine::TryCurrent();
  if (!e) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : e->Registry<Camera>()) {
    if (!c->isActiveAndEnabled() || !c->gameObject().CompareTag("MainCamera")) continue;
    // The lowest depth wins and the earlier created camera breaks a tie, so the result does not
    // depend on registry order.
    if (!best || c->depth_ < best->depth_ ||
        (c->depth_ == best->depth_ && c->order_ < best->order_)) {
      best = c;
    }
  }
  return best;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  allCameras(out);
  return out;
}

void Camera::allCameras(std::vector<Camera*>& out) {
  // Cleared before the engine check, so the caller gets an empty list when no engine exists.
  // Reusing one vector across calls saves allocations.
  out.clear();
  Engine* e = Engine::TryCurrent();
  if (!e) return;
  for (Camera* c : e->Registry<Camera>()) {
    if (c->isActiveAndEnabled()) out.push_back(c);
  }
  std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    // Creation order makes equal depths comparable, which std::sort needs for a repeatable result
    // because it is not stable.
    return a->depth_ != b->depth_ ? a->depth_ < b->depth_ : a->order_ < b->order_;
  });
}

void Camera::OnAttached() { detail::EngineInternals::Register(Engine::Current(), this); }
void Camera::OnDetaching() { detail::EngineInternals::Unregister(Engine::Current(), this); }

}  // namespace engine

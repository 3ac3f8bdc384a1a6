#include "engine/MathTypes.h"

#include <cmath>

namespace engine {

Color Color::FromRGBA8(uint32_t rgba) {
  return {static_cast<float>((rgba >> 24) & 0xffu) / 255.0f,
          static_cast<float>((rgba >> 16) & 0xffu) / 255.0f,
          static_cast<float>((rgba >> 8) & 0xffu) / 255.0f,
          static_cast<float>(rgba & 0xffu) / 255.0f};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat QuatFromEuler(const Vec3& degrees) {
  // Applied about z first, then x, then y: q = qy * qx * qz.
  const Quat qx = AngleAxis(degrees.x, {1, 0, 0});
  const Quat qy = AngleAxis(degrees.y, {0, 1, 0});
  const Quat qz = AngleAxis(degrees.z, {0, 0, 1});
  return glm::normalize(qy * qx * qz);
}

namespace {
float Wrap360(float d) {
  float r = std::fmod(d, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 359.9995f) r = 0.0f;
  return r;
}
}  // namespace

Vec3 EulerFromQuat(const Quat& qIn) {
  // R = Ry * Rx * Rz. With m = rotation matrix (column-major glm), m[col][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // Row 1, column 2 (y row of the z column) = -sin(x).
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold z into y.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-7f) return Quat(1, 0, 0, 0);
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight up or down: any right vector perpendicular to f will do.
    r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  const float t = (v - a) / (b - a);
  return t < 0 ? 0 : (t > 1 ? 1 : t);
}

}  // namespace engine

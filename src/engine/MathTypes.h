#pragma once
// Vector, quaternion and matrix types (glm) and the few helpers the game needs on top.

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static Color FromRGBA8(uint32_t rgba);  // 0xRRGGBBAA
  Vec4 ToVec4() const { return {r, g, b, a}; }
  bool operator==(const Color&) const = default;
};
// Inline: painters call it for every pixel.
inline Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// Rotation from Euler angles in degrees, applied about z, then x, then y.
Quat QuatFromEuler(const Vec3& degrees);
// Euler angles in degrees (each in [0, 360)) that QuatFromEuler turns back into `q`.
Vec3 EulerFromQuat(const Quat& q);
// Rotation turning +z toward `forward` with `up` as up.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Quat AngleAxis(float degrees, const Vec3& axis);

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner (y up)
  bool Contains(const Vec2& p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool operator==(const Rect&) const = default;
};

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

float MoveTowards(float current, float target, float maxDelta);
float InverseLerp(float a, float b, float v);

}  // namespace engine

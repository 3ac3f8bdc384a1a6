#pragma once
// Bounds: an axis-aligned box in world space (colliders' and renderers' bounds()).

#include <algorithm>

#include "engine/MathTypes.h"

namespace engine {

struct Bounds {
  Vec3 center{0.0f};
  Vec3 extents{0.0f};  // half the size

  Bounds() = default;
  Bounds(const Vec3& c, const Vec3& size) : center(c), extents(size * 0.5f) {}
  static Bounds FromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, hi - lo}; }

  Vec3 size() const { return extents * 2.0f; }
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  bool Contains(const Vec3& p) const {
    const Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
  }
  // Grows the box to include `p`.
  void Encapsulate(const Vec3& p) {
    const Vec3 lo = glm::min(min(), p);
    const Vec3 hi = glm::max(max(), p);
    *this = FromMinMax(lo, hi);
  }
  // Bounds of this box after transforming it by `m` (the box of the transformed corners).
  Bounds Transformed(const Mat4& m) const {
    const Vec3 c = Vec3(m * Vec4(center, 1.0f));
    Vec3 e(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
      const Vec3 column = Vec3(m[axis]);
      e += glm::abs(column) * extents[axis];
    }
    return {c, e * 2.0f};
  }
  bool operator==(const Bounds&) const = default;
};

}  // namespace engine

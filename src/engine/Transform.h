#pragma once
// Transform: position, rotation and scale of a GameObject, and its place in the hierarchy.
//
// Conventions: left-handed, x right, y up, z forward (away from the viewer). Euler angles are in
// degrees and applied about z, then x, then y. Every GameObject has exactly one Transform.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/MathTypes.h"

namespace engine {

class Transform final : public Component {
 public:
  // ---- Local space (relative to the parent)
  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) {
    if (SameBits(localPosition_, p)) return;  // keeps the world values below
    localPosition_ = p;
    Invalidate();
  }
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) {
    if (SameBits(localRotation_, q)) return;  // keeps the world values below
    localRotation_ = q;
    Invalidate();
  }
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees);
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) {
    if (SameBits(localScale_, s)) return;  // keeps the world values below
    localScale_ = s;
    Invalidate();
  }

  // ---- World space
  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  Vec3 eulerAngles() const;
  void SetEulerAngles(const Vec3& degrees);
  // Product of the scales up the hierarchy (exact without rotated, non-uniform parents).
  Vec3 lossyScale() const;

  Vec3 forward() const;  // +z of this object in world space
  Vec3 right() const;    // +x
  Vec3 up() const;       // +y

  const Mat4& localToWorldMatrix() const;
  const Mat4& worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const;  // rotation only
  Vec3 InverseTransformDirection(const Vec3& world) const;

  // Rotates by Euler angles (degrees) in local space.
  void Rotate(const Vec3& eulerDegrees);
  // Turns +z toward `target` with `worldUp` as up.
  void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));

  // ---- Hierarchy
  Transform* parent() const { return parent_; }
  // Re-parents (nullptr: to the scene root). With worldPositionStays the world pose is kept,
  // otherwise the local values are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // Direct child by name, or a path "a/b/c"; nullptr when absent.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform& ancestor) const;
  Transform* root();

  // Changes whenever the world values may have changed (this or an ancestor moved, turned,
  // scaled or was reparented) since a world value was last read, so a reader can keep what it
  // derived from them. Read it after reading the world values.
  uint64_t worldStamp() const { return worldStamp_; }

 private:
  friend class GameObject;
  friend class Engine;
  void DetachChild(Transform* child);
  // Bit for bit, so a -0 for a 0 still counts as a change.
  template <class V>
  static bool SameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
  }
  // Forgets the world values kept for this object and everything below it.
  void Invalidate() {
    if (cached_ != 0) InvalidateTree();
  }
  void InvalidateTree();

  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;       // not owning: the scene owns every object
  std::vector<Transform*> children_;  // not owning

  // World values worked out from the chain of local ones, kept until a local value up the chain
  // changes. A child's value is only kept while its parent's is, so an object without any kept
  // value has none below it either.
  enum : uint8_t { kWorldMatrix = 1, kWorldRotation = 2, kWorldInverse = 4 };
  mutable uint8_t cached_ = 0;
  uint64_t worldStamp_ = 1;
  mutable Mat4 world_{1.0f};
  mutable Mat4 worldInverse_{1.0f};
  mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine

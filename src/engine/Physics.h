#pragma once
// Physics: colliders, rigidbodies, raycasts and swept motion with collision callbacks.
//
// Index
//   Collider, BoxCollider, SphereCollider   hit volumes (enabled flag; optional trigger)
//   Rigidbody                               a body moved by its velocity each fixed step
//   Collision                               what OnCollisionEnter receives
//   RaycastHit, Physics::Raycast            nearest hit along a ray, by layer mask
//   PhysicsWorld                            the fixed-step hook of the frame loop
//
// Shapes. A BoxCollider is an oriented box: center and size in the object's local space, turned
// by the object's world rotation and scaled by its lossyScale. A SphereCollider's radius is
// scaled by the largest axis of lossyScale.
//
// Motion. Each fixed step every non-kinematic Rigidbody moves by velocity x dt (plus gravity if
// useGravity); a body moved with MovePosition goes to the target in the next step (kinematic or
// not). The motion is swept: the body's SphereCollider is cast along it (a body with only a
// BoxCollider is cast as the box's bounding sphere) against every other enabled, non-trigger
// collider on an active object, so a fast ball never passes through a thin card. At the first
// contact the body stops there, the rest of that step's motion is dropped, and OnCollisionEnter
// is called on the enabled behaviours of both objects (each receives the other's collider; the
// normal points away from the other object). If no callback changed the body's velocity, the
// body's friction and bounciness decide it (by default it stops dead). A body in contact that
// moves on into the surface is blocked there, so it never passes through what it hit. A pair in
// contact gets no second Enter until they have separated. Bodies move oldest first (by creation
// number), and of colliders met at the same distance the oldest is hit, so an outcome never
// depends on which object slots were free.
//
// Raycasts ignore disabled colliders, colliders on inactive objects, layers outside the mask and
// colliders the ray starts inside; equal distances go to the oldest collider. Inactive objects
// neither move, nor stop a body, nor hear a collision.

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Layers.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};  // surface normal at the point, facing the ray
  float distance = 0.0f;
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's object's transform
  Rigidbody* rigidbody() const;    // the collider's body, or nullptr
  GameObject& gameObject() const;
};

// Passed to Behaviour::OnCollisionEnter. Pointers are valid for the duration of the call.
struct Collision {
  Collider* collider = nullptr;      // the other object's collider
  Vec3 point{0.0f};                  // contact point, world space
  Vec3 normal{0.0f};                 // unit, pointing from the other object toward this one
  Vec3 relativeVelocity{0.0f};       // this object's velocity minus the other's
  Rigidbody* rigidbody = nullptr;    // the other object's body, or nullptr
  GameObject* gameObject = nullptr;  // the other object
  Transform* transform = nullptr;    // the other object's transform
};

// ------------------------------------------------------------------------------------------------
// Colliders
// ------------------------------------------------------------------------------------------------

class Collider : public Component {
 public:
  ~Collider() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e) { enabled_ = e; }
  // Triggers are found by raycasts but never stop a moving body.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool t) { isTrigger_ = t; }
  // Enabled and on an active object.
  bool isActive() const;

  // World-space box around the collider (kept while its transform and shape stay as they were).
  Bounds bounds() const;
  // Nearest entry point of the ray within maxDistance (none if the ray starts inside).
  virtual std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const = 0;
  // Closest point of the volume to `p` (p itself when inside), world space.
  virtual Vec3 ClosestPoint(const Vec3& p) const = 0;
  // The body this collider moves with: a Rigidbody on its object or the nearest ancestor.
  Rigidbody* attachedRigidbody() const;

 protected:
  Collider() = default;
  void OnAttached() override;
  void OnDetaching() override;
  virtual Bounds ComputeBounds() const = 0;
  // The shape changed: the kept box is stale.
  void ForgetBounds() { boundsStamp_ = 0; }

 private:
  bool enabled_ = true;
  bool isTrigger_ = false;
  // The box and the transform's world stamp it was made at (0: none). Moving bodies sweep
  // against every collider each step, and most of them never move.
  mutable uint64_t boundsStamp_ = 0;
  mutable Bounds bounds_;
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(Vec3 size, Vec3 center = Vec3(0.0f)) : center_(center), size_(size) {}

  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c) {
    center_ = c;
    ForgetBounds();
  }
  Vec3 size() const { return size_; }
  void SetSize(Vec3 s) {
    size_ = s;
    ForgetBounds();
  }

  // The oriented box in world space: centre, rotation and half extents (scaled).
  Vec3 worldCenter() const;
  Quat worldRotation() const;
  Vec3 worldHalfExtents() const;

  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
  Vec3 ClosestPoint(const Vec3& p) const override;

 protected:
  Bounds ComputeBounds() const override;

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius, Vec3 center = Vec3(0.0f))
      : center_(center), radius_(radius) {}

  Vec3 center() const { return center_; }
  void SetCenter(Vec3 c) {
    center_ = c;
    ForgetBounds();
  }
  float radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    ForgetBounds();
  }

  Vec3 worldCenter() const;
  float worldRadius() const;

  std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const override;
  Vec3 ClosestPoint(const Vec3& p) const override;

 protected:
  Bounds ComputeBounds() const override;

 private:
  Vec3 center_{0.0f};
  float radius_ = 0.5f;
};

// ------------------------------------------------------------------------------------------------
// Rigidbody (plain fields)
// ------------------------------------------------------------------------------------------------

class Rigidbody final : public Component {
 public:
  Vec3 velocity{0.0f};         // world units per second
  Vec3 angularVelocity{0.0f};  // degrees per second about world axes (applied each step)
  bool isKinematic = false;    // not moved by velocity; MovePosition still sweeps it
  bool useGravity = false;
  float mass = 1.0f;
  // Contact response when no collision callback changed the velocity: the part along the surface
  // is scaled by 1 - friction, the part into it reflected and scaled by bounciness. The defaults
  // stop the body dead at the contact point.
  float friction = 1.0f;
  float bounciness = 0.0f;

  // Moves the body to `worldPosition` during the next fixed step, swept like any motion.
  void MovePosition(const Vec3& worldPosition);
  Vec3 position() const;

 protected:
  void OnAttached() override;
  void OnDetaching() override;

 private:
  friend class PhysicsWorld;
  std::optional<Vec3> moveTarget_;
};

// ------------------------------------------------------------------------------------------------
// Queries
// ------------------------------------------------------------------------------------------------

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  static inline const Vec3 kGravity{0.0f, -9.81f, 0.0f};

  // Nearest hit along the ray among colliders whose layer is in `layerMask`.
  static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity,
                                           uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            uint32_t layerMask = LayerMask::kDefaultRaycastLayers);
};

// ------------------------------------------------------------------------------------------------
// PhysicsWorld (one per engine: Engine::Current().physics())
// ------------------------------------------------------------------------------------------------

class PhysicsWorld {
 public:
  // Moves every body by one fixed step of `dt` seconds and sends the collision callbacks.
  void FixedStep(float dt);
  // Number of pairs currently in contact (tests and diagnostics).
  int contactCount() const { return static_cast<int>(contacts_.size()); }

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Contact {
    Handle<Collider> a;  // the moving body's collider
    Handle<Collider> b;
  };
  // Kept in creation order as they come and go, so no step sorts them: sweeps meet the oldest
  // collider first and bodies move oldest first.
  template <class T>
  static void InsertByCreation(std::vector<T*>& list, T* item);
  template <class T>
  static void EraseByCreation(std::vector<T*>& list, const T* item);
  std::vector<Collider*> colliders_;
  std::vector<Rigidbody*> bodies_;
  std::vector<Handle<Rigidbody>> stepBodies_;  // the snapshot a step walks
  bool InContact(const Collider* a, const Collider* b) const;
  void MoveBody(Rigidbody& body, float dt);
  void DropSeparatedContacts();

  std::vector<Contact> contacts_;
};

}  // namespace engine

/*
 * Turns local position, rotation and scale into world values and back, and keeps the parent and
 * child links consistent. Only local values are authoritative: world setters convert through the
 * parent and store a local value. World matrices and rotations are worked out on first read,
 * pulling the ancestors' values first, and dropped down the tree when a local value or parent
 * changes.
 */
#include "engine/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include "engine/GameObject.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }

Component::~Component() = default;

Vec3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation_); }
void Transform::SetLocalEulerAngles(const Vec3& degrees) {
  SetLocalRotation(QuatFromEuler(degrees));
}

void Transform::InvalidateTree() {
  // A descendant holds world values only while this one does, so a walk stopping at nodes
  // with nothing cached still reaches every stamp a reader kept.
  cached_ = 0;
  ++worldStamp_;
  for (Transform* c : children_) c->Invalidate();
}

const Mat4& Transform::localToWorldMatrix() const {
  if (!(cached_ & kWorldMatrix)) {
    // Applies scale first, then rotation, then translation: with scale 2 and x position 5, local x
    // 1 lands at 7 in the parent.
    const Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                   glm::scale(Mat4(1.0f), localScale_);
    // Asking the parent also fills its cache, which keeps the rule that lets Invalidate stop at a
    // node with nothing cached.
    world_ = parent_ ? parent_->localToWorldMatrix() * m : m;
    cached_ |= kWorldMatrix;
  }
  return world_;
}

const Mat4& Transform::worldToLocalMatrix() const {
  if (!(cached_ & kWorldInverse)) {
    worldInverse_ = glm::inverse(localToWorldMatrix());
    cached_ |= kWorldInverse;
  }
  return worldInverse_;
}

Vec3 Transform::position() const {
  // localPosition_ is in the parent's space, so the parent's matrix applies, not this object's
  // own.
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vec3& world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
  if (!(cached_ & kWorldRotation)) {
    worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
    cached_ |= kWorldRotation;
  }
  return worldRotation_;
}

void Transform::SetRotation(const Quat& world) {
  // Solves world = parent * local for local. Normalising keeps rounding errors from building up in
  // the stored quaternion.
  SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world)
                           : glm::normalize(world));
}

Vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }

Vec3 Transform::lossyScale() const {
  // Not cached: each call walks up to the root.
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

Vec3 Transform::TransformPoint(const Vec3& local) const {
  return Vec3(localToWorldMatrix() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

Vec3 Transform::TransformDirection(const Vec3& local) const { return rotation() * local; }

Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
  return glm::inverse(rotation()) * world;
}

void Transform::Rotate(const Vec3& eulerDegrees) {
  // Multiplying on the right turns about the object's own axes; on the left it would turn about
  // the parent's.
  SetLocalRotation(glm::normalize(localRotation_ * QuatFromEuler(eulerDegrees)));
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  SetRotation(LookRotation(target - position(), worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Refuse cycles: an object cannot become a child of its own descendant.
  for (Transform* p = newParent; p; p = p->parent_) {
    if (p == this) return;
  }
  // The world pose must be read before parent_ changes. rotation() also leaves a cached value
  // here, so the Invalidate below surely reaches the subtree.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  if (parent_) parent_->DetachChild(this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  Invalidate();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
    // Divides out the new parent's scale per axis: world 6 under a parent of 2 gives local 3. A
    // zero parent axis takes the world scale as it is, avoiding a division by zero.
    SetLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                       ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                       ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
  }
  GameObject& go = gameObject();
  // A child lives in its parent's scene (DontDestroyOnLoad follows the root).
  if (parent_ && parent_->gameObject().scene() != go.scene()) {
    go.MoveToScene(parent_->gameObject().scene());
  }
  go.RefreshActiveInHierarchy();
}

// Edits only the list; the caller must update the child's parent_.
void Transform::DetachChild(Transform* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// "a/b" takes "a", then looks for "b" below it. The first sibling with a matching name wins,
// without backtracking to a later one. An empty path gives this object.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : current->children_) {
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::find(s.begin(), s.end(), this));
  // The index counts places after removal: moving A to 1 in A, B, C gives B, A, C.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

// The huge index is clamped to the end of the list. The UI draws children in list order, so the
// last sibling lands on top.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Transform::IsChildOf(const Transform& ancestor) const {
  // The walk starts at this object, so it counts as a child of itself.
  for (const Transform* p = this; p; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace engine

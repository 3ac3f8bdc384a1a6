#pragma once
// Component: a piece of behaviour or data attached to a GameObject.

#include <cstddef>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

class Component : public Object {
 public:
  ~Component() override;

  // The object this component is attached to; valid for the component's whole life.
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;

  // Shorthands for gameObject().GetComponent<T>() and friends.
  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

  // Called once, right after the component has been attached (before Awake). Data components use
  // it to register with the engine's systems (renderers, colliders, cameras).
  virtual void OnAttached() {}
  // Called whenever the object becomes active or inactive in the hierarchy.
  virtual void OnHierarchyActiveChanged(bool /*active*/) {}
  // Called right before the component is deleted (after the behaviours' OnDestroy).
  virtual void OnDetaching() {}

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  size_t registrySlot_ = 0;  // its place in the engine's registry of its kind (a hint)
};

}  // namespace engine

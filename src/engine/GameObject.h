#pragma once
// GameObject: a named node of the scene with a Transform and components.
//
// Objects are created with GameObject::Create (or by instantiating a Prefab) and owned by their
// scene. Destroy() takes effect at the end of the frame; from then on handles read empty.
//
// Lifetime of the raw pointers handed out: what `Create`, `Find`, `FindWithTag`,
// `Prefab::Instantiate`, `FindObjectOfType`, `GetComponent` and `Camera::Main` return is valid
// until the end of the frame in which its object is destroyed (Destroy, its scene unloading, or
// the engine going). Use it at once, within the current call; do not keep it across frames,
// across a `co_await`, or in a member. Keep a `Handle<T>` (or an `InterfaceHandle<I>`) instead:
// it reads empty once the object is gone and never dangles.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/detail/ComponentCast.h"

namespace engine {

class Scene;
class Behaviour;

class GameObject final : public Object {
 public:
  // Creates an active object in the active scene (under `parent` if given). Awake and OnEnable of
  // components added later run as each component is added, unless a BuildScope is open.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  // Schedules `object` (and its children) for destruction at the end of the frame. Null is fine.
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);
  // First active object with this name in the loaded scenes, or nullptr.
  static GameObject* Find(std::string_view name);
  // First active object with this tag in the loaded scenes, or nullptr.
  static GameObject* FindWithTag(std::string_view tag);

  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // Layer 0..31; cameras and raycasts select objects by layer masks.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  // True when this object and all its ancestors are active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsDestroying() const { return destroying_; }

  Transform& transform() { return *transform_; }
  const Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // Whether a Canvas / a Graphic is on this object: the UI's walks ask at each node, and most
  // have none.
  bool HasCanvas() const { return canvases_ != 0; }
  bool HasGraphic() const { return graphics_ != 0; }
  // First component of type T (or derived from it), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = detail::MemoCast<T>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (auto* t = detail::MemoCast<T>(c.get())) out.push_back(t);
    }
  }
  // Depth-first search of this object and its descendants (inactive ones only if asked).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children()) {
      if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  // The same into a caller's buffer (cleared first), so a per-frame caller allocates nothing.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    CollectInChildren(out, includeInactive);
  }
  // This object or the nearest ancestor with a T.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent()) {
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls `fn` for every object of the loaded scenes (active or not, not being destroyed) until it
  // returns false.
  static void ForEachLoaded(const std::function<bool(GameObject&)>& fn);

 private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  friend class SceneManager;
  friend class Canvas;
  friend class Graphic;
  GameObject(std::string name, Scene* scene);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents(out);
    for (Transform* child : transform_->children()) {
      child->gameObject().CollectInChildren(out, includeInactive);
    }
  }
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();
  void MarkDestroying();
  // Moves this object and its descendants into `scene` (ownership follows).
  void MoveToScene(Scene* scene);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  uint16_t canvases_ = 0;  // Canvas components attached
  uint16_t graphics_ = 0;  // Graphic components attached
  Scene* scene_ = nullptr;
  size_t sceneIndex_ = 0;           // position in scene_->objects_
  Transform* transform_ = nullptr;  // components_[0]
  std::vector<std::unique_ptr<Component>> components_;
};

// First component of type T on an object of the loaded scenes (active objects only unless asked).
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  T* found = nullptr;
  GameObject::ForEachLoaded([&](GameObject& o) {
    if (!includeInactive && !o.activeInHierarchy()) return true;
    found = o.GetComponent<T>();
    return found == nullptr;
  });
  return found;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> all;
  GameObject::ForEachLoaded([&](GameObject& o) {
    if (includeInactive || o.activeInHierarchy()) o.GetComponents(all);
    return true;
  });
  return all;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace engine

/*
 * Scenes own the objects and objects own their components, while the links between parent and
 * child transforms are plain pointers. Creating an object fills both the scene's flat list and the
 * transform tree; moving it to another scene changes only the list. Activation and destruction
 * marks spread down the tree by recursion, and destruction itself is handed to the engine's
 * schedule. Lookups walk the flat lists and pass over objects marked for destruction.
 */
#include "engine/GameObject.h"

#include <algorithm>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/detail/EngineInternals.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {
  auto t = std::unique_ptr<Transform>(new Transform());
  t->gameObject_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  Engine& e = Engine::Current();
  Scene* scene = parent ? parent->gameObject().scene() : &e.activeScene();
  auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
  GameObject* go = owned.get();
  // The index is the slot the next push fills, so it is read before the push.
  go->sceneIndex_ = scene->objects_.size();
  scene->objects_.push_back(std::move(owned));
  if (parent) {
    go->transform_->parent_ = parent;
    parent->children_.push_back(go->transform_);
    go->layer_ = parent->gameObject().layer_;
  }
  // Set directly, with no hooks, since the transform is the only component so far.
  go->activeInHierarchy_ = parent ? parent->gameObject().activeInHierarchy_ : true;
  return go;
}

void GameObject::Destroy(GameObject* object) {
  // MarkDestroying also flags descendants, so a child of a marked object is not scheduled again.
  if (object && !object->destroying_)
    detail::EngineInternals::ScheduleDestroy(Engine::Current(), object);
}

void GameObject::Destroy(Component* component) {
  if (!component) return;
  if (auto* t = dynamic_cast<Transform*>(component)) {
    Destroy(&t->gameObject());  // a transform cannot leave its object
    return;
  }
  detail::EngineInternals::ScheduleDestroy(Engine::Current(), component);
}

namespace {
template <class Pred>
GameObject* FindFirst(Pred pred) {
  for (const auto& scene : Engine::Current().loadedScenes()) {
    for (const auto& o : scene->objects()) {
      // Inactive objects are skipped here, though ForEachLoaded visits them.
      if (!o->IsDestroying() && o->activeInHierarchy() && pred(*o)) return o.get();
    }
  }
  return nullptr;
}
}  // namespace

void GameObject::ForEachLoaded(const std::function<bool(GameObject&)>& fn) {
  for (const auto& scene : Engine::Current().loadedScenes()) {
    // Index: fn may create objects.
    for (size_t i = 0; i < scene->objects().size(); ++i) {
      GameObject& o = *scene->objects()[i];
      // A false result ends the whole walk, the remaining scenes included.
      if (!o.IsDestroying() && !fn(o)) return;
    }
  }
}

GameObject* GameObject::Find(std::string_view name) {
  return FindFirst([&](const GameObject& o) { return o.name() == name; });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  return FindFirst([&](const GameObject& o) { return o.tag() == tag; });
}

// Out-of-range layers are clamped: 40 becomes 31 and -3 becomes 0.
void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  // Runs last, so the hook finds the owner set and the component listed.
  c->OnAttached();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  const Transform* p = transform_->parent();
  const bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  // The descendants follow this object alone: when it keeps its state, so do they (switching
  // off an object under a switched-off parent walks nothing).
  if (now == activeInHierarchy_) return;
  // Stored before the recursion, because each child computes its state from this field. A child
  // with activeSelf_ false under a parent switching on still gets false, so its subtree is left
  // alone.
  activeInHierarchy_ = now;
  // Components may add or remove components of their own in these hooks; index, don't iterate.
  for (size_t i = 0; i < components_.size(); ++i) {
    components_[i]->OnHierarchyActiveChanged(now);
  }
  for (size_t i = 0; i < transform_->children().size(); ++i) {
    transform_->children()[i]->gameObject().RefreshActiveInHierarchy();
  }
}

void GameObject::MarkDestroying() {
  destroying_ = true;
  for (Transform* c : transform_->children()) c->gameObject().MarkDestroying();
}

void GameObject::MoveToScene(Scene* target) {
  if (scene_ == target) return;
  // Ownership passes through self, so the object keeps its address while it changes lists.
  std::unique_ptr<GameObject> self = scene_->Release(this);
  sceneIndex_ = target->objects_.size();
  target->objects_.push_back(std::move(self));
  scene_ = target;
  for (Transform* c : transform_->children()) c->gameObject().MoveToScene(target);
}

}  // namespace engine

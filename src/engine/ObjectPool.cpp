/*
 * Keeps handles to all instances it creates and uses their active flag as the only mark of being
 * free: Remove and Fill clear it, Spawn looks for it. Handles leave the list only in Destroy.
 */
#include "engine/ObjectPool.h"

namespace engine {

engine::GameObject* ObjectPool::Create() {
  engine::GameObject* obj = Prefab.Instantiate(nullptr);
  if (!obj) return nullptr;
  Objects.emplace_back(obj);
  return obj;
}

engine::GameObject* ObjectPool::Spawn(engine::Transform* parent) {
  for (const auto& h : Objects) {
    engine::GameObject* obj = h.Get();
    // An instance already being destroyed may still be reachable through its handle, so it is
    // ruled out as well as the empty handles.
    if (obj && !obj->activeSelf() && !obj->IsDestroying()) {
      obj->SetActive(true);
      obj->transform().SetParent(parent);
      return obj;
    }
  }
  engine::GameObject* obj = Create();
  if (!obj) return nullptr;
  obj->SetActive(true);
  obj->transform().SetParent(parent);
  return obj;
}

void ObjectPool::Remove(engine::GameObject* obj) {
  if (!obj) return;
  obj->SetActive(false);
  obj->transform().SetParent(nullptr);
}

void ObjectPool::Fill(engine::Transform* /*parent*/, int count) {
  for (int i = 0; i < count; ++i) {
    if (engine::GameObject* obj = Create()) obj->SetActive(false);
  }
}

void ObjectPool::Destroy() {
  for (const auto& h : Objects) engine::GameObject::Destroy(h.Get());
  Objects.clear();
}

}  // namespace engine

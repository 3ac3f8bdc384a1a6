#pragma once
// The game's one-of-a-kind behaviours (the root, the sound player): found among the loaded
// objects on first use, or made when there is none, and kept across scene loads. `cache` is the
// caller's own handle to the one found.

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {

// The one there is, or nullptr (also outside a running engine).
template <class T>
T* FindSingleton(Handle<T>& cache) {
  if (T* found = cache.Get()) return found;
  if (!Engine::TryCurrent()) return nullptr;
  if (T* found = FindObjectOfType<T>(true)) {
    SceneManager::DontDestroyOnLoad(&found->gameObject());
    cache = found;
    return found;
  }
  return nullptr;
}

// The one there is; a new object `name` with a T on it when there is none.
template <class T>
T& FindOrCreateSingleton(Handle<T>& cache, const std::string& name) {
  if (T* found = FindSingleton(cache)) return *found;
  Log::Info(name + ": none among the loaded objects, creating one");
  GameObject* go = GameObject::Create(name);
  T* made = go->AddComponent<T>();
  SceneManager::DontDestroyOnLoad(go);
  cache = made;
  return *made;
}

}  // namespace engine

/*
 * Owns the objects of a scene and passes scene requests on to the current engine, which holds the
 * builders, the loaded scenes and the queue of work. A load looks the name up at once but only
 * files a request, so a builder has to be registered before its scene is asked for.
 */
#include "engine/Scene.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/detail/EngineInternals.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  for (const auto& o : objects_) {
    if (!o->transform().parent() && !o->IsDestroying()) roots.push_back(o.get());
  }
  return roots;
}

// Constant time, because each object remembers its slot in sceneIndex_. Releasing slot 1 of 4
// moves the object in slot 3 into slot 1. The object must belong to this scene, or the index
// points at another one.
std::unique_ptr<GameObject> Scene::Release(GameObject* object) {
  const size_t i = object->sceneIndex_;
  std::unique_ptr<GameObject> owned = std::move(objects_[i]);
  // For the last slot there is nothing to swap in: back() is already the emptied pointer, and
  // writing sceneIndex_ through it would dereference null.
  if (i + 1 != objects_.size()) {
    objects_[i] = std::move(objects_.back());
    objects_[i]->sceneIndex_ = i;
  }
  objects_.pop_back();
  return owned;
}

void SceneManager::Register(std::string name, Builder builder) {
  detail::EngineInternals::SceneBuilders(Engine::Current())[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) {
  return detail::EngineInternals::SceneBuilders(Engine::Current()).count(std::string(name)) > 0;
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (!IsRegistered(name)) {
    Log::Error("Cannot load scene '" + std::string(name) + "': no such scene");
    return;
  }
  detail::EngineInternals::RequestSceneLoad(Engine::Current(), std::string(name),
                                            mode == LoadSceneMode::Additive, nullptr);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  op->scene_ = std::string(name);
  op->additive_ = mode == LoadSceneMode::Additive;
  if (!IsRegistered(name)) {
    Log::Error("Cannot load scene '" + std::string(name) + "': no such scene");
    // The operation is returned already done rather than null, so a caller polling isDone() stops
    // waiting.
    op->done_ = true;
    return op;
  }
  detail::EngineInternals::RequestSceneLoad(Engine::Current(), op->scene_, op->additive_, op);
  return op;
}

void SceneManager::UnloadScene(std::string_view name) {
  detail::EngineInternals::RequestSceneUnload(Engine::Current(), std::string(name));
}

Scene* SceneManager::GetActiveScene() { return &Engine::Current().activeScene(); }

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (const auto& s : Engine::Current().loadedScenes()) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

int SceneManager::sceneCount() {
  // The survivors' scene is not counted, as a player would not call it a scene.
  return static_cast<int>(Engine::Current().loadedScenes().size()) - 1;
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  // A child is resolved to its root first, so the move starts at the top of its hierarchy.
  GameObject& root = object->transform().root()->gameObject();
  root.MoveToScene(&Engine::Current().dontDestroyScene());
}

}  // namespace engine

#pragma once
// Scenes: named builders (registered by the content layer) and the loaded scenes they produce.
//
// LoadScene(name) replaces every object except those marked DontDestroyOnLoad; it is applied at
// the end of the current frame. Additive loads add a scene beside the others; UnloadScene
// removes one. LoadSceneAsync reports progress 0..1 and activates once allowed.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  // Root objects (no parent), in creation order.
  std::vector<GameObject*> GetRootGameObjects() const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

 private:
  friend class Engine;
  friend class GameObject;
  friend class SceneManager;
  // Takes `object` out of the scene (swap with the last) and hands over its ownership.
  std::unique_ptr<GameObject> Release(GameObject* object);
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // every object of the scene, owned
};

// Progress of a background scene load.
class AsyncOperation {
 public:
  float progress() const { return progress_; }  // 0..0.9 while loading, 1 when done
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;  // while false, the load stops at 0.9

 private:
  friend class SceneManager;
  friend class Engine;
  std::string scene_;
  bool additive_ = false;
  float progress_ = 0.0f;
  bool done_ = false;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
 public:
  using Builder = std::function<void()>;

  // Registers the builder of a scene: it creates the scene's objects (in the new scene).
  static void Register(std::string name, Builder builder);
  static bool IsRegistered(std::string_view name);

  // Requests a load at the end of this frame. Unknown names are logged and ignored.
  static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  static void UnloadScene(std::string_view name);

  // The scene new objects are created in.
  static Scene* GetActiveScene();
  static Scene* GetSceneByName(std::string_view name);
  static int sceneCount();
  // Moves a root object (and its children) into the scene that survives every load.
  static void DontDestroyOnLoad(GameObject* object);

  // Frames an async load takes to reach 0.9 (the "loading" part). Scene builds are quick and
  // made on the main thread, so one frame: a boot screen must not hold the player up.
  static constexpr int kAsyncLoadFrames = 1;
};

}  // namespace engine

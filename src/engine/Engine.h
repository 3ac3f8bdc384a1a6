#pragma once
// Engine: the running game world. One exists at a time (Engine::Current()); it owns the loaded
// scenes, frame time, the coroutine scheduler, the physics world, the UI event system, the sound
// channels and the input state, and steps them in the order of one frame (see Behaviour.h).
//
// The app creates one Engine and a Platform (a window or headless); tests create an Engine on the
// stack and call Step or RunFrames.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {

class Behaviour;
class Component;
class Engine;
class GameObject;
class Scene;
class AsyncOperation;
class PhysicsWorld;
class UISystem;
class AudioSystem;
class InputState;
class InputDriver;
class HttpClient;
class SocialSdk;
class AssetBundleCache;
class StoreSdk;
namespace detail {
struct Task;
struct EngineInternals;
// A small number per registered kind, so a registry is found by index rather than hashing the
// type's name on every lookup.
int NextRegistryKind();
template <class T>
int RegistryKind() {
  static const int kind = NextRegistryKind();
  return kind;
}
}  // namespace detail

// A window with its input and renderer, or the headless stand-in.
class Platform {
 public:
  virtual ~Platform() = default;
  // Feeds this frame's events into `input` (after InputState::BeginFrame).
  virtual void PollEvents(InputState& input) = 0;
  // The user asked to quit (window closed).
  virtual bool QuitRequested() const = 0;
  // Draws the frame and presents it.
  virtual void Render(Engine& engine) = 0;
  // Size of the screen (window or offscreen target) in pixels.
  virtual Vec2 ScreenSize() const = 0;
  // Full-screen mode of the window; a platform without one (hasFullscreen false) ignores it.
  virtual bool hasFullscreen() const { return false; }
  virtual bool fullscreen() const { return false; }
  virtual void SetFullscreen(bool /*on*/) {}
  // Opens an http(s) or mailto address in the system's browser or mail application. False when
  // the platform has none or refuses the address.
  virtual bool OpenURL(const std::string& /*url*/) { return false; }
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();

  // ---- Frames
  // Runs one whole frame with `realDeltaSeconds` of real time (capped at 1/3 s). Without `draw`
  // the frame is run but not drawn (a scene load applied before the first frame shows).
  void Step(float realDeltaSeconds, bool draw = true);
  // Runs `count` frames of the headless frame time (1/60 s unless changed).
  void RunFrames(int count);
  void SetHeadlessFrameTime(float seconds) { headlessFrameTime_ = seconds; }
  float headlessFrameTime() const { return headlessFrameTime_; }
  // Whether anyone sees the frames. A headless run turns it off, and behaviours that only change
  // how things look (spins, fades, tints, keeping labels on screen) then skip their per-frame
  // work; they catch up on the first frame after it is turned back on. On by default, so tests
  // that check colours or poses see them.
  bool drawing() const { return drawing_; }
  void SetDrawing(bool on) { drawing_ = on; }

  // ---- Backends
  void SetPlatform(std::unique_ptr<Platform> platform);
  Platform* platform() const { return platform_.get(); }
  void SetInputDriver(std::shared_ptr<InputDriver> driver) { inputDriver_ = std::move(driver); }
  // Screen size in pixels (platform's, or 1280x720 headless).
  Vec2 ScreenSize() const;
  void SetHeadlessScreenSize(Vec2 size) { headlessScreen_ = size; }

  // ---- Systems
  PhysicsWorld& physics() { return *physics_; }
  UISystem& ui() { return *ui_; }
  AudioSystem& audio() { return *audio_; }
  InputState& input() { return *input_; }
  // Web requests (Http.h): polled once per frame after input. Until one is set, every request
  // fails with "offline".
  HttpClient& http();
  void SetHttpClient(std::unique_ptr<HttpClient> client);
  // The platform's social network and store (SocialSdk.h, StoreSdk.h); null until the app sets
  // them, which the game treats as a service that cannot be initialised.
  SocialSdk* socialSdk() const { return social_.get(); }
  void SetSocialSdk(std::shared_ptr<SocialSdk> sdk) { social_ = std::move(sdk); }
  StoreSdk* storeSdk() const { return store_.get(); }
  // Downloaded bundles kept on disk (AssetBundleCache.h); in the XDG cache unless set.
  AssetBundleCache& bundleCache();
  void SetBundleCache(std::unique_ptr<AssetBundleCache> cache);
  void SetStoreSdk(std::shared_ptr<StoreSdk> sdk) { store_ = std::move(sdk); }

  // The live components of one kind (cameras, renderers, colliders...), so systems and backends
  // iterate them without walking scenes. Components register themselves.
  template <class T>
  const std::vector<T*>& Registry() {
    return MutableRegistry<T>();
  }

  // ---- Objects and scenes (used by GameObject, SceneManager, Prefab)
  Scene& activeScene();
  Scene& dontDestroyScene() { return *dontDestroy_; }
  const std::vector<std::unique_ptr<Scene>>& loadedScenes() const { return scenes_; }

  // ---- Time state (read through Time)
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  int64_t frameCount() const { return frameCount_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // ---- Coroutines (used by Behaviour and the awaiters)
  CoroutineId StartCoroutine(Behaviour* owner, Coroutine coroutine);
  void StopCoroutine(CoroutineId id);
  void StopAllCoroutines(const Behaviour* owner);
  int RunningCoroutineCount(const Behaviour* owner) const;
  int RunningCoroutineCount() const;
  bool IsCoroutineRunning(CoroutineId id) const;

  bool building() const { return buildDepth_ > 0; }

 private:
  // The bookkeeping below is called by the engine's own classes only, through
  // detail::EngineInternals (engine/detail/EngineInternals.h).
  friend struct detail::EngineInternals;

  template <class T>
  std::vector<T*>& MutableRegistry() {
    const auto kind = static_cast<size_t>(detail::RegistryKind<T>());
    if (kind >= registries_.size()) registries_.resize(kind + 1);
    auto& slot = registries_[kind];
    if (!slot) slot = std::make_unique<RegistryOf<T>>();
    return static_cast<RegistryOf<T>*>(slot.get())->items;
  }
  // A component remembers its place, so a scene's teardown does not search the registry for
  // each one; the search stays for the rest (and for a place the hint got wrong).
  template <class T>
  static void SetRegistrySlot(T* item, size_t slot) {
    if constexpr (std::is_base_of_v<Component, T>) item->registrySlot_ = slot;
  }
  template <class T>
  void Register(T* item) {
    auto& v = MutableRegistry<T>();
    SetRegistrySlot(item, v.size());
    v.push_back(item);
  }
  template <class T>
  void Unregister(T* item) {
    auto& v = MutableRegistry<T>();
    size_t i = 0;
    if constexpr (std::is_base_of_v<Component, T>) i = item->registrySlot_;
    if (i >= v.size() || v[i] != item) {
      i = static_cast<size_t>(std::find(v.begin(), v.end(), item) - v.begin());
      if (i == v.size()) return;
    }
    v[i] = v.back();
    SetRegistrySlot(v[i], i);
    v.pop_back();
  }

  void ScheduleDestroy(GameObject* object);
  void ScheduleDestroy(Component* component);
  // Destroys every object of a scene now (scene unloads), and whatever their teardown destroyed
  // elsewhere.
  void DestroySceneObjects(Scene& scene);

  void RegisterBehaviour(Behaviour* b);
  void UnregisterBehaviour(Behaviour* b);
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  void QueueAwake(Behaviour* b);
  // Brings a behaviour's Awake/OnEnable/OnDisable in line with its current state.
  void SyncBehaviourState(Behaviour* b);

  struct SceneRequest {
    std::string name;
    bool additive = false;
    std::shared_ptr<AsyncOperation> async;
  };
  void RequestSceneLoad(SceneRequest request);
  void RequestSceneUnload(std::string name);
  std::unordered_map<std::string, std::function<void()>>& sceneBuilders() { return builders_; }

  struct RegistryBase {
    virtual ~RegistryBase() = default;
  };
  template <class T>
  struct RegistryOf : RegistryBase {
    std::vector<T*> items;
  };

  void RunFixedSteps();
  void RunStarts();
  void RunUpdates();
  void RunCoroutines();
  void RunLateUpdates();
  void FlushDestroyed();
  void ApplySceneRequests();
  void LoadSceneNow(const SceneRequest& request);
  void CompactBehaviours();
  void ResumeTask(detail::Task& task);
  void NotifyDestroy(GameObject& go);
  void NotifyDestroy(Behaviour& b);
  void DeleteSubtree(GameObject& go, bool detachFromParent);
  void DestroyTask(detail::Task& task);
  // Keeps an ended task (emptied) for a later StartCoroutine.
  void RecycleTask(std::unique_ptr<detail::Task> task);
  // Puts a suspended sequence where the coroutine phase finds it: the sleepers' queue when it
  // waits for a time, else `polled`.
  void FileTask(detail::Task& task, std::vector<detail::Task*>& polled);

  float headlessFrameTime_ = 1.0f / 60.0f;
  bool drawing_ = true;
  // Some behaviour left the Update walk until a drawn frame (SleepUntilDrawn).
  bool undrawnSleepers_ = false;
  Vec2 headlessScreen_{1280.0f, 720.0f};
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double unscaledTime_ = 0;
  float timeScale_ = 1;
  double fixedAccumulator_ = 0;
  int64_t frameCount_ = 0;
  int targetFrameRate_ = 60;

  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded scenes; [0] is "DontDestroyOnLoad"
  Scene* dontDestroy_ = nullptr;
  Scene* active_ = nullptr;
  std::unordered_map<std::string, std::function<void()>> builders_;
  std::vector<SceneRequest> sceneRequests_;
  std::vector<std::string> unloadRequests_;
  std::vector<std::shared_ptr<AsyncOperation>> asyncLoads_;

  // Per hook (FixedUpdate, Update, LateUpdate, Start): the behaviours that may override it, in
  // creation order. One whose base hook ran leaves that list; holes are compacted each frame.
  // `live` has a bit per entry, set whenever the behaviour may run (enabled on an active
  // object); a walk skips clear bits by the word and clears those it finds unable to run, so a
  // frame touches only the behaviours of active objects, still in creation order.
  struct HookList {
    std::vector<Behaviour*> items;
    std::vector<uint64_t> live;
    bool dirty = false;
    void Push(Behaviour* b) {
      if (items.size() % 64 == 0) live.push_back(0);
      items.push_back(b);
      SetLive(items.size() - 1);
    }
    void SetLive(size_t i) { live[i / 64] |= uint64_t{1} << (i % 64); }
    void ClearLive(size_t i) { live[i / 64] &= ~(uint64_t{1} << (i % 64)); }
    // The first entry at or after `from` whose bit is set, or `end`.
    size_t NextLive(size_t from, size_t end) const {
      if (from >= end) return end;
      size_t word = from / 64;
      uint64_t bits = live[word] & (~uint64_t{0} << (from % 64));
      while (bits == 0) {
        if (++word * 64 >= end) return end;
        bits = live[word];
      }
      const size_t i = word * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      return i < end ? i : end;
    }
  };
  // kStartHook: those not started yet (taken out once started).
  enum Hook { kFixedHook, kUpdateHook, kLateHook, kStartHook, kHookCount };
  void DropFromHook(Hook hook, Behaviour* b);
  // Calls `visit(b, index)` for each behaviour of the hook able to run, in creation order;
  // `growing`: those added during the walk take part in it.
  template <class Visit>
  void WalkHook(Hook which, bool growing, Visit visit);
  // The behaviour may run again (enabled, or its object active again): its hooks walk it.
  void MarkLive(Behaviour* b);
  HookList hooks_[kHookCount];
  std::vector<Behaviour*> pendingAwake_;
  int buildDepth_ = 0;
  // Handles, not pointers: a teardown may ask for an object that a scene change then frees.
  std::vector<Handle<GameObject>> destroyQueue_;
  std::vector<Handle<Component>> componentDestroyQueue_;

  std::vector<std::unique_ptr<detail::Task>> tasks_;
  static constexpr size_t kSpareTasks = 256;
  static constexpr size_t kReadyTasks = 64;                // spare tasks made with the engine
  std::vector<std::unique_ptr<detail::Task>> spareTasks_;  // ended, emptied, for reuse
  CoroutineId nextTaskId_ = 1;
  // Sequences waiting for a time sleep in a heap per clock (scaled, real), soonest first and
  // oldest first among equals; the coroutine phase looks only at those due and at `polled_`
  // (waiting for a frame, a condition or another sequence), so a frame with nothing due looks
  // at nothing. Each unfinished suspended task is in exactly one of them or in newTasks_.
  struct Sleeper {
    double wake;  // a little before the wait's own test passes
    CoroutineId id;
    detail::Task* task;
  };
  struct SleeperLater {
    bool operator()(const Sleeper& a, const Sleeper& b) const {
      return a.wake != b.wake ? a.wake > b.wake : a.id > b.id;
    }
  };
  std::vector<Sleeper> sleepers_[2];
  std::vector<detail::Task*> polled_;    // by id
  std::vector<detail::Task*> newTasks_;  // started since the last coroutine phase, by id
  std::vector<detail::Task*> dueTasks_;  // scratch of the coroutine phase
  std::vector<detail::Task*> walk_;      // likewise
  bool tasksFinished_ = false;           // some task in tasks_ has finished
  bool resumingTasks_ = false;

  std::vector<std::unique_ptr<RegistryBase>> registries_;  // by detail::RegistryKind
  std::unique_ptr<Platform> platform_;
  std::shared_ptr<InputDriver> inputDriver_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<UISystem> ui_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<InputState> input_;
  std::unique_ptr<HttpClient> http_;
  std::shared_ptr<SocialSdk> social_;
  std::shared_ptr<StoreSdk> store_;
  std::unique_ptr<AssetBundleCache> bundleCache_;
};

}  // namespace engine

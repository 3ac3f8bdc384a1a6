/*
 * Owns the engine's systems, scenes and timed sequences and drives them one frame at a time
 * through Step. The passes over behaviours and sequences run first; destruction and scene changes
 * requested by them wait in queues until the passes are over. A behaviour gets a slot in each hook
 * list plus a live bit that says whether to visit it, so idle ones cost little. tasks_ owns the
 * sequences, while polled_, newTasks_ and sleepers_ hold raw pointers to them, so those lists are
 * purged before an ended task is reused.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine/AssetBundleCache.h"
#include "engine/Audio.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Prefab.h"
#include "engine/Scene.h"
#include "engine/SocialSdk.h"
#include "engine/StoreSdk.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "engine/detail/ComponentCast.h"
#include "engine/detail/Task.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
// Absorbs the rounding of summed float frame times so a 2 s wait at 60 fps ends on frame 120.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

int detail::NextRegistryKind() {
  static std::atomic<int> next{0};
  return next++;
}

Engine::Engine() {
  assert(g_current == nullptr && "only one Engine at a time");
  // Set before the systems are built, so that code run by their constructors can already use
  // Current().
  g_current = this;
  physics_ = std::make_unique<PhysicsWorld>();
  ui_ = std::make_unique<UISystem>();
  audio_ = std::make_unique<AudioSystem>();
  input_ = std::make_unique<InputState>();
  // The persistent scene stays at index 0: unloading searches from index 1, and a replacing load
  // stops when one scene is left.
  scenes_.push_back(std::make_unique<Scene>("DontDestroyOnLoad"));
  dontDestroy_ = scenes_.back().get();
  scenes_.push_back(std::make_unique<Scene>(""));
  active_ = scenes_.back().get();
  // Room for the sequences a busy frame has out (a deal, a bulk daub): made here, not in the
  // frame that first needs it.
  tasks_.reserve(kSpareTasks);
  polled_.reserve(kSpareTasks);
  newTasks_.reserve(kSpareTasks);
  dueTasks_.reserve(kSpareTasks);
  walk_.reserve(kSpareTasks);
  for (auto& queue : sleepers_) queue.reserve(kSpareTasks);
  spareTasks_.reserve(kSpareTasks);
  // These tasks come with stack room for four nested sequences, so starting one needs no
  // allocation for the task or, up to that depth, its stack.
  for (size_t i = 0; i < kReadyTasks; ++i) {
    auto task = std::make_unique<detail::Task>();
    task->stack.reserve(4);
    spareTasks_.push_back(std::move(task));
  }
}

Engine::~Engine() {
  // Scenes first (behaviours get OnDisable/OnDestroy while the systems still exist).
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) DestroySceneObjects(**it);
  for (auto& t : tasks_) DestroyTask(*t);
  tasks_.clear();
  scenes_.clear();
  platform_.reset();
  social_.reset();
  store_.reset();
  http_.reset();  // pending completions are dropped, never called
  bundleCache_.reset();
  // Cleared after the resets, so whatever they destroy can still reach Current().
  g_current = nullptr;
}

Engine& Engine::Current() {
  assert(g_current && "no Engine exists");
  return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

void Engine::SetPlatform(std::unique_ptr<Platform> platform) { platform_ = std::move(platform); }

Vec2 Engine::ScreenSize() const { return platform_ ? platform_->ScreenSize() : headlessScreen_; }

Scene& Engine::activeScene() { return *active_; }

// Created on first use; until then Step has nothing to poll. Setting a null client brings the
// offline one back at the next call.
HttpClient& Engine::http() {
  if (!http_) http_ = std::make_unique<OfflineHttpClient>();
  return *http_;
}

void Engine::SetHttpClient(std::unique_ptr<HttpClient> client) { http_ = std::move(client); }

AssetBundleCache& Engine::bundleCache() {
  if (!bundleCache_) {
    bundleCache_ = std::make_unique<AssetBundleCache>(AssetBundleCache::DefaultDirectory());
  }
  return *bundleCache_;
}

void Engine::SetBundleCache(std::unique_ptr<AssetBundleCache> cache) {
  bundleCache_ = std::move(cache);
}

// ---------------------------------------------------------------------------------------------
// Frames

void Engine::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Step(headlessFrameTime_);
}

void Engine::Step(float realDeltaSeconds, bool draw) {
  // A negative delta counts as 0, so the clocks do not run backwards, and a long stall is cut to
  // kMaxDeltaTime. The time scale is applied after the clamp: at scale 0, time_ stands still while
  // unscaledTime_ goes on.
  unscaledDeltaTime_ = std::clamp(realDeltaSeconds, 0.0f, Time::kMaxDeltaTime);
  deltaTime_ = unscaledDeltaTime_ * timeScale_;
  ++frameCount_;
  unscaledTime_ += unscaledDeltaTime_;
  time_ += deltaTime_;

  // Platform events and the input driver both write into the same state before the UI reads it,
  // and the UI has handled it before any behaviour runs in this frame.
  input_->BeginFrame();
  if (platform_) platform_->PollEvents(*input_);
  if (inputDriver_) inputDriver_->Feed(frameCount_, *input_);
  ui_->ProcessInput(*input_);
  if (http_) http_->Poll();

  RunFixedSteps();
  RunStarts();
  RunUpdates();
  RunCoroutines();
  RunLateUpdates();
  FlushDestroyed();
  ApplySceneRequests();
  // Compaction moves slots and rewrites hookIndex_, so it waits until no walk is under way and the
  // frame's destruction has emptied its slots.
  CompactBehaviours();
  audio_->Update(unscaledDeltaTime_);
  if (platform_ && draw) platform_->Render(*this);
}

namespace {
bool Runnable(const Behaviour* b) {
  return b && b->enabled() && b->gameObject().activeInHierarchy() &&
         !b->gameObject().IsDestroying();
}
}  // namespace

// Visits the live slots in order. With `growing` the end is read again at each turn, so behaviours
// added by a callback are visited too; otherwise the walk stops at the size it began with. The
// index is passed along so that a visitor can check, after its callback, that the slot still holds
// the same behaviour.
template <class Visit>
void Engine::WalkHook(Hook which, bool growing, Visit visit) {
  HookList& hook = hooks_[which];
  const size_t fixedEnd = hook.items.size();
  const auto end = [&] { return growing ? hook.items.size() : fixedEnd; };
  for (size_t i = hook.NextLive(0, end()); i < end(); i = hook.NextLive(i + 1, end())) {
    Behaviour* b = hook.items[i];
    if (!b || !Runnable(b)) {
      // One that cannot run loses its bit and later walks pass over it, until MarkLive sets the
      // bit again.
      hook.ClearLive(i);
      continue;
    }
    visit(b, i);
  }
}

void Engine::RunFixedSteps() {
  fixedAccumulator_ += deltaTime_;
  const float frameDelta = deltaTime_;
  // Runs as many whole steps as have built up: with a step of 0.02 and 0.05 accumulated, two steps
  // run and 0.01 is carried to the next frame. The epsilon can let a step run slightly early,
  // which leaves a tiny negative remainder; it is set to 0 after the loop.
  while (fixedAccumulator_ + kTimeEpsilon >= Time::kFixedDeltaTime) {
    fixedAccumulator_ -= Time::kFixedDeltaTime;
    deltaTime_ = Time::kFixedDeltaTime;  // inside a fixed step, deltaTime is the fixed step
    // Those added during a fixed step take part in it.
    WalkHook(kFixedHook, true, [this](Behaviour* b, size_t i) {
      if (!b->started_) return;
      b->FixedUpdate();
      // The callback may have emptied the slot, so the slot is compared before the flag is read.
      if (hooks_[kFixedHook].items[i] == b && b->skipFixedUpdate_) DropFromHook(kFixedHook, b);
    });
    physics_->FixedStep(Time::kFixedDeltaTime);
  }
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  deltaTime_ = frameDelta;
}

void Engine::RunStarts() {
  // Behaviours made by a Start are started in the same pass, after the others, as they come
  // after them in creation order.
  WalkHook(kStartHook, true, [this](Behaviour* b, size_t) {
    // One that has not had its Awake keeps its slot and is looked at again in a later pass.
    if (!b->awoken_ || b->started_) return;
    // Set before Start is called, so a nested pass or a check made from inside Start already finds
    // it started.
    b->started_ = true;
    b->Start();
    DropFromHook(kStartHook, b);
  });
}

void Engine::RunUpdates() {
  HookList& hook = hooks_[kUpdateHook];
  // Once drawing_ is true, every behaviour put to sleep while undrawn gets its live bit back in
  // one sweep; undrawnSleepers_ spares the sweep when there are none.
  if (drawing_ && undrawnSleepers_) {
    // Back in their own places: the walk keeps creation order and skips those unable to run.
    for (size_t i = 0; i < hook.items.size(); ++i) {
      if (hook.items[i] && hook.items[i]->sleepingUntilDrawn_) {
        hook.items[i]->sleepingUntilDrawn_ = false;
        hook.SetLive(i);
      }
    }
    undrawnSleepers_ = false;
  }
  // Those added during Update start next frame.
  WalkHook(kUpdateHook, false, [this, &hook](Behaviour* b, size_t i) {
    if (!b->started_) return;
    b->Update();
    // Update may have removed the behaviour from this list; then nothing more is done with it.
    if (hook.items[i] != b) return;
    if (b->skipUpdate_) {
      DropFromHook(kUpdateHook, b);
    } else if (b->sleepUntilDrawn_) {
      // The request is used up even while drawing, so it holds for one Update. When it does put
      // the behaviour to sleep, only the bit is cleared: the slot remains, and with it the place
      // in creation order.
      b->sleepUntilDrawn_ = false;
      if (!drawing_) {
        b->sleepingUntilDrawn_ = true;
        hook.ClearLive(i);
        undrawnSleepers_ = true;
      }
    }
  });
}

void Engine::RunLateUpdates() {
  WalkHook(kLateHook, false, [this](Behaviour* b, size_t i) {
    if (!b->started_) return;
    b->LateUpdate();
    if (hooks_[kLateHook].items[i] == b && b->skipLateUpdate_) DropFromHook(kLateHook, b);
  });
}

// ---------------------------------------------------------------------------------------------
// Behaviour bookkeeping

void Engine::RegisterBehaviour(Behaviour* b) {
  for (int h = 0; h < kHookCount; ++h) {
    // The size before the push is the index the behaviour is about to get. Keeping it lets
    // DropFromHook and MarkLive find the slot without a search.
    b->hookIndex_[h] = hooks_[h].items.size();
    hooks_[h].Push(b);
  }
}

// Empties the slot instead of erasing it, because a walk may be going over this list and the other
// behaviours' indexes must stay true. A second call finds the slot no longer holds `b` and does
// nothing.
void Engine::DropFromHook(Hook hook, Behaviour* b) {
  HookList& list = hooks_[hook];
  const size_t i = b->hookIndex_[hook];
  if (i < list.items.size() && list.items[i] == b) {
    list.items[i] = nullptr;
    list.ClearLive(i);
    list.dirty = true;
  }
}

// Makes the walks look at the behaviour again in the lists that still hold it. It need not be able
// to run: WalkHook tests that and clears the bit if not.
void Engine::MarkLive(Behaviour* b) {
  b->sleepingUntilDrawn_ = false;
  for (int h = 0; h < kHookCount; ++h) {
    HookList& list = hooks_[h];
    const size_t i = b->hookIndex_[h];
    if (i < list.items.size() && list.items[i] == b) list.SetLive(i);
  }
}

void Engine::UnregisterBehaviour(Behaviour* b) {
  for (int h = 0; h < kHookCount; ++h) DropFromHook(static_cast<Hook>(h), b);
}

// Squeezes out empty slots and keeps the order: [A, null, B] becomes [A, B], with B's index going
// from 2 to 1 and its live bit moving along. The write position never passes the read position, so
// no unread slot is overwritten.
void Engine::CompactBehaviours() {
  for (int h = 0; h < kHookCount; ++h) {
    HookList& list = hooks_[h];
    if (!list.dirty) continue;
    size_t w = 0;
    for (size_t r = 0; r < list.items.size(); ++r) {
      Behaviour* b = list.items[r];
      if (!b) continue;
      // Read before the writes below, which may change this same bit.
      const bool live = (list.live[r / 64] >> (r % 64)) & 1;
      b->hookIndex_[h] = w;
      list.items[w] = b;
      if (live) {
        list.SetLive(w);
      } else {
        list.ClearLive(w);
      }
      ++w;
    }
    list.items.resize(w);
    // One 64-bit word serves 64 slots: 70 slots need (70 + 63) / 64 = 2 words, and the mask keeps
    // the low 6 bits of the second. Bits left from the longer list would otherwise stand past the
    // end.
    list.live.resize((w + 63) / 64);
    if (w % 64 != 0) list.live.back() &= (uint64_t{1} << (w % 64)) - 1;
    list.dirty = false;
  }
}

void Engine::QueueAwake(Behaviour* b) { pendingAwake_.push_back(b); }

void Engine::EndBuild() {
  // Builds can nest; the queued Awakes run when the outermost one ends, so they find the whole
  // build in place.
  if (--buildDepth_ > 0) return;
  // Awake may build more objects; take the list each round.
  while (!pendingAwake_.empty()) {
    std::vector<Behaviour*> batch;
    batch.swap(pendingAwake_);
    for (Behaviour* b : batch) SyncBehaviourState(b);
  }
}

// Brings the callbacks in line with the current state, so it can be called after any change. Each
// flag is set before its callback, which keeps a nested call from repeating it. OnEnable and
// OnDisable thus alternate.
void Engine::SyncBehaviourState(Behaviour* b) {
  GameObject& go = b->gameObject();
  if (go.IsDestroying()) return;
  if (go.activeInHierarchy() && !b->awoken_) {
    b->awoken_ = true;
    b->Awake();
  }
  // Worked out after Awake, which may have disabled the behaviour or scheduled its object's
  // destruction.
  const bool on = b->awoken_ && b->enabled_ && go.activeInHierarchy() && !go.IsDestroying();
  if (on && !b->enabledCalled_) {
    b->enabledCalled_ = true;
    b->OnEnable();
  } else if (!on && b->enabledCalled_) {
    b->enabledCalled_ = false;
    b->OnDisable();
  }
}

// ---------------------------------------------------------------------------------------------
// Destruction

void Engine::ScheduleDestroy(GameObject* object) {
  // The mark takes effect at once, so the walks skip the object's behaviours for the rest of the
  // frame. The memory stays until FlushDestroyed, and the queue holds a handle because the object
  // may already have gone with its parent by then.
  object->MarkDestroying();
  destroyQueue_.emplace_back(object);
}

void Engine::ScheduleDestroy(Component* component) {
  componentDestroyQueue_.emplace_back(component);
}

void Engine::NotifyDestroy(GameObject& go) {
  // Children first, so a parent's OnDestroy still sees its children.
  for (size_t i = 0; i < go.transform().children().size(); ++i) {
    NotifyDestroy(go.transform().children()[i]->gameObject());
  }
  for (size_t i = 0; i < go.components_.size(); ++i) {
    if (auto* b = detail::MemoCast<Behaviour>(go.components_[i].get())) NotifyDestroy(*b);
  }
}

// Sequences are stopped before the callbacks, so none is left waiting on a behaviour that is being
// torn down. OnDisable is called if an OnEnable is still open, and OnDestroy if Awake has run.
void Engine::NotifyDestroy(Behaviour& b) {
  StopAllCoroutines(&b);
  if (b.enabledCalled_) {
    b.enabledCalled_ = false;
    b.OnDisable();
  }
  if (b.awoken_) b.OnDestroy();
  StopAllCoroutines(&b);  // OnDisable/OnDestroy may have started some
}

void Engine::DeleteSubtree(GameObject& go, bool detachFromParent) {
  // Children are deleted before their parent; copy the list because each child unlinks itself.
  const std::vector<Transform*> children = go.transform().children();
  for (Transform* c : children) DeleteSubtree(c->gameObject(), true);
  // All components are told before any is deleted, the last added first, so their OnDetaching can
  // still reach one another.
  for (auto it = go.components_.rbegin(); it != go.components_.rend(); ++it) (*it)->OnDetaching();
  if (detachFromParent && go.transform().parent())
    go.transform().parent()->DetachChild(&go.transform());
  go.transform_->parent_ = nullptr;
  // The scene hands over ownership and the object dies at the reset; `go` must not be used after
  // it.
  std::unique_ptr<GameObject> owned = go.scene_->Release(&go);
  owned.reset();
}

void Engine::FlushDestroyed() {
  // Destruction can schedule more destruction (OnDestroy destroying others); loop until calm.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The queue is swapped out, so requests made by the callbacks land in the fresh one and are
    // handled in the next round.
    std::vector<Handle<Component>> components;
    components.swap(componentDestroyQueue_);
    for (auto& h : components) {
      Component* c = h.Get();
      // Null when the component is already gone, for example because it was queued twice.
      if (!c) continue;
      GameObject& go = c->gameObject();
      if (auto* b = detail::MemoCast<Behaviour>(c)) NotifyDestroy(*b);
      c->OnDetaching();
      auto& list = go.components_;
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }

    std::vector<Handle<GameObject>> objects;
    objects.swap(destroyQueue_);
    // The whole batch is notified before anything is deleted, so an OnDestroy can still use other
    // objects of the batch. The handles are read again in the second loop: deleting a parent may
    // have deleted a child that was queued as well.
    for (auto& h : objects) {
      if (GameObject* go = h.Get()) NotifyDestroy(*go);
    }
    for (auto& h : objects) {
      if (GameObject* go = h.Get()) DeleteSubtree(*go, true);
    }
  }
}

void Engine::DestroySceneObjects(Scene& scene) {
  // Only roots are collected, since notifying and deleting go down the tree. Handles are used
  // because a callback may lead to a root being deleted before its turn.
  std::vector<Handle<GameObject>> roots;
  for (auto& o : scene.objects_) {
    if (!o->transform().parent()) roots.emplace_back(o.get());
  }
  for (auto& h : roots) {
    if (GameObject* go = h.Get()) {
      go->MarkDestroying();
      NotifyDestroy(*go);
    }
  }
  for (auto& h : roots) {
    if (GameObject* go = h.Get()) DeleteSubtree(*go, false);
  }
  // Objects created during OnDestroy of a dying scene go with it.
  while (!scene.objects_.empty()) {
    // Climbs to the root first, so the whole tree is notified and deleted together.
    GameObject* go = scene.objects_.back().get();
    while (go->transform().parent()) go = &go->transform().parent()->gameObject();
    go->MarkDestroying();
    NotifyDestroy(*go);
    DeleteSubtree(*go, false);
  }
  // A scene change ends the frame for what it tore down: what their teardown destroyed in
  // other scenes goes now, before the next scene is built.
  FlushDestroyed();
}

// ---------------------------------------------------------------------------------------------
// Coroutines

CoroutineId Engine::StartCoroutine(Behaviour* owner, Coroutine coroutine) {
  // The frame now belongs to this function and then to the task. On the refusal below it has to be
  // destroyed by hand.
  Coroutine::Handle h = coroutine.Release();
  if (!h) return 0;
  if (!owner->gameObject().activeInHierarchy() || owner->gameObject().IsDestroying()) {
    Log::Warning("A timed sequence could not start: '" + owner->gameObject().name() +
                 "' is inactive");
    h.destroy();
    return 0;
  }
  std::unique_ptr<detail::Task> task;
  if (spareTasks_.empty()) {
    task = std::make_unique<detail::Task>();
  } else {
    task = std::move(spareTasks_.back());
    spareTasks_.pop_back();
  }
  task->id = nextTaskId_++;
  task->owner = owner;
  task->stack.push_back(h);
  h.promise().task = task.get();
  // tasks_ may grow while the sequence runs and starts others, so the task is reached by its own
  // address and not through the vector.
  detail::Task* raw = task.get();
  tasks_.push_back(std::move(task));
  const CoroutineId id = raw->id;
  // Runs the sequence up to its first wait before returning. If it ended there, FileTask leaves it
  // out of the queues, and the next coroutine pass reclaims the task.
  ResumeTask(*raw);
  FileTask(*raw, newTasks_);
  return id;
}

// Runs the top of the stack, the innermost sequence, until something waits. When a parent awaits a
// child, NestedAwaiter pushes the child and sets childPushed, so the loop turns and starts the
// child at once. When the child is done it is popped and the parent goes on.
void Engine::ResumeTask(detail::Task& task) {
  task.running = true;
  task.wait = detail::Task::Wait::None;
  while (!task.finished && !task.stack.empty()) {
    Coroutine::Handle h = task.stack.back();
    h.resume();
    // Set by an exception, or by the sequence stopping itself; the frames are then freed by
    // DestroyTask below.
    if (task.finished) break;
    if (h.done()) {
      h.destroy();
      task.stack.pop_back();
      if (task.stack.empty()) task.finished = true;
      continue;  // the awaiting sequence goes on in the same frame
    }
    if (task.childPushed) {
      task.childPushed = false;
      continue;
    }
    break;  // waiting
  }
  task.running = false;
  if (task.finished) DestroyTask(task);
}

// Marks the task ended and frees its frames, the innermost first. A coroutine frame cannot be
// destroyed while it is executing, so a running task is only marked. The task itself stays in
// tasks_ until RunCoroutines sweeps.
void Engine::DestroyTask(detail::Task& task) {
  task.finished = true;
  tasksFinished_ = true;
  if (task.running) return;  // destroyed by ResumeTask once the sequence has suspended
  while (!task.stack.empty()) {
    Coroutine::Handle h = task.stack.back();
    // Popped before the destroy, so code run by the frame's destructors does not find a dying
    // handle on the stack.
    task.stack.pop_back();
    h.destroy();
  }
  // Lets go of whatever the condition had captured, without waiting for the task to be reused.
  task.until = nullptr;
}

void Engine::RecycleTask(std::unique_ptr<detail::Task> task) {
  if (spareTasks_.size() >= kSpareTasks) return;
  // The emptied stack is carried across the reset to keep its capacity; every other field returns
  // to its default. Beyond kSpareTasks the task is simply freed.
  std::vector<Coroutine::Handle> stack = std::move(task->stack);
  stack.clear();
  *task = detail::Task{};
  task->stack = std::move(stack);
  spareTasks_.push_back(std::move(task));
}

namespace {
bool TaskReady(const detail::Task& t, double time, double unscaledTime, int64_t frame) {
  using Wait = detail::Task::Wait;
  // A wait begun in this frame has waitFrame equal to `frame`, so even a wait of 0 seconds lasts
  // until the next one.
  if (t.finished || t.running || t.waitFrame >= frame) return false;
  switch (t.wait) {
    case Wait::None:
    case Wait::NextFrame:
      return true;
    case Wait::Seconds:
      return time - t.waitStart + kTimeEpsilon >= t.waitSeconds;
    case Wait::RealSeconds:
      return unscaledTime - t.waitStart + kTimeEpsilon >= t.waitSeconds;
    case Wait::Until:
      // An empty condition counts as met. A real one is user code and may stop sequences, this one
      // included.
      return !t.until || t.until();
    case Wait::Coroutine:
      // An id that is no longer in tasks_ counts as ended.
      return !Engine::Current().IsCoroutineRunning(t.waitFor);
  }
  return true;
}
}  // namespace

// Puts a suspended task where the next pass will find it: clock waits go into a heap ordered by
// wake time, others into `polled`, and finished ones nowhere. A 0.5 s wait begun at 10 is filed
// under 10.49999.
void Engine::FileTask(detail::Task& task, std::vector<detail::Task*>& polled) {
  using Wait = detail::Task::Wait;
  if (task.finished) return;
  if (!task.running && (task.wait == Wait::Seconds || task.wait == Wait::RealSeconds)) {
    // A little early: the exact test above decides the frame, the queue only saves looking.
    double wake = task.waitStart + task.waitSeconds - 10 * kTimeEpsilon;
    // NaN compares false with everything and would break the heap's order. At infinity the task
    // sleeps until it is stopped, which agrees with the exact test, also false for NaN.
    if (std::isnan(wake)) wake = std::numeric_limits<double>::infinity();
    auto& queue = sleepers_[task.wait == Wait::Seconds ? 0 : 1];
    queue.push_back({wake, task.id, &task});
    std::push_heap(queue.begin(), queue.end(), SleeperLater{});
    return;
  }
  polled.push_back(&task);
}

void Engine::RunCoroutines() {
  // This frame's candidates, oldest first as they were started: those polled every frame, then
  // those started since the last pass (newer than all of them), merged with the sleepers due.
  dueTasks_.clear();
  // Same order as the queues chosen in FileTask: 0 is scaled time, 1 is real time.
  const double now[2] = {time_, unscaledTime_};
  for (int clock = 0; clock < 2; ++clock) {
    auto& queue = sleepers_[clock];
    while (!queue.empty() && queue.front().wake <= now[clock]) {
      std::pop_heap(queue.begin(), queue.end(), SleeperLater{});
      dueTasks_.push_back(queue.back().task);
      queue.pop_back();
    }
  }
  if (dueTasks_.empty() && polled_.empty() && newTasks_.empty() && !tasksFinished_) return;
  // The heaps give the tasks by wake time and one clock after the other; the merge below needs
  // them by id, which is the order of starting.
  if (dueTasks_.size() > 1) {
    std::sort(dueTasks_.begin(), dueTasks_.end(),
              [](const detail::Task* a, const detail::Task* b) { return a->id < b->id; });
  }
  polled_.insert(polled_.end(), newTasks_.begin(), newTasks_.end());
  newTasks_.clear();
  walk_.clear();
  std::merge(polled_.begin(), polled_.end(), dueTasks_.begin(), dueTasks_.end(),
             std::back_inserter(walk_),
             [](const detail::Task* a, const detail::Task* b) { return a->id < b->id; });
  polled_.clear();
  // Those started during the pass go to newTasks_ and wait for the next one.
  for (detail::Task* t : walk_) {
    // A sequence resumed earlier in this pass may have stopped this one.
    if (t->finished) continue;
    // `finished` is tested again because a WaitUntil condition may have stopped the task inside
    // TaskReady. A sleeper taken out a little early fails the test and is filed again for the next
    // frame.
    if (TaskReady(*t, time_, unscaledTime_, frameCount_) && !t->finished) ResumeTask(*t);
    FileTask(*t, polled_);
  }
  walk_.clear();
  if (tasksFinished_) {
    tasksFinished_ = false;
    // Pointers to ended tasks leave every list before the tasks are recycled, since a reused task
    // would otherwise be found under its old entry.
    const auto gone = [](const detail::Task* t) { return t->finished && !t->running; };
    std::erase_if(polled_, gone);
    std::erase_if(newTasks_, gone);
    for (auto& queue : sleepers_) {
      std::erase_if(queue, [&](const Sleeper& s) { return gone(s.task); });
      // Erasing from the middle breaks the heap order, so it is rebuilt.
      std::make_heap(queue.begin(), queue.end(), SleeperLater{});
    }
    // Ended tasks are kept for the next sequences (with their stacks' room), in order.
    size_t kept = 0;
    for (auto& t : tasks_) {
      if (t->finished && t->running) tasksFinished_ = true;  // goes once it has suspended
      if (t->finished && !t->running) {
        RecycleTask(std::move(t));
      } else {
        // Until the first ended task is found this moves a pointer onto itself, which a unique_ptr
        // survives unchanged.
        tasks_[kept++] = std::move(t);
      }
    }
    tasks_.resize(kept);
  }
}

void Engine::StopCoroutine(CoroutineId id) {
  for (auto& t : tasks_) {
    if (t->id == id && !t->finished) {
      DestroyTask(*t);
      return;
    }
  }
}

void Engine::StopAllCoroutines(const Behaviour* owner) {
  // Goes by index because destroying a frame runs its destructors, which could start a sequence
  // and make tasks_ grow.
  for (size_t i = 0; i < tasks_.size(); ++i) {
    detail::Task& t = *tasks_[i];
    if (t.owner == owner && !t.finished) DestroyTask(t);
  }
}

int Engine::RunningCoroutineCount(const Behaviour* owner) const {
  int n = 0;
  for (const auto& t : tasks_) n += (t->owner == owner && !t->finished) ? 1 : 0;
  return n;
}

int Engine::RunningCoroutineCount() const {
  int n = 0;
  for (const auto& t : tasks_) n += t->finished ? 0 : 1;
  return n;
}

bool Engine::IsCoroutineRunning(CoroutineId id) const {
  for (const auto& t : tasks_) {
    // Ended tasks stay in tasks_ until the next sweep, so finding the id is not enough.
    if (t->id == id) return !t->finished;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::RequestSceneLoad(SceneRequest request) {
  if (request.async) {
    // An async request is carried by its operation object alone, which supplies the scene name and
    // the additive flag when the load is due.
    asyncLoads_.push_back(request.async);
    return;
  }
  sceneRequests_.push_back(std::move(request));
}

void Engine::RequestSceneUnload(std::string name) { unloadRequests_.push_back(std::move(name)); }

// Unloads go first, then direct loads, then async ones. The first two lists are swapped out, so
// requests made by teardown or builders wait for the next frame.
void Engine::ApplySceneRequests() {
  std::vector<std::string> unloads;
  unloads.swap(unloadRequests_);
  for (const auto& name : unloads) {
    for (size_t i = 1; i < scenes_.size(); ++i) {
      if (scenes_[i]->name() != name) continue;
      Scene* s = scenes_[i].get();
      DestroySceneObjects(*s);
      if (active_ == s) active_ = nullptr;
      scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(i));
      if (!active_) {
        // There must be an active scene besides the persistent one, so an unnamed one is added
        // when the last has gone.
        if (scenes_.size() == 1) scenes_.push_back(std::make_unique<Scene>(""));
        active_ = scenes_.back().get();
      }
      break;
    }
  }

  std::vector<SceneRequest> requests;
  requests.swap(sceneRequests_);
  for (const auto& r : requests) LoadSceneNow(r);

  for (size_t i = 0; i < asyncLoads_.size();) {
    // A copy of the entry, so it can still be used after the erase below.
    auto op = asyncLoads_[i];
    const float step = 0.9f / static_cast<float>(SceneManager::kAsyncLoadFrames);
    // Progress climbs to 0.9 over kAsyncLoadFrames frames, by 0.3 a frame if that were 3, and
    // holds there until activation is allowed. The 1e-4 in the test below absorbs rounding in the
    // sum.
    op->progress_ = std::min(0.9f, op->progress_ + step);
    if (op->progress_ >= 0.9f - 1e-4f && op->allowSceneActivation) {
      // Removed before loading, because the scene's builder may add async loads and shift or
      // reallocate the list.
      asyncLoads_.erase(asyncLoads_.begin() + static_cast<std::ptrdiff_t>(i));
      LoadSceneNow({op->scene_, op->additive_, nullptr});
      op->progress_ = 1.0f;
      op->done_ = true;
      continue;
    }
    ++i;
  }
}

void Engine::LoadSceneNow(const SceneRequest& request) {
  auto it = builders_.find(request.name);
  // Checked before any teardown, so an unknown name leaves the current scenes as they were.
  if (it == builders_.end()) {
    Log::Error("Scene '" + request.name + "' is not registered");
    return;
  }
  if (!request.additive) {
    while (scenes_.size() > 1) {
      DestroySceneObjects(*scenes_.back());
      scenes_.pop_back();
    }
    // Async loads of the old scenes' making survive; they refer to names only.
  }
  scenes_.push_back(std::make_unique<Scene>(request.name));
  Scene* scene = scenes_.back().get();
  // The new scene is active while its builder runs. An additive load then gives the role back to
  // the earlier scene, after the build scope has closed; a replacing load has no earlier scene
  // left to return to.
  Scene* previous = request.additive ? active_ : nullptr;
  active_ = scene;
  const auto builder = it->second;  // copy: the builder may register scenes
  {
    BuildScope scope;
    builder();
  }
  if (previous) active_ = previous;
  Log::Info("Scene loaded: " + request.name);
}

}  // namespace engine

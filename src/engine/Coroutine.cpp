#include "engine/Coroutine.h"

#include <array>
#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/detail/Task.h"

namespace engine {

namespace {

// Sequence frames by size class: a freed frame is kept for the next sequence of its class.
// The sanitizer build leaves every frame to the heap so it still sees a frame used after its
// end.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepFrames = false;
#else
constexpr bool kKeepFrames = true;
#endif
#else
constexpr bool kKeepFrames = true;
#endif

constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 32;  // frames up to 2 KB; larger ones use the heap
constexpr int kFramesKeptPerClass = 256;   // bounds what a burst leaves held

struct FreeFrame {
  FreeFrame* next;
};

struct FrameFreeList {
  std::array<FreeFrame*, kFrameClasses> heads{};
  std::array<int, kFrameClasses> counts{};
  ~FrameFreeList();
};

// Set once this thread's list is gone (at thread exit): later frames go straight to the heap.
thread_local bool tFrameListGone = false;

FrameFreeList::~FrameFreeList() {
  tFrameListGone = true;
  for (FreeFrame*& head : heads) {
    while (head) ::operator delete(std::exchange(head, head->next));
  }
}

FrameFreeList& ThreadFrames() {
  thread_local FrameFreeList list;
  return list;
}

// 0 for a frame the list does not keep.
std::size_t FrameClass(std::size_t size) {
  const std::size_t c = (size + kFrameGrain - 1) / kFrameGrain;
  return c <= kFrameClasses ? c : 0;
}

}  // namespace

void* Coroutine::promise_type::operator new(std::size_t size) {
  const std::size_t c = kKeepFrames && !tFrameListGone ? FrameClass(size) : 0;
  if (c == 0) return ::operator new(size);
  FrameFreeList& list = ThreadFrames();
  if (FreeFrame* f = list.heads[c - 1]) {
    list.heads[c - 1] = f->next;
    --list.counts[c - 1];
    return f;
  }
  return ::operator new(c* kFrameGrain);
}

void Coroutine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t c = kKeepFrames && !tFrameListGone ? FrameClass(size) : 0;
  if (c == 0) {
    ::operator delete(frame);
    return;
  }
  FrameFreeList& list = ThreadFrames();
  if (list.counts[c - 1] >= kFramesKeptPerClass) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = list.heads[c - 1];
  list.heads[c - 1] = f;
  ++list.counts[c - 1];
}

void Coroutine::promise_type::unhandled_exception() noexcept {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("A timed sequence failed and was stopped: " + what);
  if (task) task->finished = true;
}

void Coroutine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  detail::Task* task = parent.promise().task;
  child.promise().task = task;
  task->stack.push_back(child);
  task->childPushed = true;
}

namespace {
detail::Task& TaskOf(Coroutine::Handle h) { return *h.promise().task; }
}  // namespace

void WaitForSeconds::await_suspend(Coroutine::Handle h) const noexcept {
  auto& t = TaskOf(h);
  const Engine& e = Engine::Current();
  t.wait = detail::Task::Wait::Seconds;
  t.waitFrame = e.frameCount();
  t.waitStart = e.time();
  t.waitSeconds = seconds;
}

void WaitForSecondsRealtime::await_suspend(Coroutine::Handle h) const noexcept {
  auto& t = TaskOf(h);
  const Engine& e = Engine::Current();
  t.wait = detail::Task::Wait::RealSeconds;
  t.waitFrame = e.frameCount();
  t.waitStart = e.unscaledTime();
  t.waitSeconds = seconds;
}

void NextFrame::await_suspend(Coroutine::Handle h) const noexcept {
  auto& t = TaskOf(h);
  t.wait = detail::Task::Wait::NextFrame;
  t.waitFrame = Engine::Current().frameCount();
}

void WaitUntil::await_suspend(Coroutine::Handle h) noexcept {
  auto& t = TaskOf(h);
  t.wait = detail::Task::Wait::Until;
  t.waitFrame = Engine::Current().frameCount();
  t.until = std::move(condition);
}

bool WaitForCoroutine::await_ready() const noexcept {
  return !Engine::Current().IsCoroutineRunning(id);
}

void WaitForCoroutine::await_suspend(Coroutine::Handle h) const noexcept {
  auto& t = TaskOf(h);
  t.wait = detail::Task::Wait::Coroutine;
  t.waitFrame = Engine::Current().frameCount();
  t.waitFor = id;
}

}  // namespace engine

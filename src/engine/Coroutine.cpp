#include "engine/Coroutine.h"

#include <exception>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/detail/Task.h"

namespace engine {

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

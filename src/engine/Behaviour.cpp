/*
 * Ties a component's attach, activation, enable and detach events to the current engine's
 * bookkeeping. Each change of state is recorded first and then passed to the engine's sync step,
 * except while the engine is building, when a new behaviour is queued for Awake instead.
 * Coroutines are run by the engine with this object as their owner.
 */
#include "engine/Behaviour.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/detail/EngineInternals.h"

namespace engine {

Behaviour::~Behaviour() = default;

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Set before the engine calls, so isActiveAndEnabled already gives the new answer during them.
  enabled_ = enabled;
  Engine& e = Engine::Current();
  if (enabled) detail::EngineInternals::MarkLive(e, this);
  detail::EngineInternals::SyncBehaviourState(e, this);
}

CoroutineId Behaviour::StartCoroutine(Coroutine coroutine) {
  return Engine::Current().StartCoroutine(this, std::move(coroutine));
}

void Behaviour::StopCoroutine(CoroutineId id) { Engine::Current().StopCoroutine(id); }

void Behaviour::StopAllCoroutines() { Engine::Current().StopAllCoroutines(this); }

int Behaviour::RunningCoroutineCount() const {
  return Engine::Current().RunningCoroutineCount(this);
}

namespace {
// Both parameters are taken by value: they live in the coroutine frame and remain valid after
// Invoke returns.
Coroutine InvokeAfter(std::function<void()> fn, float delay) {
  co_await WaitForSeconds(delay);
  fn();
}
}  // namespace

CoroutineId Behaviour::Invoke(std::function<void()> fn, float delaySeconds) {
  return StartCoroutine(InvokeAfter(std::move(fn), delaySeconds));
}

void Behaviour::OnAttached() {
  Engine& e = Engine::Current();
  detail::EngineInternals::RegisterBehaviour(e, this);
  if (e.building()) {
    detail::EngineInternals::QueueAwake(e, this);
  } else {
    detail::EngineInternals::SyncBehaviourState(e, this);
  }
}

void Behaviour::OnHierarchyActiveChanged(bool active) {
  Engine& e = Engine::Current();
  if (active) {
    detail::EngineInternals::MarkLive(e, this);
  } else {
    // Deactivating the object ends its coroutines, whereas SetEnabled(false) does not stop them.
    e.StopAllCoroutines(this);
  }
  if (e.building() && !awoken_) return;  // Awake comes when the scope closes
  detail::EngineInternals::SyncBehaviourState(e, this);
}

void Behaviour::OnDetaching() {
  Engine& e = Engine::Current();
  e.StopAllCoroutines(this);
  detail::EngineInternals::UnregisterBehaviour(e, this);
}

}  // namespace engine

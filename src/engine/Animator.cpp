/*
 * Keeps named parameters and a current state, and turns set triggers into state changes or handler
 * calls. LateUpdate calls ProcessTriggers, which tries each pending trigger against the
 * transitions first and the trigger handlers second. A matching transition goes through Play, the
 * path by which state_ changes, so listeners and state handlers run there. Callbacks may re-enter
 * these methods, so both loops work on copies.
 */
#include "engine/Animator.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {

void Animator::SetTrigger(std::string_view name) {
  if (!GetTrigger(name)) triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
  std::erase_if(triggers_, [&](const std::string& t) { return t == name; });
}

bool Animator::GetTrigger(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }
bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}
void Animator::SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
float Animator::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}
void Animator::SetInteger(std::string_view name, int value) { ints_[std::string(name)] = value; }
int Animator::GetInteger(std::string_view name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

void Animator::Play(std::string_view state) {
  // Kept because state_ is overwritten next, and listeners are given the state being left.
  const std::string from = state_;
  state_ = std::string(state);
  stateTime_ = 0.0f;
  played_ = true;
  Handle<Animator> self(this);
  // Copies: a handler may add handlers or play another state.
  const auto listeners = listeners_;
  // A callback may destroy this animator, so self is tested before each use of a member or *this.
  for (const auto& fn : listeners) {
    if (!self) return;
    if (fn) fn(from, state_);
  }
  // The multimap keeps equal keys in insertion order, so one state's handlers run in the order
  // they were added.
  std::vector<StateHandler> handlers;
  for (auto [it, end] = stateHandlers_.equal_range(state); it != end; ++it)
    handlers.push_back(it->second);
  for (const auto& fn : handlers) {
    if (!self) return;
    if (fn) fn(*this);
  }
}

void Animator::AddTransition(std::string from, std::string trigger, std::string to) {
  transitions_.push_back({std::move(from), std::move(trigger), std::move(to)});
}
void Animator::OnTrigger(std::string trigger, TriggerHandler fn) {
  triggerHandlers_[std::move(trigger)] = std::move(fn);
}
void Animator::OnStateEnter(std::string state, StateHandler fn) {
  stateHandlers_.emplace(std::move(state), std::move(fn));
}
void Animator::AddStateListener(StateListener fn) { listeners_.push_back(std::move(fn)); }

void Animator::ProcessTriggers() {
  Handle<Animator> self(this);
  // Triggers set by the handlers themselves wait for the next delivery.
  const std::vector<std::string> pending = triggers_;
  for (const std::string& trigger : pending) {
    if (!self) return;
    if (!GetTrigger(trigger)) continue;  // reset meanwhile
    const Transition* match = nullptr;
    // The first match in insertion order wins, so an any-state transition added early beats a
    // later exact one. state_ is read afresh for each trigger: with A to B on "x" and B to C on
    // "y", setting "x" then "y" reaches C in one call.
    for (const Transition& t : transitions_) {
      if (t.trigger == trigger && (t.from == kAnyState || t.from == state_)) {
        match = &t;
        break;
      }
    }
    if (match) {
      // Copied because a callback inside Play may add transitions and reallocate the vector match
      // points into.
      const std::string to = match->to;
      ResetTrigger(trigger);
      Play(to);
      continue;
    }
    auto it = triggerHandlers_.find(trigger);
    if (it != triggerHandlers_.end() && it->second) {
      const TriggerHandler fn = it->second;
      // Consumed before the call, so a handler that sets the same trigger again leaves it pending.
      ResetTrigger(trigger);
      fn(*this);
    }
  }
}

void Animator::Start() {
  // A Play made before Start sets played_, which keeps the default from replacing that state.
  if (!played_ && !default_.empty()) Play(default_);
}

void Animator::Update() { stateTime_ += Time::deltaTime() * speed_; }

void Animator::LateUpdate() { ProcessTriggers(); }

}  // namespace engine

#pragma once
// Animator: named parameters (triggers, bools, floats) and a current state, driving animation
// code that the content layer plugs in.
//
// Game code talks to it as to any animator: SetTrigger("isTipping"), SetBool, Play("Idle").
// Content decides what that means:
//   - AddTransition(from, trigger, to): when `trigger` is set while in state `from` ("" or
//     kAnyState: any state), the animator enters `to` and the trigger is consumed;
//   - OnTrigger(trigger, fn): fn(animator) runs when the trigger is set and no transition took
//     it; the trigger is consumed (one handler per trigger: a later one replaces it);
//   - OnStateEnter(state, fn) / AddStateListener(fn(from, to)): run when a state is entered
//     (by a transition or Play), typically to start a coroutine that moves the object's parts.
// Triggers are delivered in this animator's LateUpdate, so a trigger set during any Update is
// acted on the same frame, in the order they were set. A trigger nothing takes stays set until
// ResetTrigger. Nothing is delivered while the animator is disabled or its object inactive.
// stateTime() advances by deltaTime x speed() and restarts at 0 on entering a state.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {

class Animator : public Behaviour {
 public:
  static constexpr std::string_view kAnyState = "";
  using TriggerHandler = std::function<void(Animator&)>;
  using StateHandler = std::function<void(Animator&)>;
  using StateListener = std::function<void(const std::string& from, const std::string& to)>;

  // ---- Parameters
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // True while the trigger is set and not yet consumed.
  bool GetTrigger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;  // false when never set
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;  // 0 when never set
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;  // 0 when never set

  // ---- States
  // Enters `state` now (listeners run before Play returns), also when it is the current state.
  void Play(std::string_view state);
  const std::string& currentState() const { return state_; }
  bool IsInState(std::string_view state) const { return state_ == state; }
  float stateTime() const { return stateTime_; }
  float speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s; }
  // State entered before the first Play (set by content before the object wakes).
  void SetDefaultState(std::string state) { default_ = std::move(state); }

  // ---- Content hooks
  void AddTransition(std::string from, std::string trigger, std::string to);
  void OnTrigger(std::string trigger, TriggerHandler fn);
  void OnStateEnter(std::string state, StateHandler fn);
  void AddStateListener(StateListener fn);

  // Delivers the pending triggers now (LateUpdate does this every frame).
  void ProcessTriggers();

 protected:
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  struct Transition {
    std::string from, trigger, to;
  };
  std::vector<std::string> triggers_;  // set and not consumed, in the order set
  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, int, std::less<>> ints_;
  std::vector<Transition> transitions_;
  std::map<std::string, TriggerHandler, std::less<>> triggerHandlers_;
  std::multimap<std::string, StateHandler, std::less<>> stateHandlers_;
  std::vector<StateListener> listeners_;
  std::string state_;
  std::string default_;
  float stateTime_ = 0.0f;
  float speed_ = 1.0f;
  bool played_ = false;
};

}  // namespace engine

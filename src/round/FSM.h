#pragma once
// FSM: the round's state machine. Holds named states in registration order, changes between them
// by name and forwards the per-frame update to the current state unless paused.

#include <memory>
#include <string_view>
#include <vector>

#include "round/State.h"

namespace tb {

class FSM {
 public:
  FSM() = default;
  FSM(const FSM&) = delete;
  FSM& operator=(const FSM&) = delete;

  // Appends `state` and makes this machine its parent. Duplicate names are accepted; the first
  // registered wins in FindState.
  State& AddState(std::unique_ptr<State> state);
  // First state named exactly `name`; logs a warning line and returns nullptr when none is.
  State* FindState(std::string_view name) const;
  void ChangeState(std::string_view name);
  // Exits the current state (if any), then enters `next`; the current state only changes when
  // `next` reports that it has been entered.
  void ChangeState(State* next);
  // Calls the current state's Update unless paused or there is none.
  void Update();

  const std::vector<std::unique_ptr<State>>& GetStates() const { return States; }
  State* GetCurrentState() const { return CurrentState; }
  bool GetPaused() const { return Paused; }
  void SetPaused(bool paused) { Paused = paused; }

 private:
  void EnterState(State* next);

  std::vector<std::unique_ptr<State>> States;
  State* CurrentState = nullptr;  // one of States, or none
  bool Paused = false;
};

}  // namespace tb

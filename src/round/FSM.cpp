/*
 * Owns the states and changes between them through callbacks: the old state is deactivated, and
 * its callback activates the next one.
 */
#include "round/FSM.h"

#include <string>

#include "engine/Log.h"

namespace tb {

State& FSM::AddState(std::unique_ptr<State> state) {
  state->Parent = this;
  States.push_back(std::move(state));
  // The reference survives later additions, because a growing vector moves the owning pointers,
  // not the states.
  return *States.back();
}

State* FSM::FindState(std::string_view name) const {
  for (const auto& s : States) {
    if (s->GetName() == name) return s.get();
  }
  engine::Log::Info("Warning: State not found '" + std::string(name) + "'");
  return nullptr;
}

void FSM::ChangeState(std::string_view name) { ChangeState(FindState(name)); }

void FSM::EnterState(State* next) {
  // A failed activation leaves no current state, so Update does nothing until another change
  // succeeds.
  next->Activate([this, next](bool success) { CurrentState = success ? next : nullptr; });
}

void FSM::ChangeState(State* next) {
  if (!CurrentState) {
    if (next) EnterState(next);
    return;
  }
  CurrentState->Dectivate([this, next](bool /*success*/) {
    if (next) EnterState(next);
  });
}

void FSM::Update() {
  if (CurrentState && !Paused) CurrentState->Update();
}

}  // namespace tb

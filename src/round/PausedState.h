#pragma once
// PausedState: registered as "Paused" but never entered by the round; entering it leaves for the
// main menu and never reports completion.

#include "round/State.h"

namespace tb {

class PausedState : public State {
 public:
  PausedState() : State("Paused") {}

 protected:
  void Enter(Callback OnEntered) override;
  void Exit(Callback OnExited) override;
  void Paused(Callback OnPaused) override;
  void Resumed(Callback OnResumed) override;
  void Running() override;
};

}  // namespace tb

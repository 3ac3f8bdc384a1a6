#pragma once
// RoundOverState: "RoundOver". Pops the round-over message, then goes on to the bonus round
// (all five bonus letters collected) or to the results.

#include "round/State.h"

namespace tb {

class GameController;

class RoundOverState : public State {
 public:
  RoundOverState();

  float Scale = 0;
  float Speed = 0;

 protected:
  void Enter(Callback OnEntered) override;
  void Exit(Callback OnExited) override;
  void Paused(Callback OnPaused) override;
  void Resumed(Callback OnResumed) override;
  void Running() override;

 private:
  GameController* GetGameController();
  GameController* gameController_ = nullptr;
  bool leaving_ = false;
};

}  // namespace tb

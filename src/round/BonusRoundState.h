#pragma once
// BonusRoundState: the round state named "BonusRound".

#include "round/State.h"

namespace tb {

class GameController;

class BonusRoundState : public State {
 public:
  BonusRoundState();

 protected:
  void Enter(Callback OnEntered) override;
  void Exit(Callback OnExited) override;
  // Round states are never paused through the machine (the machine's Paused flag is used).
  void Paused(Callback OnPaused) override;
  void Resumed(Callback OnResumed) override;
  void Running() override;

  // Found on the scene's main camera on first use.
  GameController* GetGameController();

 private:
  GameController* gameController_ = nullptr;
};

}  // namespace tb

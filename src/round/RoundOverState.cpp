#include "round/RoundOverState.h"

#include "round/RoundStates.h"

namespace tb {

RoundOverState::RoundOverState() : State("RoundOver") {}

void RoundOverState::Enter(Callback OnEntered) { OnEntered(true); }

void RoundOverState::Exit(Callback OnExited) { OnExited(true); }

void RoundOverState::Paused(Callback) { throw NotImplementedError("RoundOver cannot be paused"); }

void RoundOverState::Resumed(Callback) { throw NotImplementedError("RoundOver cannot be resumed"); }

void RoundOverState::Running() {}

GameController* RoundOverState::GetGameController() {
  if (!gameController_) gameController_ = FindGameController();
  return gameController_;
}

}  // namespace tb

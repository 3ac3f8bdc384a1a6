#include "round/RoundIntroState.h"

#include "round/RoundStates.h"

namespace tb {

RoundIntroState::RoundIntroState() : State("RoundIntro") {}

void RoundIntroState::Enter(Callback OnEntered) { OnEntered(true); }

void RoundIntroState::Exit(Callback OnExited) { OnExited(true); }

void RoundIntroState::Paused(Callback) { throw NotImplementedError("RoundIntro cannot be paused"); }

void RoundIntroState::Resumed(Callback) { throw NotImplementedError("RoundIntro cannot be resumed"); }

void RoundIntroState::Running() {}

GameController* RoundIntroState::GetGameController() {
  if (!gameController_) gameController_ = FindGameController();
  return gameController_;
}

}  // namespace tb

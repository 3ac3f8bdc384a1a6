#include "round/BonusRoundState.h"

#include "round/RoundStates.h"

namespace tb {

BonusRoundState::BonusRoundState() : State("BonusRound") {}

void BonusRoundState::Enter(Callback OnEntered) { OnEntered(true); }

void BonusRoundState::Exit(Callback OnExited) { OnExited(true); }

void BonusRoundState::Paused(Callback) { throw NotImplementedError("BonusRound cannot be paused"); }

void BonusRoundState::Resumed(Callback) { throw NotImplementedError("BonusRound cannot be resumed"); }

void BonusRoundState::Running() {}

GameController* BonusRoundState::GetGameController() {
  if (!gameController_) gameController_ = FindGameController();
  return gameController_;
}

}  // namespace tb

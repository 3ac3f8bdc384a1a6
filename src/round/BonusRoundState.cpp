#include "round/BonusRoundState.h"

#include "engine/Scene.h"
#include "round/RoundStates.h"

namespace tb {

BonusRoundState::BonusRoundState() : State("BonusRound") {}

// The bonus round's coins and clock come later; until then the round goes on to its results.
void BonusRoundState::Enter(Callback OnEntered) {
  engine::SceneManager::LoadScene("RoundOver");
  OnEntered(true);
}

void BonusRoundState::Exit(Callback OnExited) { OnExited(true); }

void BonusRoundState::Paused(Callback) { throw NotImplementedError("BonusRound cannot be paused"); }

void BonusRoundState::Resumed(Callback) { throw NotImplementedError("BonusRound cannot be resumed"); }

void BonusRoundState::Running() {}

GameController* BonusRoundState::GetGameController() {
  if (!gameController_) gameController_ = FindGameController();
  return gameController_;
}

}  // namespace tb

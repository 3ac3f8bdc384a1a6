#include "round/GamePlayState.h"

namespace tb {

GamePlayState::GamePlayState() : State("GamePlay") {}

void GamePlayState::SetPendingPowerup(ePowerup powerup) {
  PendingPowerup = powerup;
  if (powerup == ePowerup::None) {
    FreeDaub = false;
  } else if (powerup == ePowerup::DaubsAway || powerup == ePowerup::BlobDaub ||
             powerup == ePowerup::FireCards) {
    FreeDaub = true;
  }
}

void GamePlayState::Enter(Callback OnEntered) { OnEntered(true); }

void GamePlayState::Exit(Callback OnExited) { OnExited(true); }

void GamePlayState::Paused(Callback) { throw NotImplementedError("GamePlay cannot be paused"); }

void GamePlayState::Resumed(Callback) { throw NotImplementedError("GamePlay cannot be resumed"); }

// Play itself (calling, shots, the clock) arrives with the cards.
void GamePlayState::Running() {}
void GamePlayState::SkipCalledNumber() {}
void GamePlayState::UsePowerup(ePowerup) {}

}  // namespace tb

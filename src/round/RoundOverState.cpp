/*
 * Grows the round-over message and then leaves the round. Enter hides the message at zero size and
 * restarts the scale; each Running call enlarges it by a speed that itself rises, until the scale
 * passes the point where the next state or scene is chosen.
 */
#include "round/RoundOverState.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "round/RoundStates.h"

namespace tb {

RoundOverState::RoundOverState() : State("RoundOver") {}

GameController* RoundOverState::GetGameController() {
  if (!gameController_) gameController_ = FindGameController();
  return gameController_;
}

void RoundOverState::Enter(Callback OnEntered) {
  AudioManager::Instance().PlayVoice(AudioManager::SFX_ROUND_OVER);
  if (GameController* gc = GetGameController()) {
    if (auto* m = gc->RoundOverMessages.Get()) {
      m->SetActive(true);
      m->transform().SetLocalScale(engine::Vec3(0.0f));
    }
  }
  Scale = 1;
  leaving_ = false;
  OnEntered(true);
}

void RoundOverState::Exit(Callback OnExited) {
  if (GameController* gc = GetGameController()) {
    if (auto* m = gc->RoundOverMessages.Get()) m->SetActive(false);
  }
  OnExited(true);
}

// Pausing and resuming throw instead of calling back, so the state machine must not ask for either
// here.
void RoundOverState::Paused(Callback) { throw NotImplementedError("RoundOver cannot be paused"); }

void RoundOverState::Resumed(Callback) { throw NotImplementedError("RoundOver cannot be resumed"); }

void RoundOverState::Running() {
  if (leaving_) return;  // the scene load is applied at the end of the frame
  Scale += Speed * engine::Time::deltaTime();
  Speed += 0.05f;
  GameController* gc = GetGameController();
  if (gc) {
    if (auto* m = gc->RoundOverMessages.Get()) {
      // The drawn size stops at 2 while Scale runs on to 2.5; that stretch holds the message at
      // full size before the state leaves.
      m->transform().SetLocalScale(engine::Vec3(std::min(Scale, 2.0f)));
    }
  }
  if (Scale < 2.5f) return;
  if (Rarevu::Instance().RoundData().BonusLettersCollected == 5) {
    if (Parent) Parent->ChangeState("BonusRound");
  } else {
    // Keeps later Running calls from requesting the scene again.
    leaving_ = true;
    engine::SceneManager::LoadScene("RoundOver");
  }
}

}  // namespace tb

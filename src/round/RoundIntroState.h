#pragma once
// RoundIntroState: the first state of every round ("RoundIntro"). It clears the tally, places
// the room's stage and plays the startup sequence: the deal, then at a steady beat the shadow
// card, the bonus letters, the coin, chest and star squares, then "ready" and "go".

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/Prefab.h"
#include "round/State.h"

namespace tb {

class GameController;
class GameCardsView;

class RoundIntroState : public State {
 public:
  // Cards to deal; the card purchase screen sets it before the round. Kept between rounds.
  static int CardCount;
  // Seconds between the placements of the startup sequence.
  static constexpr float kBeat = 2.0f;

  RoundIntroState();

  engine::Coroutine StartupSequence();
  // The stage of the room being played, once placed.
  engine::GameObject* GetStage() const { return stage_.Get(); }
  // Builds the current room's built-in stage while the scene loads, put away until the intro
  // places it (its first frame then builds none).
  static void PrebuildStage(GameController& controller);
  // "READY" and "GO!" pop from their size to kPopTo times it. Their first frame is drawn one
  // nominal frame into the pop, whatever the frame before took, so the sizes the pop starts and
  // settles at are known while the scene loads: the renderer bakes their letters then.
  static constexpr float kPopTo = 2.0f;
  static float FirstPopScale();
  static void PrebuildMessages(GameController& controller);

 protected:
  void Enter(Callback OnEntered) override;
  void Exit(Callback OnExited) override;
  void Paused(Callback OnPaused) override;
  void Resumed(Callback OnResumed) override;
  void Running() override;

 private:
  GameController* GetGameController();
  GameCardsView* GetGameCardsView();
  engine::Coroutine PopMessage(engine::Handle<engine::GameObject> message);
  static engine::Prefab StageTemplate(const GameController* controller);

  GameController* gameController_ = nullptr;
  engine::Handle<engine::GameObject> stage_;
};

}  // namespace tb

#pragma once
// GamePlayState: the round state named "GamePlay": the timed play phase. It calls numbers, turns
// taps into cannon shots, keeps the round clock with its penalties and bonuses, shows hints and
// ends the round when the clock runs out.

#include "catalogue/Enums.h"
#include "engine/MathTypes.h"
#include "round/State.h"

namespace tb {

class GameController;

class GamePlayState : public State {
 public:
  GamePlayState();

  bool LastChanceActivated = false;
  engine::Vec3 TargetGridPos{0.0f};
  float GameTimeLeft = 0;
  float GoldMineTimeLeft = 0;
  float SkipHintTime = -1;
  float DaubHintTime = -1;
  bool RoundOverStarted = false;
  int CalledNumber = 0;
  int PowerupLevel = 0;
  bool TimePaused = false;
  bool AllowInput = true;
  bool FreeDaub = false;

  ePowerup GetPendingPowerup() const { return PendingPowerup; }
  // Also sets FreeDaub: off for None, on for the powerups that daub by tap.
  void SetPendingPowerup(ePowerup powerup);

  // Skips the called number (with a time penalty while a card could still use it).
  void SkipCalledNumber();
  // Uses the powerup the meter offers.
  void UsePowerup(ePowerup powerup);

 protected:
  void Enter(Callback OnEntered) override;
  void Exit(Callback OnExited) override;
  void Paused(Callback OnPaused) override;
  void Resumed(Callback OnResumed) override;
  void Running() override;

 private:
  ePowerup PendingPowerup = ePowerup::None;
};

}  // namespace tb

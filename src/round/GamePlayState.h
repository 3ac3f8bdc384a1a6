#pragma once
// GamePlayState: the round state named "GamePlay": the timed play phase. It calls numbers one
// at a time, turns released taps into cannon shots at card squares, daubs a square when the ball
// hits the square of the called number, keeps the round clock with its penalties and bonuses,
// shows hints when the player hesitates, and ends the round when the clock runs out.

#include <optional>
#include <string>

#include "cards/BingoNumberGenerator.h"
#include "catalogue/Enums.h"
#include "catalogue/PowerupsManager.h"
#include "engine/Coroutine.h"
#include "engine/MathTypes.h"
#include "engine/Physics.h"
#include "round/State.h"

namespace engine {
class GameObject;
}

namespace tb {

class GameCard;
class GameCardsView;
class GameController;

class GamePlayState : public State {
 public:
  // Seconds of hesitation before the skip hint or the daub hints appear.
  static constexpr float HINT_DELAY = 4.5f;
  // The last-chance warning sounds at this many seconds and is rearmed from REARM up.
  static constexpr float LAST_CHANCE_TIME = 12.0f;
  static constexpr float LAST_CHANCE_REARM = 30.0f;
  static constexpr float TIME_PENALTY = 3.0f;
  // Seconds the time warp adds; how long the double-XP and double-coins banners, the tsunami's
  // wave and the falling instant-bingo star show.
  static constexpr float TIME_WARP_TIME = 10.0f;
  static constexpr float kPowerupBannerTime = 1.1f;
  static constexpr float kTsunamiWaveTime = 2.1f;
  static constexpr float kInstantBingoAnimTime = 1.3f;

  struct HitObject {
    engine::GameObject* Object = nullptr;
    engine::RaycastHit Hit;
  };

  GamePlayState();

  bool LastChanceActivated = false;
  engine::Vec3 TargetGridPos{0.0f};
  float GameTimeLeft = 0;
  float GoldMineTimeLeft = 0;
  float SkipHintTime = -1;
  float DaubHintTime = -1;
  int CalledNumber = 0;
  int PowerupLevel = 0;
  bool TimePaused = false;
  bool AllowInput = true;
  bool FreeDaub = false;

  // The round-over sequence has started.
  bool IsRoundOver() const { return RoundOverStarted; }
  ePowerup GetPendingPowerup() const { return PendingPowerup; }
  // Also sets FreeDaub: off for None, on for the powerups that daub by tap.
  void SetPendingPowerup(ePowerup powerup);

  GameController* GetGameController();
  GameCardsView* GetGameCardsView();
  tb::BingoNumberGenerator& GetBingoNumberGenerator() { return BingoNumberGenerator; }
  tb::PowerupsManager& GetPowerupsManager() { return PowerupsManager; }

  // The object under the screen point `pos` (pixels), hit by a ray from the main camera; only
  // objects carrying `tag` when one is given.
  static std::optional<HitObject> FindHitObject(const engine::Vec2& pos,
                                                const std::string* tag = nullptr);
  void TakeShot();
  // The ball's first contact: true sends it back at once, false after a bounce.
  bool BallHitCallback(const engine::Collision& collision);
  void DaubCard(GameCard& card);
  void CheckForNextBall();
  void CallNextNumber();
  void SkipCalledNumber();
  void ProcessHints();
  // Counts the clock down and redraws its text when the whole seconds change.
  void UpdateGameTimeLeft(float current_game_time);
  void ApplyTimeBonus(float value);
  void ApplyTimePenalty();
  engine::Coroutine ShowTimePenalty();
  engine::Coroutine ShowTimeWarp();
  void ReduceTimeLeft();
  void CheckForAchievements();
  // Ends the round once: the round-over sequence runs, later requests are ignored.
  void RoundOver(bool win);
  engine::Coroutine CO_RoundOver(bool win);

  // Seconds the gold mine lasts.
  static constexpr float GOLD_MINE_TIME = 20.0f;
  // The mine takes the cards' place with its own clock; the round clock waits (the mine lets its
  // clock run once its intro has played), taps shoot at carts, the skip button and the daub
  // hints are off.
  void StartGoldMine();
  // Ends the gold mine when its clock reaches 0: the mine goes, the cards come back, locks off,
  // skip allowed, round clock on again from the next frame.
  void StopGoldMine();
  bool IsGoldMineRunning() const { return PendingPowerup == ePowerup::GoldMine; }

  // Uses a powerup: starts its effect and sound, takes one from the player's inventory (and the
  // powerup out of the round's set when it is single-use or the last one), saves, and sends the
  // meter into its cooldown. Any value starts the cooldown; values not in play do nothing else.
  void UsePowerup(ePowerup powerup);
  // The meter level (PowerupLevel): ignored while the meter cools down, otherwise at most the
  // meter's top level, and shown on the meter.
  void SetPowerupLevel(int level);

  // The running effects: each blocks what it must (input, the clock) until it completes.
  void StartCoinbow();
  void StartStampede();
  engine::Coroutine StartTsunami();
  void StartIceCards();
  void StartFireCards();
  // A random card that is not full gets the instant special on a free square after its animation
  // (nothing when every card is full).
  void StartInstantBingo(bool blackout);

  // "M:SS" for a clock value (whole seconds).
  static std::string ClockText(float seconds);

 protected:
  void Enter(Callback OnEntered) override;
  void Exit(Callback OnExited) override;
  void Paused(Callback OnPaused) override;
  void Resumed(Callback OnResumed) override;
  void Running() override;

 private:
  bool InReach(GameCard& card);

  GameController* gameController_ = nullptr;
  GameCardsView* gameCardsView_ = nullptr;
  tb::BingoNumberGenerator BingoNumberGenerator;
  tb::PowerupsManager PowerupsManager;
  bool RoundOverStarted = false;
  ePowerup PendingPowerup = ePowerup::None;
};

}  // namespace tb

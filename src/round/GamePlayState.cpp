/*
 * Runs the timed play phase around one called number at a time. Each frame Running advances the
 * hint timers, passes a released pointer to TakeShot and counts down either the round clock or the
 * gold mine's. A shot stores its square in TargetGridPos, and the ball's later contact reads that
 * field to choose between a daub and a ricochet. A finished daub leads to CheckForNextBall, which
 * moves on once the view has no open square for the number. PendingPowerup is the mode switch for
 * taps and clocks. Enter has to run first, because it hooks the ball's callback and prepares the
 * numbers.
 */
#include "round/GamePlayState.h"

#include <algorithm>
#include <cmath>

#include "cards/BallController.h"
#include "cards/CalledBallController.h"
#include "cards/CardChecker.h"
#include "cards/CardTableMine.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "catalogue/RoomsManager.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PathFollower.h"
#include "engine/Time.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "round/PowerupMeterController.h"
#include "round/RoundStates.h"

namespace tb {

GamePlayState::GamePlayState() : State("GamePlay") {}

GameController* GamePlayState::GetGameController() {
  // The lookup is repeated until it succeeds; from then on the raw pointer is kept, so callers
  // still have to allow for null before that.
  if (!gameController_) gameController_ = FindGameController();
  return gameController_;
}

GameCardsView* GamePlayState::GetGameCardsView() {
  if (!gameCardsView_) {
    // The view is reached only through the controller, so it stays null, and is asked for again,
    // until the controller has been found.
    if (GameController* gc = GetGameController()) gameCardsView_ = gc->GetGameCardsView();
  }
  return gameCardsView_;
}

void GamePlayState::SetPendingPowerup(ePowerup powerup) {
  PendingPowerup = powerup;
  // Values outside these two branches, GoldMine among them, leave FreeDaub as it was; None is what
  // clears it.
  if (powerup == ePowerup::None) {
    FreeDaub = false;
  } else if (powerup == ePowerup::DaubsAway || powerup == ePowerup::BlobDaub ||
             powerup == ePowerup::FireCards) {
    FreeDaub = true;
  }
}

std::string GamePlayState::ClockText(float seconds) {
  // Fractions are cut off and negatives count as 0: 65.9 becomes 65 and gives "1:05", while -0.2
  // gives "0:00".
  const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
  const int s = whole % 60;
  return std::to_string(whole / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

// ---- State operations

void GamePlayState::Enter(Callback OnEntered) {
  Rarevu& root = Rarevu::Instance();
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  PowerupsManager.InitRoundPowerups(root.GameData().Stats);
  if (gc) {
    gc->SetXP(0);
    gc->SetCoins(0);
    gc->SetStars(0);
  }
  // CalledNumber and the clock are reset before the first call at the end of this method, which
  // sets the number again.
  CalledNumber = 0;
  LastChanceActivated = false;
  // The round length depends on the room and on how many cards are in play; without a view the
  // count is taken as 0.
  GameTimeLeft = static_cast<float>(
      RoomsManager::GetRoundLength(root.CurrentRoom, view ? view->CardCount : 0));
  PowerupLevel = 0;
  if (gc) {
    if (BallController* ball = gc->Ball.Get()) {
      // The callback captures this state by pointer, so the state has to outlive the ball's use of
      // it.
      ball->CollisionStarted = [this](const engine::Collision& c) { return BallHitCallback(c); };
    }
    // TakeShot refuses taps while the called ball is not Available.
    if (CalledBallController* called = gc->CalledBall.Get()) called->Available = true;
  }
  // The numbers must be generated before CallNextNumber draws the first one.
  BingoNumberGenerator.GenerateCallingNumbers();
  CallNextNumber();
  AudioManager& audio = AudioManager::Instance();
  audio.PlayMusic(audio.GetMusicForStage(root.CurrentRoom), AudioManager::MUSIC_VOLUME);
  OnEntered(true);
}

void GamePlayState::Exit(Callback OnExited) { OnExited(true); }

// The state machine's pause is not supported here; what holds the clocks is the TimePaused flag.
void GamePlayState::Paused(Callback) { throw NotImplementedError("GamePlay cannot be paused"); }

void GamePlayState::Resumed(Callback) { throw NotImplementedError("GamePlay cannot be resumed"); }

void GamePlayState::Running() {
  ProcessHints();
  GameController* gc = GetGameController();
  BallController* ball = gc ? gc->Ball.Get() : nullptr;
  // Taps during a flight are dropped, which keeps TargetGridPos on the square the flying ball was
  // aimed at. A missing ball does not block the tap.
  if ((!ball || !ball->Moving) && engine::Input::PointerUp()) TakeShot();
  if (PendingPowerup != ePowerup::GoldMine) {
    // The value is passed as it stands before the countdown, so the callee can tell whether the
    // whole second changed.
    UpdateGameTimeLeft(GameTimeLeft);
    return;
  }
  // The gold mine has its own clock; the round clock stands still meanwhile.
  if (TimePaused) return;
  const float before = GoldMineTimeLeft;
  GoldMineTimeLeft -= engine::Time::deltaTime();
  if (GoldMineTimeLeft <= 0) {
    GoldMineTimeLeft = 0;
    // This clears PendingPowerup, so from the next frame Running takes the round clock's branch
    // again.
    StopGoldMine();
  }
  // The text is rewritten only when the whole second changes: 12.01 to 11.99 writes "11", 11.99 to
  // 11.50 writes nothing.
  if (static_cast<int>(before) != static_cast<int>(GoldMineTimeLeft) && gc) {
    if (auto* t = gc->GoldMineTimeLeftText.Get()) {
      t->text = std::to_string(static_cast<int>(GoldMineTimeLeft));
    }
  }
}

// Reached when the mine's clock runs out and also from CO_RoundOver, when the round ends with the
// mine still up.
void GamePlayState::StopGoldMine() {
  if (GameController* gc = GetGameController()) {
    if (auto* o = gc->PowrupsLockedIcon.Get()) o->SetActive(false);
    if (auto* o = gc->GoldMineTimer.Get()) o->SetActive(false);
    if (auto* b = gc->SkipButton.Get()) b->SetInteractable(true);
  }
  SetPendingPowerup(ePowerup::None);
  if (GameCardsView* view = GetGameCardsView()) view->DestroyGoldMine();
}

// ---- Hints

void GamePlayState::ProcessHints() {
  GameController* gc = GetGameController();
  const float dt = engine::Time::deltaTime();
  // A negative timer is switched off. This one keeps running past the delay, so the hint is
  // activated again each frame until CallNextNumber hides it and resets the timer.
  if (SkipHintTime >= 0) {
    SkipHintTime += dt;
    if (SkipHintTime > HINT_DELAY && gc) {
      if (auto* hint = gc->SkipButtonHint.Get()) hint->SetActive(true);
    }
  }
  // The daub timer is frozen during the mine, not reset: 3 seconds gathered before it still count
  // afterwards.
  if (PendingPowerup == ePowerup::GoldMine) return;
  if (DaubHintTime >= 0) {
    DaubHintTime += dt;
    if (DaubHintTime > HINT_DELAY) {
      // Switching the timer off makes the daub hints appear once per called number; CallNextNumber
      // starts it again from 0.
      DaubHintTime = -1;
      if (GameCardsView* view = GetGameCardsView()) view->ShowDaubHints();
    }
  }
}

// ---- Calling

void GamePlayState::CallNextNumber() {
  GameController* gc = GetGameController();
  auto hideSkipHint = [gc] {
    if (gc) {
      if (auto* hint = gc->SkipButtonHint.Get()) hint->SetActive(false);
    }
  };
  // With no balls left the last CalledNumber stays in force, so its open squares can still be hit,
  // and the skip hint is switched off.
  if (!BingoNumberGenerator.AnyBallsLeft()) {
    hideSkipHint();
    SkipHintTime = -1;
    return;
  }
  CalledNumber = BingoNumberGenerator.GetNextNumberCall();
  // A negative draw ends the call here, before the voice, the hint timers and the tally.
  if (CalledNumber < 0) return;
  if (gc) {
    if (CalledBallController* called = gc->CalledBall.Get()) called->SetNumber(CalledNumber);
  }
  // The number clips lie in a row and numbers start at 1, so number 7 plays the start clip plus 6.
  AudioManager::Instance().PlayVoice(AudioManager::SFX_BINGO_NUMBERS_START + CalledNumber - 1);
  hideSkipHint();
  DaubHintTime = 0;
  GameCardsView* view = GetGameCardsView();
  // The skip hint is timed only when no card can use the number. The daub hint above is timed in
  // either case.
  SkipHintTime = view && view->IsNumberPresentAndAvailable(CalledNumber) ? -1.0f : 0.0f;
  Rarevu::Instance().RoundData().CalledBalls += 1;
}

void GamePlayState::CheckForNextBall() {
  GameCardsView* view = GetGameCardsView();
  // A number that is open on two squares stays called until both are daubed.
  if (view && view->IsNumberPresentAndAvailable(CalledNumber)) return;
  CallNextNumber();
  if (GameController* gc = GetGameController()) {
    if (auto* blocker = gc->SkipButtonBlocker.Get()) blocker->SetActive(false);
  }
}

void GamePlayState::SkipCalledNumber() {
  GameCardsView* view = GetGameCardsView();
  GameController* gc = GetGameController();
  // Skipping a number that a card can still use costs time and does not change the number.
  if (view && view->IsNumberPresentAndAvailable(CalledNumber)) {
    ApplyTimePenalty();
    if (gc) gc->ShowSkipButton(true);
    return;
  }
  CalledBallController* called = gc ? gc->CalledBall.Get() : nullptr;
  if (!called) {
    CallNextNumber();
    return;
  }
  // The next number is called from the completion callback, so the old ball has left before the
  // new number is set on it.
  called->SlideOff([this] { CallNextNumber(); });
}

// ---- Shots

std::optional<GamePlayState::HitObject> GamePlayState::FindHitObject(const engine::Vec2& pos,
                                                                     const std::string* tag) {
  engine::Camera* cam = engine::Camera::Main();
  if (!cam) return std::nullopt;
  auto hit = engine::Physics::Raycast(cam->ScreenPointToRay(pos));
  if (!hit) return std::nullopt;
  engine::GameObject& obj = hit->gameObject();
  // The tag is checked on the single hit the raycast returns; there is no search for a tagged
  // object behind it.
  if (tag && !obj.CompareTag(*tag)) return std::nullopt;
  return HitObject{&obj, *hit};
}

// Reads TargetGridPos, so the answer concerns the last square aimed at. TakeShot asks it for the
// tapped card, BallHitCallback for the card the ball really touched, which may be another one.
bool GamePlayState::InReach(GameCard& card) {
  return card.IsNumberPresentAndAvailable(TargetGridPos, CalledNumber);
}

void GamePlayState::TakeShot() {
  GameController* gc = GetGameController();
  if (!gc) return;
  CalledBallController* called = gc->CalledBall.Get();
  if ((called && !called->Available) || !AllowInput) return;
  const engine::Vec2 pointer = engine::Input::PointerPosition();
  BallController* ball = gc->Ball.Get();
  engine::GameObject* cannon = gc->Cannon.Get();

  // The cannon turns toward `aim` (the square, or the object hit) and fires at `point`.
  auto fireAt = [&](const engine::Vec3& point, const engine::Vec3& aim) {
    if (cannon) {
      engine::Transform& t = cannon->transform();
      t.SetRotation(engine::LookRotation(aim - t.position()));
      // The extra tilt is applied on top of the look rotation, so it has to follow SetRotation,
      // which would overwrite it.
      t.Rotate({70, 0, 0});
    }
    if (ball) ball->Shoot(point);
    AudioManager::Instance().PlaySound(AudioManager::SFX_MOVE_BALL);
  };

  if (PendingPowerup == ePowerup::GoldMine) {
    // In the mine no tag is required. The ball goes to the exact point hit while the cannon faces
    // the object's own position.
    if (auto hit = FindHitObject(pointer))
      fireAt(hit->Hit.point, hit->Object->transform().position());
    return;
  }

  static const std::string kCardTag = "Card";
  auto hit = FindHitObject(pointer, &kCardTag);
  if (!hit) return;
  GameCard* card = hit->Object->GetComponent<GameCard>();
  if (!card || card->Locked) return;
  // A tap on a full card collects its blackout instead of firing.
  if (card->CardMode == GameCard::eCardMode::Full) {
    card->AwardBlackoutBingo();
    return;
  }
  if (card->CardMode == GameCard::eCardMode::Finished) return;

  // Stored before the checks below because InReach reads it.
  TargetGridPos = GameCard::RayToGridPos(hit->Hit);
  if (!GameCard::IsOnCard(TargetGridPos)) return;
  const bool reach = InReach(*card);
  // Waiting bingos are collected by a tap on a square that does not match the called number. A
  // matching square still gets its shot, so collecting never costs a daub.
  if (card->GetCardChecker().HasPendingBingos() && !reach) {
    card->AwardBingos([] {});
    return;
  }
  const int x = static_cast<int>(TargetGridPos.x);
  const int y = static_cast<int>(TargetGridPos.y);
  if (card->IsDaubed(x, y)) return;
  if (FreeDaub) {
    // The waiting powerup daubs the square itself; no ball is fired.
    AllowInput = false;
    // Copied because PendingPowerup may have changed by the time the callback runs. Input is
    // already closed here, so the callback reopens it whether it comes at once or later.
    const ePowerup pending = PendingPowerup;
    auto done = [this, pending] {
      AllowInput = true;
      // These two are used up by one daub. FireCards stays pending, so further taps keep daubing.
      if (pending == ePowerup::DaubsAway || pending == ePowerup::BlobDaub) {
        SetPendingPowerup(ePowerup::None);
      }
      CheckForNextBall();
    };
    if (pending == ePowerup::DaubsAway) {
      card->SpawnDaubsAway(TargetGridPos, done);
    } else if (pending == ePowerup::BlobDaub) {
      card->SpawnBlobDaub(TargetGridPos, done);
    } else if (pending == ePowerup::FireCards) {
      card->SpawnFireDaub(TargetGridPos, done);
    } else {
      // No effect was started and no callback will come, so input is reopened directly.
      AllowInput = true;
    }
    return;
  }
  const engine::Vec3 square = card->GridToWorld(TargetGridPos);
  fireAt(square, square);
}

bool GamePlayState::BallHitCallback(const engine::Collision& collision) {
  engine::GameObject* obj = collision.gameObject;
  if (PendingPowerup == ePowerup::GoldMine) {
    // Only a cart that runs along its path tips.
    GameCardsView* view = GetGameCardsView();
    CardTableMine* mine = view ? view->GetGoldMineController() : nullptr;
    // Returning false for anything else lets the ball bounce on.
    if (!obj || !mine || !obj->GetComponent<engine::PathFollower>()) return false;
    mine->TipCart(obj->name());
    return true;
  }
  GameCard* card = obj ? obj->GetComponent<GameCard>() : nullptr;
  if (!card) return false;
  if (InReach(*card)) {
    DaubCard(*card);
    if (GameController* gc = GetGameController()) {
      // Only a shot that daubs shortens the powerup cooldown.
      if (auto* meter = gc->PowerupMeterController.Get()) meter->ReduceCooldown();
    }
    return true;
  }
  AudioManager& audio = AudioManager::Instance();
  audio.PlaySound(AudioManager::SFX_BAD_BALL);
  audio.PlaySound(AudioManager::SFX_RICOCHET);
  if (GameController* gc = GetGameController()) {
    const engine::Vec3 s = card->transform().localScale();
    // The effect sits 0.5 in front of the square along negative z and follows the card's scale: a
    // scale of 0.5 gives 125 by 75.
    gc->ShowRicochet(card->GridToWorld(TargetGridPos) + engine::Vec3(0, 0, -0.5f),
                     {s.x * 250.0f, s.y * 150.0f, 1.0f});
  }
  return false;
}

void GamePlayState::DaubCard(GameCard& card) {
  GameCardsView* view = GetGameCardsView();
  if (!view) return;
  view->DaubCard(&card, TargetGridPos, true, [this] {
    GameController* gc = GetGameController();
    engine::GameObject* locked = gc ? gc->PowrupsLockedIcon.Get() : nullptr;
    // The meter does not rise while the lock icon is showing; a missing icon counts as unlocked.
    if (!locked || !locked->activeSelf()) SetPowerupLevel(PowerupLevel + 1);
    CheckForNextBall();
  });
}

// ---- The clock

void GamePlayState::UpdateGameTimeLeft(float current_game_time) {
  // A clock already at 0 is left alone, so it cannot end the round again from here.
  if (GameTimeLeft <= 0) return;
  if (!TimePaused) GameTimeLeft -= engine::Time::deltaTime();
  bool warn = true;
  // After the warning has sounded it stays silent until the clock is back at 30 or more. A bonus
  // from 10 to 20 seconds brings no second warning; a rise to 30 does allow one.
  if (LastChanceActivated) {
    if (GameTimeLeft >= LAST_CHANCE_REARM) {
      LastChanceActivated = false;
    } else {
      warn = false;
    }
  }
  if (warn && GameTimeLeft <= LAST_CHANCE_TIME) {
    LastChanceActivated = true;
    AudioManager::Instance().PlaySound(AudioManager::SFX_LAST_CHANCE);
  }
  if (GameTimeLeft <= 0) {
    GameTimeLeft = 0;
    RoundOver(false);
  }
  // The caller passes the time before its change. Going from 61.02 to 60.99 redraws "1:00"; 60.99
  // to 60.50 leaves the text.
  if (static_cast<int>(GameTimeLeft) == static_cast<int>(current_game_time)) return;
  if (GameController* gc = GetGameController()) {
    if (auto* t = gc->GameTimeLeftText.Get()) t->text = ClockText(GameTimeLeft);
  }
}

void GamePlayState::ApplyTimeBonus(float value) {
  const float previous = GameTimeLeft;
  GameTimeLeft += value;
  // Going through the shared update redraws the text and lets a large bonus rearm the warning.
  UpdateGameTimeLeft(previous);
}

void GamePlayState::ApplyTimePenalty() {
  const float previous = GameTimeLeft;
  // Exactly 3 seconds left also ends the round. The ending and the redraw are done here because
  // UpdateGameTimeLeft returns at once when the clock is 0.
  if (GameTimeLeft - TIME_PENALTY <= 0) {
    // Never below 0: a penalty that empties the clock ends the round as running out does.
    GameTimeLeft = 0;
    RoundOver(false);
    if (GameController* gc = GetGameController()) {
      if (auto* t = gc->GameTimeLeftText.Get()) t->text = ClockText(GameTimeLeft);
    }
  } else {
    GameTimeLeft -= TIME_PENALTY;
    UpdateGameTimeLeft(previous);
  }
  if (GameController* gc = GetGameController()) gc->StartCoroutine(ShowTimePenalty());
}

engine::Coroutine GamePlayState::ShowTimePenalty() {
  GameController* gc = GetGameController();
  // Held by handle and tested again after the wait, since the object may be destroyed meanwhile.
  engine::Handle<engine::GameObject> anim = gc ? gc->TimePenaltyAnim.Get() : nullptr;
  if (auto* o = anim.Get()) o->SetActive(true);
  co_await engine::WaitForSeconds(2.1f);
  if (auto* o = anim.Get()) o->SetActive(false);
}

engine::Coroutine GamePlayState::ShowTimeWarp() {
  GameController* gc = GetGameController();
  engine::Handle<engine::GameObject> anim = gc ? gc->TimeWarpAnim.Get() : nullptr;
  if (auto* o = anim.Get()) o->SetActive(true);
  co_await engine::WaitForSeconds(1.1f);
  if (auto* o = anim.Get()) o->SetActive(false);
}

// Sets the clock outright and leaves the text to the next UpdateGameTimeLeft.
void GamePlayState::ReduceTimeLeft() { GameTimeLeft = 4; }

// ---- Round end

void GamePlayState::CheckForAchievements() {
  GameCardsView* view = GetGameCardsView();
  if (!view) return;
  RoundData& tally = Rarevu::Instance().RoundData();
  // The count has to reach 5. The flags are only raised here, never lowered.
  if (view->CountMinBingos(2) > 4) tally.DoubleTrouble = true;
  if (view->CountMinBingos(3) > 4) tally.TripleTrouble = true;
}

void GamePlayState::RoundOver(bool win) {
  // Both the countdown and the penalty can ask for the end; the first request wins, including its
  // win value.
  if (RoundOverStarted) return;
  if (GameController* gc = GetGameController()) gc->StartCoroutine(CO_RoundOver(win));
  RoundOverStarted = true;
}

engine::Coroutine GamePlayState::CO_RoundOver(bool win) {
  AllowInput = false;
  // A round ended from outside while the mine is up gets its cards back first.
  if (PendingPowerup == ePowerup::GoldMine) StopGoldMine();
  co_await engine::WaitForSeconds(2);
  AudioManager& audio = AudioManager::Instance();
  // Silencing comes before the winning voice, which it would otherwise cut off.
  audio.StopAllSound();
  if (win) audio.PlayVoice(AudioManager::SFX_YOU_WON);
  RoundData& tally = Rarevu::Instance().RoundData();
  if (GameCardsView* view = GetGameCardsView(); view && view->WasShadowCardBlackedOut()) {
    tally.ShadowCardWon = true;
  }
  // The tally is completed before the state changes, so the next state finds it filled in.
  CheckForAchievements();
  if (Parent) Parent->ChangeState("RoundOver");
}

}  // namespace tb

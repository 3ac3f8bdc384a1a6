/*
 * Runs the coin-shooting stage of a round: Running handles taps and the clock, while longer
 * effects are coroutines started on the game controller. Enter starts the entry sequence, which
 * hooks the ball's contact callback and keeps the clock frozen until the cards have shrunk. A tap
 * goes through TakeShot to the ball, the ball's contact through BallHitCallback to UseCoins, and
 * CollectSequence pays the coins once they have flown. These steps share the Coins list, where a
 * coin's enabled collider marks it as still to be collected.
 */
#include "round/BonusRoundState.h"

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "cards/BallController.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundStates.h"

namespace tb {

using engine::GameObject;
using engine::Vec3;

namespace {

void Show(const engine::Handle<GameObject>& o, bool show) {
  if (GameObject* obj = o.Get()) obj->SetActive(show);
}

}  // namespace

BonusRoundState::BonusRoundState() : State("BonusRound") {}

// The lookup is kept after the first success; while it finds nothing, each call tries again, so
// callers have to handle null.
GameController* BonusRoundState::GetGameController() {
  if (!gameController_) gameController_ = FindGameController();
  return gameController_;
}

GameCardsView* BonusRoundState::GetGameCardsView() {
  if (!gameCardsView_) {
    if (GameController* gc = GetGameController()) gameCardsView_ = gc->GetGameCardsView();
  }
  return gameCardsView_;
}

// ---- State operations

void BonusRoundState::Enter(Callback OnEntered) {
  GameTimeLeft = kBonusTime;
  Rarevu::Instance().RoundData().BonusRoundPlayed = true;
  // The sequence spans many frames and OnEntered does not wait for it.
  if (GameController* gc = GetGameController()) gc->StartCoroutine(EntrySequence());
  OnEntered(true);
}

void BonusRoundState::Exit(Callback OnExited) { OnExited(true); }

void BonusRoundState::Paused(Callback) { throw NotImplementedError("BonusRound cannot be paused"); }

void BonusRoundState::Resumed(Callback) {
  throw NotImplementedError("BonusRound cannot be resumed");
}

void BonusRoundState::Running() {
  GameController* gc = GetGameController();
  BallController* ball = gc ? gc->Ball.Get() : nullptr;
  // One shot at a time: a tap made while the ball is moving is dropped, even one on the shadow
  // card. Without a ball, taps still go through, so the card can be won.
  if ((!ball || !ball->Moving) && engine::Input::PointerUp()) TakeShot();
  // The time goes in by value, so the callee can compare the second before its own countdown with
  // the second after it.
  UpdateGameTimeLeft(GameTimeLeft);
}

// ---- The entry

engine::Coroutine BonusRoundState::EntrySequence() {
  GameController* gc = GetGameController();
  if (!gc) co_return;
  Show(gc->SkipButtonHint, false);
  Show(gc->BonusBackground, false);
  Show(gc->PowrupsLockedIcon, true);
  if (BallController* ball = gc->Ball.Get()) {
    ball->CollisionStarted = [this](const engine::Collision& c) { return BallHitCallback(c); };
  }
  if (GameCardsView* view = GetGameCardsView()) view->SpawnShadowCard(true);

  // Holds the countdown through the title and the shrinking; the matching release is at the end of
  // this sequence.
  TimePaused = true;
  GameTimeLeft = kBonusTime;
  if (engine::Text* t = gc->BonusTimeLeftText.Get()) {
    t->text = std::to_string(static_cast<int>(kBonusTime));
  }
  Show(gc->BonusTimeLeft, true);

  AudioManager::Instance().PlayVoice(AudioManager::SFX_BONUS_ROUND);
  const GO message = gc->BonusRoundMessage.Get();
  Show(message, true);
  float scale = kMessageStartScale;
  float speed = kMessageSpeed;
  // The scale itself ends the loop, so it runs its course even if the title object is missing.
  // Speed is per second but its increase is per frame; from 0.7 to 1.5 at about 1.5 a second takes
  // roughly half a second.
  while (scale < kMessageEndScale) {
    scale += speed * engine::Time::deltaTime();
    speed += kMessageAcceleration;
    if (GameObject* m = message.Get()) {
      m->transform().SetLocalScale(Vec3(std::min(scale, kMessageEndScale)));
    }
    // The coins come out when the title has gone; built a few a frame while it pops.
    if (GameCardsView* view = GetGameCardsView()) view->PrebuildBonusCoins(kCoinsBuiltPerFrame);
    co_await engine::NextFrame();
  }
  Show(message, false);

  GameCardsView* view = GetGameCardsView();
  if (view) view->StartBonusRound();
  engine::Log::Info("Bonus round: " + std::to_string(Coins.size()) + " coins");
  const GameCard* first = view ? view->GetCard(0) : nullptr;
  // Card 0 supplies the starting scale for all cards. With no view or no first card this is 0, the
  // loop is skipped and the clock starts without a shrink.
  float cardScale = first ? first->transform().localScale().x : 0.0f;
  while (view && cardScale > 0.0f) {
    cardScale = std::max(0.0f, cardScale - kShrinkRate * engine::Time::deltaTime());
    for (int i = 0; i < view->GetCardCount(); ++i) {
      if (GameCard* card = view->GetCard(i)) card->transform().SetLocalScale(Vec3(cardScale));
    }
    // Leaves as soon as the cards reach zero, so the clock is not held for another frame.
    if (cardScale <= 0.0f) break;
    co_await engine::NextFrame();
    view = GetGameCardsView();
  }
  TimePaused = false;
  co_await engine::NextFrame();
}

// ---- The clock

void BonusRoundState::ShowClock(float seconds) {
  GameController* gc = GetGameController();
  if (engine::Text* t = gc ? gc->BonusTimeLeftText.Get() : nullptr) {
    t->text = std::to_string(static_cast<int>(seconds));
  }
}

void BonusRoundState::UpdateGameTimeLeft(float current_game_time) {
  // Once the time has reached 0 later calls stop here, which keeps the scene load below from being
  // requested again.
  if (GameTimeLeft <= 0) return;
  if (!TimePaused) GameTimeLeft -= engine::Time::deltaTime();
  if (GameTimeLeft <= 0) {
    GameTimeLeft = 0;
    engine::SceneManager::LoadScene("RoundOver");
  }
  // The text is rewritten only when the whole second changes: 9.01 to 8.99 turns 9 into 8, while
  // 8.99 to 8.97 writes nothing. Fractions are cut off, so the last second reads 0.
  if (static_cast<int>(GameTimeLeft) != static_cast<int>(current_game_time)) {
    ShowClock(GameTimeLeft);
  }
}

// ---- Taps and hits

bool BonusRoundState::IsHittable(const GameObject& coin) {
  // The collider doubles as the collected flag: UseCoins switches it off at the hit, while the
  // coin stays in the list until its flight ends. An object without a collider is not hittable.
  const auto* volume = coin.GetComponent<engine::Collider>();
  return volume && volume->enabled();
}

bool BonusRoundState::IsBonusCoin(const GameObject& object) const {
  return std::any_of(Coins.begin(), Coins.end(), [&](const GO& c) { return c.Get() == &object; });
}

void BonusRoundState::TakeShot() {
  GameController* gc = GetGameController();
  if (!gc) return;
  auto hit = GamePlayState::FindHitObject(engine::Input::PointerPosition());
  if (!hit) return;
  GameObject& target = *hit->Object;
  if (IsBonusCoin(target)) {
    if (GameObject* cannon = gc->Cannon.Get()) {
      engine::Transform& t = cannon->transform();
      // The order matters: SetRotation replaces the whole rotation, so the extra 70 degree turn
      // has to follow it.
      t.SetRotation(engine::LookRotation(target.transform().position() - t.position()));
      t.Rotate({70, 0, 0});
    }
    if (BallController* ball = gc->Ball.Get()) ball->Shoot(hit->Hit.point);
    AudioManager::Instance().PlaySound(AudioManager::SFX_MOVE_BALL);
    return;
  }
  if (&target == gc->ShadowCardImage.Get()) {
    Rarevu::Instance().RoundData().BonusShadowCardWon = true;
    // One tap wins it; the card then climbs away and takes no more taps.
    if (auto* volume = target.GetComponent<engine::Collider>()) volume->SetEnabled(false);
    AudioManager::Instance().PlaySound(AudioManager::SFX_MOVE_BALL);
    gc->StartCoroutine(CO_RemoveShadowCard());
  }
}

engine::Coroutine BonusRoundState::CO_RemoveShadowCard() {
  GameController* gc = GetGameController();
  const GO image = gc ? gc->ShadowCardImage.Get() : nullptr;
  for (float t = 0.0f; t < kShadowCardRemoveTime; t += engine::Time::deltaTime()) {
    if (GameObject* i = image.Get()) {
      engine::Transform& tr = i->transform();
      // The step runs along the card's own up axis, turned by its local rotation. It is added once
      // per frame, so the height depends on the frame rate: at 60 frames a second, about 60 steps
      // of 0.3, or 18 units.
      tr.SetLocalPosition(tr.localPosition() + tr.localRotation() * Vec3(0, kShadowCardStep, 0));
    }
    co_await engine::NextFrame();
  }
}

bool BonusRoundState::BallHitCallback(const engine::Collision& collision) {
  GameObject* obj = collision.gameObject;
  // A coin already on its way to the counter has its collider off and is refused here, so it
  // cannot be collected twice.
  if (!obj || !IsBonusCoin(*obj) || !IsHittable(*obj)) return false;
  UseCoins(obj);
  return true;
}

// ---- Collecting

std::vector<GameObject*> BonusRoundState::FindCloseCoins(GameObject& tester, int count,
                                                         float sqr_area) const {
  std::vector<GameObject*> hittable;
  hittable.reserve(Coins.size());
  for (const GO& h : Coins) {
    if (GameObject* coin = h.Get(); coin && IsHittable(*coin)) hittable.push_back(coin);
  }
  return FindCloseCoins(tester, hittable, count, sqr_area);
}

std::vector<GameObject*> BonusRoundState::FindCloseCoins(GameObject& tester,
                                                         const std::vector<GameObject*>& hittable,
                                                         int count, float sqr_area) {
  // The tester is in the result whatever the count and whether or not it is in the list. The
  // others are the first ones in range in list order, not the nearest.
  std::vector<GameObject*> out{&tester};
  const Vec3 at = tester.transform().position();
  for (GameObject* coin : hittable) {
    if (static_cast<int>(out.size()) >= count) break;
    if (coin == &tester) continue;
    const Vec3 d = coin->transform().position() - at;
    // Comparing squares avoids a root. With an area of 2, an offset of (1, 1, 0) gives 2 and is
    // taken, while (1.5, 0, 0) gives 2.25 and is not.
    if (glm::dot(d, d) <= sqr_area) out.push_back(coin);
  }
  return out;
}

void BonusRoundState::SpawnCoinRiser(engine::Transform* parent, const Vec3& pos, int count) {
  if (GameController* gc = GetGameController()) gc->SpawnCoinRiser(parent, pos, count);
  AudioManager::Instance().PlaySound(AudioManager::SFX_COIN_SQUARE_DROP);
}

void BonusRoundState::UseCoins(GameObject* hit_coin) {
  GameController* gc = GetGameController();
  if (!gc || !hit_coin || !IsBonusCoin(*hit_coin) || !IsHittable(*hit_coin)) return;
  const std::vector<GameObject*> close = FindCloseCoins(*hit_coin, kCoinsPerHit, kCloseSqrDistance);
  SpawnCoinRiser(nullptr, hit_coin->transform().position(), static_cast<int>(close.size()));
  std::vector<GO> coins;
  for (GameObject* coin : close) {
    // Switched off before the flight starts, so another hit during that second can neither pick
    // these coins again nor count them as neighbours.
    if (auto* volume = coin->GetComponent<engine::Collider>()) volume->SetEnabled(false);
    coins.emplace_back(coin);
  }
  gc->StartCoroutine(CollectSequence(std::move(coins), static_cast<int>(close.size())));
}

engine::Coroutine BonusRoundState::CollectSequence(std::vector<GO> coins, int count) {
  GameController* gc = GetGameController();
  const Vec3 target = gc ? gc->CoinsIconWorldPoint(kCoinTargetDepth) : Vec3(0.0f);
  std::vector<Vec3> start;
  // An empty handle still gets an entry, which keeps start[k] matched to coins[k].
  for (const GO& h : coins) start.push_back(h ? h->transform().position() : Vec3(0.0f));
  for (float t = 0.0f; t < kCoinFlyTime; t += engine::Time::deltaTime()) {
    for (size_t k = 0; k < coins.size(); ++k) {
      if (GameObject* coin = coins[k].Get()) {
        // Interpolates from the stored start rather than the current position, so the coin moves
        // at an even speed and arrives after kCoinFlyTime.
        coin->transform().SetPosition(start[k] + (target - start[k]) * (t / kCoinFlyTime));
      }
    }
    co_await engine::NextFrame();
  }
  if ((gc = GetGameController())) {
    // Paid on arrival, with the count fixed at the hit: a coin with two neighbours adds 3 to the
    // HUD counter and 3 to the round's bonus tally.
    gc->SetCoins(gc->GetCoins() + count);
    Rarevu::Instance().RoundData().BonusRoundCoins += count;
  }
  for (const GO& h : coins) {
    GameObject* coin = h.Get();
    // Taken off the list before it is destroyed, while the pointer still identifies the entry.
    RemoveCoin(coin);
    GameObject::Destroy(coin);
  }
  co_await engine::NextFrame();
}

}  // namespace tb

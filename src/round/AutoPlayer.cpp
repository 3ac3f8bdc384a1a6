/*
 * Plays a round by itself and reports the result. Update finds the game controller, notes when
 * play starts and ends, and lets Act or ActBonus choose one move at a time, with a think time
 * after each. Most moves are world positions that Tap turns into screen taps through the input, so
 * they take the same way as a player's; powerups, skips and resuming call the controller directly.
 * OnDestroy builds the summary from the root's round tally and hands it to OnRoundFinished.
 */
#include "round/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "cards/BallController.h"
#include "cards/CalledBallController.h"
#include "cards/CardChecker.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/PathFollower.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "root/Rarevu.h"
#include "round/BonusRoundState.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/GoldMineController.h"
#include "round/PowerupMeterController.h"
#include "round/RoundStates.h"

namespace tb {

std::string RoundSummary::ToJson() const {
  // The fixed fields fit well within the buffer; the parts of variable length are appended to the
  // string afterwards.
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "{\"room\":%d,\"cards\":%d,\"calledBalls\":%d,\"daubs\":%d,\"bingos\":%d,"
                "\"blackouts\":%d,\"coins\":%d,\"xp\":%d,\"stars\":%d,\"chests\":%d,"
                "\"secondsPlayed\":%.2f,\"win\":%s}",
                room, cards, calledBalls, daubs, bingos, blackouts, coins, xp, stars, chests,
                secondsPlayed, win ? "true" : "false");
  std::string json(buf);
  json.pop_back();  // the closing brace
  json += ",\"powerupsUsed\":[";
  for (size_t i = 0; i < powerupsUsed.size(); ++i) {
    // The comma goes in front of each entry but the first, giving "A","B". Names are written
    // unescaped, so they must not contain quotes or backslashes.
    json += (i ? ",\"" : "\"") + powerupsUsed[i] + "\"";
  }
  json += "],\"doubleXP\":";
  json += doubleXP ? "true" : "false";
  json += ",\"doubleCoins\":";
  json += doubleCoins ? "true" : "false";
  json += ",\"goldMineCoins\":" + std::to_string(goldMineCoins);
  json += ",\"bonusRound\":";
  if (bonusRound) {
    json += "{\"coins\":" + std::to_string(bonusRound->coins) +
            ",\"itemWon\":" + (bonusRound->itemWon ? "true" : "false") + "}";
  } else {
    json += "null";
  }
  json += "}";
  return json;
}

void AutoPlayer::Tap(const engine::Vec3& world) {
  engine::Camera* cam = engine::Camera::Main();
  // Without a main camera or an input the tap is silently lost, though the callers still count it
  // as a move.
  if (!cam || !Input) return;
  const engine::Vec3 screen = cam->WorldToScreenPoint(world);
  Input->TapNextFrame({screen.x, screen.y});
}

GameController* AutoPlayer::Controller() {
  // Searched for again in each call while the handle is empty, so the player may exist before the
  // controller does.
  if (!controller_) controller_ = FindGameController();
  return controller_.Get();
}

void AutoPlayer::Update() {
  GameController* gc = Controller();
  if (!gc) return;
  GamePlayState* play = gc->GetGamePlayState();
  if (play && !playStarted_) {
    playStarted_ = true;
    playStart_ = engine::Time::time();
  }
  // A negative playEnd_ means the end has not been seen, so the time and the win are taken once,
  // in the first frame that finds the round over.
  if (play && play->IsRoundOver() && playEnd_ < 0) {
    playEnd_ = engine::Time::time();
    GameCardsView* view = gc->GetGameCardsView();
    win_ = view && view->AreAllCardsFinished();
  }
  // The first offer of a powerup pauses the round with its information panel: read, closed.
  if (gc->GetStateManager().GetPaused()) {
    if (engine::GameObject* info = gc->PowerupInfoPanel.Get(); info && info->activeSelf()) {
      info->SetActive(false);
      gc->ResumeCallback();
    }
    // Nothing else is done while paused, whatever caused the pause, and wait_ does not run down.
    return;
  }
  // Checked before the test for a finished round, which would otherwise return first and leave the
  // bonus round unplayed.
  if (BonusRoundState* bonus = gc->GetBonusRoundState()) {
    wait_ -= engine::Time::deltaTime();
    if (wait_ <= 0 && ActBonus(*gc, *bonus)) wait_ = kThinkTime;
    return;
  }
  if (!play || play->IsRoundOver()) return;
  wait_ -= engine::Time::deltaTime();
  if (wait_ > 0) return;
  // The wait restarts only after a move. When Act returns false wait_ stays at or below 0, so it
  // tries again in the next frame.
  if (Act(*gc, *play)) wait_ = kThinkTime;
}

// Tries moves in a fixed order and makes the first that applies: gold mine shot, powerup, pending
// daub, full card, bingo claim, called number, skip. Returns false only when the game is not ready
// for input or the gold mine offers no shot.
bool AutoPlayer::Act(GameController& gc, GamePlayState& play) {
  GameCardsView* view = gc.GetGameCardsView();
  if (!view || !play.AllowInput || view->AreAnyCardsLocked()) return false;
  // While the last ball is in flight or the called ball is not available, the move waits for a
  // later frame.
  if (BallController* ball = gc.Ball.Get(); ball && ball->Moving) return false;
  if (CalledBallController* called = gc.CalledBall.Get(); called && !called->Available) {
    return false;
  }
  if (play.IsGoldMineRunning()) return ShootCart(gc, *view);
  // A powerup on offer is used at once.
  if (PowerupMeterController* meter = gc.PowerupMeterController.Get();
      meter && (!MayUsePowerups || MayUsePowerups())) {
    if (engine::Button* button = meter->PowerupButton.Get();
        button && button->interactable() && button->gameObject().activeInHierarchy()) {
      gc.OnPowerupPressed();
      return true;
    }
  }
  // These two powerups need a target square. If no card offers one, the normal choices below go
  // on.
  const ePowerup pending = play.GetPendingPowerup();
  if ((pending == ePowerup::DaubsAway || pending == ePowerup::BlobDaub) && AimPendingDaub(*view)) {
    return true;
  }
  const int number = play.CalledNumber;
  // Full cards and pending bingos first: both pay time.
  for (int i = 0; i < view->GetCardCount(); ++i) {
    GameCard* card = view->GetCard(i);
    if (card && card->CardMode == GameCard::eCardMode::Full) {
      // Squares run from 0 to 4 on both axes, so this is the middle of the card.
      Tap(card->GridToWorld({2, 2, 0}));
      return true;
    }
  }
  for (int i = 0; i < view->GetCardCount(); ++i) {
    GameCard* card = view->GetCard(i);
    if (!card || card->CardMode == GameCard::eCardMode::Blackout ||
        card->CardMode == GameCard::eCardMode::Finished ||
        !card->GetCardChecker().HasPendingBingos()) {
      continue;
    }
    // A tap out of reach of the called number claims the bingos.
    engine::Vec3 at{0, 0, 0};
    // The corner is picked on each axis away from the number: a number at (1, 3) gives (4, 0), and
    // one at (2, 2) gives (0, 0), so it is at least two squares off both ways. A card without the
    // number is tapped at (0, 0).
    engine::Vec3 numberPos{0, 0, 0};
    if (card->GetGridPosOfAvailableNumber(numberPos, number)) {
      at = {numberPos.x < 2 ? 4.0f : 0.0f, numberPos.y < 2 ? 4.0f : 0.0f, 0};
    }
    Tap(card->GridToWorld(at));
    return true;
  }
  for (int i = 0; i < view->GetCardCount(); ++i) {
    GameCard* card = view->GetCard(i);
    engine::Vec3 pos{0, 0, 0};
    if (!card || card->CardMode == GameCard::eCardMode::Finished ||
        !card->GetGridPosOfAvailableNumber(pos, number)) {
      continue;
    }
    // Now and then aim one square off; the snapping brings the shot back.
    if (engine::Random::Range(0, 4) == 0) {
      const engine::Vec3 offs[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
      const engine::Vec3 n = pos + offs[engine::Random::Range(0, 4)];
      // An offset that leaves the card is ignored: (4, 2) moved right would be x = 5, so the shot
      // stays on the number itself.
      if (n.x >= 0 && n.x <= 4 && n.y >= 0 && n.y <= 4) pos = n;
    }
    Tap(card->GridToWorld(pos));
    return true;
  }
  // No card can use the called number, so the next one is asked for.
  gc.OnSkipPressed();
  return true;
}

// Picks the undaubed square with the most undaubed neighbours over all usable cards: at most 8
// inside, 5 on an edge, 3 in a corner. Ties go to the square found first.
bool AutoPlayer::AimPendingDaub(GameCardsView& view) {
  GameCard* best = nullptr;
  engine::Vec3 square{0.0f};
  // Starting at -1 lets a lone open square with no open neighbours (count 0) still be chosen.
  int most = -1;
  for (int i = 0; i < view.GetCardCount(); ++i) {
    GameCard* card = view.GetCard(i);
    if (!card || card->Locked || card->CardMode == GameCard::eCardMode::Full ||
        card->CardMode == GameCard::eCardMode::Finished) {
      continue;
    }
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        if (card->IsDaubed(x, y)) continue;
        int open = 0;
        for (int ny = y - 1; ny <= y + 1; ++ny) {
          for (int nx = x - 1; nx <= x + 1; ++nx) {
            if ((nx != x || ny != y) && nx >= 0 && nx < 5 && ny >= 0 && ny < 5 &&
                !card->IsDaubed(nx, ny)) {
              ++open;
            }
          }
        }
        if (open > most) {
          most = open;
          best = card;
          square = {static_cast<float>(x), static_cast<float>(y), 0.0f};
        }
      }
    }
  }
  if (!best) return false;
  Tap(best->GridToWorld(square));
  return true;
}

namespace {

// The object a tap at `world` would find, if it is `target`.
bool InSight(const engine::Camera& cam, const engine::Vec3& world,
             const engine::GameObject& target) {
  auto hit =
      engine::Physics::Raycast(cam.ScreenPointToRay(engine::Vec2(cam.WorldToScreenPoint(world))));
  // Compared by address: the first object the ray meets must be the target itself, so one hidden
  // behind something else fails.
  return hit && &hit->gameObject() == &target;
}

}  // namespace

// Aims at the visible untipped cart nearest to the cannon. Returns false when there is none, or
// when the mine, camera or cannon is absent, so the caller tries again next frame.
bool AutoPlayer::ShootCart(GameController& gc, GameCardsView& view) {
  auto* mine = dynamic_cast<GoldMineController*>(view.GetGoldMineController());
  engine::Camera* cam = engine::Camera::Main();
  engine::GameObject* cannon = gc.Cannon.Get();
  if (!mine || !cam || !cannon) return false;
  const engine::Vec3 from = cannon->transform().position();
  engine::GameObject* best = nullptr;
  engine::Vec3 aim{0.0f};
  float nearest = 0;
  for (const auto& h : mine->Carts) {
    engine::GameObject* cart = h.Get();
    if (!cart || mine->IsTipped(cart->name())) continue;
    const engine::Transform& t = cart->transform();
    // The middle of the body, a little ahead of where it is, so that the ball meets it.
    engine::Vec3 at = t.position() + t.rotation() * engine::Vec3(0, 0.45f, 0) * t.lossyScale().y;
    if (!InSight(*cam, at, *cart)) continue;
    if (auto* path = cart->GetComponent<engine::PathFollower>(); path && path->isMoving()) {
      const engine::Vec3 ahead = at + t.rotation() * engine::Vec3(0, 0, 0.4f);
      // The lead is kept only if that point still shows this cart; otherwise the tap goes to the
      // middle, already known to be in sight.
      if (InSight(*cam, ahead, *cart)) at = ahead;
    }
    const float d = glm::length(at - from);
    if (!best || d < nearest) {
      best = cart;
      nearest = d;
      aim = at;
    }
  }
  if (!best) return false;
  Tap(aim);
  return true;
}

// Taps the shadow card if it is free, else a coin over it, else the best coin anywhere. Returns
// false while the ball moves or when nothing can be hit.
bool AutoPlayer::ActBonus(GameController& gc, BonusRoundState& bonus) {
  if (BallController* ball = gc.Ball.Get(); ball && ball->Moving) return false;
  // Each coin is looked at once: with a few hundred on the table, asking the state about every
  // pair took milliseconds.
  bonusCoins_.clear();
  bonusCoinAt_.clear();
  for (const auto& h : bonus.Coins) {
    if (engine::GameObject* c = h.Get(); c && BonusRoundState::IsHittable(*c)) {
      bonusCoins_.push_back(c);
      bonusCoinAt_.push_back(c->transform().position());
    }
  }
  // The shadow card, once no coin lies over it; until then the coins over it go first.
  engine::GameObject* card = gc.ShadowCardImage.Get();
  const auto* volume = card ? card->GetComponent<engine::BoxCollider>() : nullptr;
  // Holds indices into bonusCoins_, not coins. It stays empty when there is no card to win, and
  // then all coins are candidates.
  bonusOver_.clear();
  if (card && card->activeInHierarchy() && volume && volume->enabled() &&
      Rarevu::Instance().RoundData().BonusCollectionItem != eCollectionItem::MaxCollectionItems) {
    const engine::Vec3 c = card->transform().position();
    const engine::Vec3 half = card->transform().lossyScale() * 0.5f;
    for (size_t i = 0; i < bonusCoins_.size(); ++i) {
      const engine::Vec3& p = bonusCoinAt_[i];
      // Only x and y count, so depth is ignored. A card at x = 1 with scale 2 covers x from 0 to
      // 2, edges excluded.
      if (std::abs(p.x - c.x) < half.x && std::abs(p.y - c.y) < half.y) bonusOver_.push_back(i);
    }
    if (bonusOver_.empty()) {
      Tap(c);
      return true;
    }
  }
  // The coin with the most others close enough to go with it (what one hit collects: itself and
  // up to kCoinsPerHit - 1 hittable coins within reach).
  const auto gathered = [this](size_t i) {
    int n = 1;
    for (size_t k = 0; k < bonusCoins_.size() && n < BonusRoundState::kCoinsPerHit; ++k) {
      if (bonusCoins_[k] == bonusCoins_[i]) continue;
      const engine::Vec3 d = bonusCoinAt_[k] - bonusCoinAt_[i];
      // Both sides are squared distances, which saves a square root for every pair.
      if (glm::dot(d, d) <= BonusRoundState::kCloseSqrDistance) ++n;
    }
    return n;
  };
  // The list size serves as "none found", since no coin has that index.
  size_t best = bonusCoins_.size();
  int most = -1;
  const size_t candidates = bonusOver_.empty() ? bonusCoins_.size() : bonusOver_.size();
  for (size_t j = 0; j < candidates; ++j) {
    const size_t i = bonusOver_.empty() ? j : bonusOver_[j];
    if (const int n = gathered(i); n > most) {
      most = n;
      best = i;
      // No later coin can gather more, and a tie goes to the first.
      if (most == BonusRoundState::kCoinsPerHit) break;
    }
  }
  if (best == bonusCoins_.size()) return false;
  Tap(bonusCoinAt_[best]);
  return true;
}

void AutoPlayer::OnDestroy() {
  // Only finished rounds are reported; a game closed mid-round prints nothing.
  if (reported_ || !playStarted_ || playEnd_ < 0 || !OnRoundFinished) return;
  // Set before the callback runs, so the round is reported at most once.
  reported_ = true;
  const RoundData& tally = Rarevu::Instance().RoundData();
  RoundSummary s;
  s.room = static_cast<int>(Rarevu::Instance().CurrentRoom);
  // The controller or its view may already be gone during teardown; the card count then keeps its
  // default.
  if (GameController* gc = Controller()) {
    if (GameCardsView* view = gc->GetGameCardsView()) s.cards = view->GetCardCount();
  }
  s.calledBalls = tally.CalledBalls;
  s.daubs = tally.Daubs;
  s.bingos = tally.Bingos;
  s.blackouts = tally.Blackouts;
  s.coins = tally.Coins;
  s.xp = tally.XP;
  s.stars = tally.Stars;
  s.chests = tally.Chests;
  s.secondsPlayed = playEnd_ - playStart_;
  s.win = win_;
  s.doubleXP = tally.DoubleXPActive;
  s.doubleCoins = tally.DoubleCoinsActive;
  for (ePowerup p : tally.PowerupsUsed) s.powerupsUsed.emplace_back(ToString(p));
  s.goldMineCoins = tally.GoldMineCoins;
  if (tally.BonusRoundPlayed) {
    // bonusRound stays empty, and prints as null, unless the bonus round was played. An item
    // counts as won only if the shadow card was won and there was an item to collect;
    // MaxCollectionItems stands for no item.
    s.bonusRound = RoundSummary::BonusRound{
        tally.BonusRoundCoins, tally.BonusShadowCardWon && tally.BonusCollectionItem !=
                                                               eCollectionItem::MaxCollectionItems};
  }
  OnRoundFinished(s);
}

}  // namespace tb

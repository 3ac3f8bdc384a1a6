#include "round/AutoPlayer.h"

#include <cstdio>

#include "cards/BallController.h"
#include "cards/CalledBallController.h"
#include "cards/CardChecker.h"
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundStates.h"

namespace tb {

std::string RoundSummary::ToJson() const {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "{\"room\":%d,\"cards\":%d,\"calledBalls\":%d,\"daubs\":%d,\"bingos\":%d,"
                "\"blackouts\":%d,\"coins\":%d,\"xp\":%d,\"stars\":%d,\"chests\":%d,"
                "\"secondsPlayed\":%.2f,\"win\":%s}",
                room, cards, calledBalls, daubs, bingos, blackouts, coins, xp, stars, chests,
                secondsPlayed, win ? "true" : "false");
  return buf;
}

void AutoPlayer::Tap(const engine::Vec3& world) {
  engine::Camera* cam = engine::Camera::Main();
  if (!cam || !Input) return;
  const engine::Vec3 screen = cam->WorldToScreenPoint(world);
  Input->TapNextFrame({screen.x, screen.y});
}

GameController* AutoPlayer::Controller() {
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
  if (play && play->IsRoundOver() && playEnd_ < 0) {
    playEnd_ = engine::Time::time();
    GameCardsView* view = gc->GetGameCardsView();
    win_ = view && view->AreAllCardsFinished();
  }
  if (!play || play->IsRoundOver() || gc->GetStateManager().GetPaused()) return;
  wait_ -= engine::Time::deltaTime();
  if (wait_ > 0) return;
  if (Act(*gc, *play)) wait_ = kThinkTime;
}

bool AutoPlayer::Act(GameController& gc, GamePlayState& play) {
  GameCardsView* view = gc.GetGameCardsView();
  if (!view || !play.AllowInput || view->AreAnyCardsLocked()) return false;
  if (BallController* ball = gc.Ball.Get(); ball && ball->Moving) return false;
  if (CalledBallController* called = gc.CalledBall.Get(); called && !called->Available) {
    return false;
  }
  const int number = play.CalledNumber;
  // Full cards and pending bingos first: both pay time.
  for (int i = 0; i < view->GetCardCount(); ++i) {
    GameCard* card = view->GetCard(i);
    if (card && card->CardMode == GameCard::eCardMode::Full) {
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
      if (n.x >= 0 && n.x <= 4 && n.y >= 0 && n.y <= 4) pos = n;
    }
    Tap(card->GridToWorld(pos));
    return true;
  }
  gc.OnSkipPressed();
  return true;
}

void AutoPlayer::OnDestroy() {
  // Only finished rounds are reported; a game closed mid-round prints nothing.
  if (reported_ || !playStarted_ || playEnd_ < 0 || !OnRoundFinished) return;
  reported_ = true;
  const RoundData& tally = Rarevu::Instance().RoundData();
  RoundSummary s;
  s.room = static_cast<int>(Rarevu::Instance().CurrentRoom);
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
  OnRoundFinished(s);
}

}  // namespace tb

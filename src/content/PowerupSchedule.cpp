/*
 * Counts seconds of play and uses the chosen powerup once, through the play state. Update adds
 * time only while a round is running, then waits until the moment is reached and no card is
 * locked.
 */
#include "content/PowerupSchedule.h"

#include <string>

#include "cards/GameCardsView.h"
#include "root/Rarevu.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"

namespace tb::content {

// Compares the exact code name, upper and lower case included.
std::optional<ePowerup> PowerupSchedule::FromName(std::string_view name) {
  for (int v = 1; v < static_cast<int>(ePowerup::MaxPowerups); ++v) {
    const auto p = static_cast<ePowerup>(v);
    if (ToString(p) == name) return p;
  }
  return std::nullopt;
}

void PowerupSchedule::Update() {
  if (done_ || Powerup == ePowerup::None) return;
  engine::Camera* camera = engine::Camera::Main();
  GameController* gc = camera ? camera->gameObject().GetComponent<GameController>() : nullptr;
  GamePlayState* play = gc ? gc->GetGamePlayState() : nullptr;
  if (!play || play->IsRoundOver()) return;
  played_ += engine::Time::deltaTime();
  // The small tolerance absorbs rounding in the summed frame times: 1.99995 already counts as 2.
  if (played_ + 1e-4f < At) return;
  // Powerups wait while a card's award runs, as the button does.
  if (GameCardsView* view = gc->GetGameCardsView(); view && view->AreAnyCardsLocked()) return;
  // Set before the stock is checked, so a powerup that is not owned is logged once and not tried
  // again.
  done_ = true;
  auto& stats = Rarevu::Instance().GameData().Stats;
  if (GiveOne) stats.IncreaseOwnedPowerup(Powerup, 1);
  if (stats.GetOwnedPowerupCount(Powerup) <= 0) {
    engine::Log::Info("Powerup " + std::string(ToString(Powerup)) + " not used: none owned");
    return;
  }
  engine::Log::Info("Powerup " + std::string(ToString(Powerup)) + " used at " +
                    std::to_string(played_) + " s of play");
  play->UsePowerup(Powerup);
}

}  // namespace tb::content

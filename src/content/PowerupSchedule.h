#pragma once
// PowerupSchedule: uses one powerup at a given second of play (the --powerup and --powerup-at
// options: tests, screenshots, players trying a powerup). It goes through the play state's
// UsePowerup like the powerup button, so the inventory, the round's set and the meter follow.
// The player must own one; `GiveOne` (the bot's rounds) hands one over first.

#include <optional>
#include <string_view>

#include "catalogue/Enums.h"
#include "engine/Behaviour.h"

namespace tb {
class GameController;
}

namespace tb::content {

class PowerupSchedule : public engine::Behaviour {
 public:
  ePowerup Powerup = ePowerup::None;
  // Seconds of play (from the first frame of play, clock pauses included) before it is used.
  float At = 0;
  bool GiveOne = false;

  bool Done() const { return done_; }

  // The powerup called `name` (its code name, e.g. "TimeWarp"); none for an unknown name.
  static std::optional<ePowerup> FromName(std::string_view name);

 protected:
  void Update() override;

 private:
  float played_ = 0;
  bool done_ = false;
};

// The powerup every "Game" scene built from now on uses (None: nothing scheduled).
void SetScheduledPowerup(ePowerup powerup, float at, bool giveOne);

}  // namespace tb::content

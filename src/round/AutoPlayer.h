#pragma once
// AutoPlayer: a bot that plays rounds on its own (the --autoplay option, soak tests, demos). It
// taps the called number's square (now and then a neighbour, so the tap snapping gets used),
// claims pending bingos and full cards, and skips numbers that are on no card. In the gold mine
// it shoots at the nearest cart in sight that is not tipped; in the bonus round at the densest
// group of coins, and it taps the bonus shadow card once no coin lies over it. It plays through
// the same input path as a player: taps go through the scripted input driver.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "round/GameController.h"

namespace engine {
class ScriptedInput;
}

namespace tb {

class BonusRoundState;
class GameController;
class GameCardsView;
class GamePlayState;

// What one finished round looked like, for the one-line summary.
struct RoundSummary {
  int room = 0;
  int cards = 0;
  int calledBalls = 0;
  int daubs = 0;
  int bingos = 0;
  int blackouts = 0;
  int coins = 0;
  int xp = 0;
  int stars = 0;
  int chests = 0;
  double secondsPlayed = 0;
  bool win = false;
  // The settlement doubles the round's experience / coins.
  bool doubleXP = false;
  bool doubleCoins = false;
  // Code names of the powerups used, in order.
  std::vector<std::string> powerupsUsed;
  // Coins the gold mine paid.
  int goldMineCoins = 0;
  // The bonus round, when the round had one: the coins shot and whether the bonus shadow card's
  // item was won.
  struct BonusRound {
    int coins = 0;
    bool itemWon = false;
  };
  std::optional<BonusRound> bonusRound;
  std::string ToJson() const;
};

class AutoPlayer : public engine::Behaviour {
 public:
  // Seconds the bot waits between its actions (a quick but human pace).
  static constexpr float kThinkTime = 0.35f;

  // Taps are pushed into this driver (the engine's input driver).
  std::shared_ptr<engine::ScriptedInput> Input;
  // While this answers false the bot leaves the powerup button alone (a powerup scheduled for a
  // later second goes first).
  std::function<bool()> MayUsePowerups;
  // Called once per round, when the round's scene ends, with the final tally.
  std::function<void(const RoundSummary&)> OnRoundFinished;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  bool Act(GameController& gc, GamePlayState& play);
  // A shot at a cart of the running mine; false when none is in sight.
  bool ShootCart(GameController& gc, GameCardsView& view);
  bool ActBonus(GameController& gc, BonusRoundState& bonus);
  // A waiting bomb or blob goes on the open square with the most open neighbours.
  bool AimPendingDaub(GameCardsView& view);
  // The round's controller, looked up once and kept.
  GameController* Controller();
  void Tap(const engine::Vec3& world);

  engine::Handle<GameController> controller_;
  float wait_ = 0;
  bool playStarted_ = false;
  double playStart_ = 0;
  double playEnd_ = -1;
  bool win_ = false;
  bool reported_ = false;
  // The bonus round's hittable coins and where they are, refilled at each decision.
  std::vector<engine::GameObject*> bonusCoins_;
  std::vector<engine::Vec3> bonusCoinAt_;
  std::vector<size_t> bonusOver_;
};

}  // namespace tb

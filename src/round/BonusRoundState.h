#pragma once
// BonusRoundState: the round state named "BonusRound", entered from the round-over state when all
// five bonus letters were collected. Every daubed square turns into a bonus coin, the cards
// shrink away and the player has 10 seconds to shoot coins: a hit collects the coin and up to two
// close to it, which fly to the HUD coin counter (one coin each). The bonus shadow card, once
// tapped where no coin covers it, wins the room's bonus collection item. When the clock runs out
// the "RoundOver" scene loads and settles what was collected. It is the last state of the scene.

#include <vector>

#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/MathTypes.h"
#include "round/State.h"

namespace engine {
struct Collision;
class Transform;
}  // namespace engine

namespace tb {

class GameCardsView;
class GameController;

class BonusRoundState : public State {
 public:
  using GO = engine::Handle<engine::GameObject>;

  static constexpr float kBonusTime = 10.0f;
  // A hit collects at most this many coins, the others within this squared distance of it.
  static constexpr int kCoinsPerHit = 3;
  static constexpr float kCloseSqrDistance = 2.0f;
  static constexpr float kCoinFlyTime = 1.0f;
  // The HUD coin counter as a world point this far in front of the camera.
  static constexpr float kCoinTargetDepth = 10.0f;
  // The cards' scale falls by this much per second.
  static constexpr float kShrinkRate = 0.03f;
  // The title pops from kMessageStartScale to kMessageEndScale.
  static constexpr float kMessageStartScale = 0.7f;
  static constexpr float kMessageEndScale = 1.5f;
  static constexpr float kMessageSpeed = 1.5f;
  static constexpr float kMessageAcceleration = 0.002f;
  // The won shadow card climbs this far per frame, for this long.
  static constexpr float kShadowCardStep = 0.3f;
  static constexpr float kShadowCardRemoveTime = 1.0f;
  // Bonus coins built in each frame of the title's pop, ahead of their use.
  static constexpr int kCoinsBuiltPerFrame = 10;

  BonusRoundState();

  // The bonus coins still on the table, in the order the table placed them.
  std::vector<GO> Coins;
  // The bonus clock is frozen (during the entry sequence).
  bool TimePaused = false;
  float GameTimeLeft = 0;

  void AddCoin(engine::GameObject* coin) { Coins.emplace_back(coin); }
  void RemoveCoin(engine::GameObject* coin) { std::erase(Coins, GO(coin)); }
  // A coin not yet collected: on the table with its hit volume on.
  static bool IsHittable(const engine::GameObject& coin);
  bool IsBonusCoin(const engine::GameObject& object) const;

  // `tester` first, then the other hittable coins within `sqr_area` (squared distance) of it, in
  // table order, up to `count` in all.
  std::vector<engine::GameObject*> FindCloseCoins(engine::GameObject& tester, int count,
                                                  float sqr_area) const;
  // The same, with the hittable coins (in table order) already picked out: the bot asks this
  // for every coin of every frame it aims.
  static std::vector<engine::GameObject*> FindCloseCoins(
      engine::GameObject& tester, const std::vector<engine::GameObject*>& hittable, int count,
      float sqr_area);
  // Collects the coin hit and its close neighbours: they fly to the HUD coin counter and count
  // there. Anything but a hittable bonus coin is left alone.
  void UseCoins(engine::GameObject* hit_coin);
  // "+N" "COINS" rising from `pos` (local to `parent`, or world without one), with its sound.
  void SpawnCoinRiser(engine::Transform* parent, const engine::Vec3& pos, int count);
  // The ball's first contact collects the coin it touched (true: the ball comes back at once);
  // anything else sends it bouncing back.
  bool BallHitCallback(const engine::Collision& collision);
  // A tap: at a coin, the cannon fires; on the bonus shadow card, the item is won.
  void TakeShot();
  // Counts the bonus clock down; at 0 the "RoundOver" scene loads.
  void UpdateGameTimeLeft(float current_game_time);
  engine::Coroutine EntrySequence();
  // The won shadow card climbs out of the way.
  engine::Coroutine CO_RemoveShadowCard();

  GameController* GetGameController();
  GameCardsView* GetGameCardsView();

 protected:
  void Enter(Callback OnEntered) override;
  void Exit(Callback OnExited) override;
  // Round states are never paused through the machine (the machine's Paused flag is used).
  void Paused(Callback OnPaused) override;
  void Resumed(Callback OnResumed) override;
  void Running() override;

 private:
  engine::Coroutine CollectSequence(std::vector<GO> coins, int count);
  void ShowClock(float seconds);

  GameController* gameController_ = nullptr;
  GameCardsView* gameCardsView_ = nullptr;
};

}  // namespace tb

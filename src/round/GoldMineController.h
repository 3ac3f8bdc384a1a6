#pragma once
// GoldMineController: runs the gold mine that the table puts up in the cards' place while the gold
// mine powerup lasts. It sits on the mine template's root. Up to seven carts loop on their paths
// (each with its own speed between 1 and 2 and its own sound channel); a ball that hits a cart
// tips it, and seven times in ten the cart spills five coins that fly to the HUD coin counter and
// pay one coin square's worth. A tipped cart speeds off at three times its speed and can be hit
// again once it is back at the start of its path.
//
// The template gives every cart (found by its name) a path follower, a child "CartParts" whose
// animator takes the trigger "isTipping", and somewhere below it a child "Bucket" that the coins
// start in.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cards/CardTableMine.h"
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "engine/MathTypes.h"

namespace engine {
class Animator;
class PathFollower;
class Transform;
}  // namespace engine

namespace tb {

class GameController;

class GoldMineController : public engine::Behaviour, public CardTableMine {
 public:
  using GO = engine::Handle<engine::GameObject>;

  static constexpr int kCartCount = 7;
  static constexpr int kCoinCount = 5;
  // A tip spills coins when a draw from [0, 100) is below this.
  static constexpr int kCoinChance = 70;
  // How long the coins stay in the tipping bucket, spill out and fly home; how long a cart
  // without coins stands before it speeds off.
  static constexpr float kSpillDelay = 0.4f;
  static constexpr float kSpillTime = 1.0f;
  static constexpr float kFlyTime = 1.0f;
  static constexpr float kEmptyTipTime = 1.5f;
  // The tipping trigger is taken back after this long.
  static constexpr float kTipTriggerTime = 1.0f;
  static constexpr float kTippedSpeedFactor = 3.0f;
  // Added to a spilling coin's upward speed every frame.
  static constexpr float kSpillGravityPerFrame = 0.2f;
  // The coins fly to the HUD coin counter, at this depth in front of the camera.
  static constexpr float kCoinTargetDepth = 10.0f;
  // The intro text grows from kIntroStartScale to kIntroEndScale (drawn at most kIntroMaxScale).
  static constexpr float kIntroStartScale = 0.8f;
  static constexpr float kIntroEndScale = 3.5f;
  static constexpr float kIntroMaxScale = 1.5f;
  static constexpr float kIntroSpeed = 1.5f;
  static constexpr float kIntroAcceleration = 0.002f;

  // The five coins of a tipped cart, in its bucket's space.
  static constexpr std::array<engine::Vec3, kCoinCount> CoinPositions{
      engine::Vec3(9.4f, 0.1f, -19.6f), engine::Vec3(6.0f, 1.0f, 8.0f),
      engine::Vec3(-6.1f, -0.1f, -21.4f), engine::Vec3(-3.1f, -4.1f, 24.5f),
      engine::Vec3(-11.0f, 2.0f, 3.0f)};
  // Their local rotations (Euler angles, degrees).
  static constexpr std::array<engine::Vec3, kCoinCount> CoinOrientations{
      engine::Vec3(34.0f, 88.0f, -2.0f), engine::Vec3(47.0f, 88.0f, -2.6f),
      engine::Vec3(-80.0f, 364.0f, -245.0f), engine::Vec3(-47.0f, 175.0f, -37.0f),
      engine::Vec3(-24.0f, 91.0f, -2.0f)};

  // ---- Scene references (the template fills them)
  // The carts of this mine.
  std::vector<GO> Carts;

  // ---- State
  // Carts tipped and not yet back at the start of their path.
  std::vector<std::string> TippedCarts;

  // The round's controller on the main camera (looked up on first use, again once gone).
  GameController* GetGameController();

  // ---- The carts by name
  // 0..6 for the seven cart names ("MineCart A1" is 0, "MineCart C" is 2), -1 for any other.
  static int MineCartNameToIndex(std::string_view name);
  // The cart's running sound: the big cart "MineCart C" has its own.
  static int GetSoundFromName(std::string_view name);
  engine::GameObject* GetCart(std::string_view name) const;
  // The animator of the cart's child "CartParts".
  engine::Animator* GetCartAnimator(std::string_view name) const;
  engine::PathFollower* GetCartPath(std::string_view name) const;
  bool IsTipped(std::string_view name) const;

  // Sets the cart's speed and starts it along its path, backwards whatever `reverse` says (the
  // paths are laid out for that), with its running sound looping on its channel.
  void StartCart(const std::string& name, float speed, bool reverse);
  // Path speed 0: the cart stands.
  void StopCart(const std::string& name);
  // Every cart off at its own speed between 1 and 2.
  void StartCarts();
  // A cart arrived at a waypoint: back at the start of its path it is untipped and goes on at a
  // new speed.
  void WaypointReached(engine::PathFollower& path);

  // `parent` itself when its name matches, else the first match among its descendants, depth
  // first in child order; nullptr when none.
  static engine::GameObject* FindChildDeep(engine::GameObject& parent, std::string_view name);
  // "+N" "COINS" rising from `pos` (local to `parent`, or world without one), with the spill sound.
  void SpawnCoinRiser(engine::Transform* parent, const engine::Vec3& pos, int count);
  // The mine's intro text zooms in; then the carts start and the round clock runs again.
  engine::Coroutine ZoomGoldMineText();

  // ---- CardTableMine
  void TipCart(const std::string& name) override;
  void Stop() override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Coroutine TipCartSequence(std::string name);

  engine::Handle<GameController> gameController_;
};

}  // namespace tb

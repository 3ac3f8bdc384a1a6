#pragma once
// BallController: the cannon ball. The play state turns the cannon and calls Shoot; the ball flies
// straight at 40 units per second and reports its first contact to CollisionStarted, which daubs
// the square (or collects a bonus-round coin). Whatever happens, the ball goes back into the
// cannon: at once when the listener accepts the hit, 0.3 s after a rejected one, and after 1 s
// when it hits nothing.

#include <functional>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {
class Rigidbody;
struct Collision;
}  // namespace engine

namespace tb {

class BallController : public engine::Behaviour {
 public:
  static constexpr float kSpeed = 40.0f;          // units per second
  static constexpr float kShotTime = 1.0f;        // a shot that hits nothing ends after this
  static constexpr float kRejectedReturn = 0.3f;  // a rejected hit bounces this long

  // The ball's body, looked up before the first frame.
  engine::Handle<engine::Rigidbody> Rigidbody;
  // Local position before the first frame; the ball returns there after every shot.
  engine::Vec3 OriginalPosition{0.0f};
  // Set by the state that owns the shots; true means "hit taken, come back now".
  std::function<bool(const engine::Collision&)> CollisionStarted;
  // A shot is under way.
  bool Moving = false;
  // Seconds before a shot that hits nothing is called off; -1 when idle.
  float ShotTimer = -1.0f;

  // Fires the ball from where it is toward the world point `target`.
  void Shoot(const engine::Vec3& target);
  // Back into the cannon: original local position, no rotation, at rest.
  void Reset();

 protected:
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void EnsureStarted();

  bool _Started = false;
  engine::CoroutineId _DelayedReset = 0;
};

}  // namespace tb

/*
 * Launches a ball by setting its body's velocity, then waits for whichever ends the shot first:
 * the countdown in Update or a contact in OnCollisionEnter. Both lead to Reset, which also drops a
 * pending delayed return, so one shot leaves no timer behind for the next.
 */
#include "cards/BallController.h"

#include <glm/geometric.hpp>

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace tb {

// Shoot may run before Start, so the home position is taken here once, before the first shot moves
// the ball.
void BallController::EnsureStarted() {
  if (_Started) return;
  _Started = true;
  Rigidbody = GetComponent<engine::Rigidbody>();
  OriginalPosition = transform().localPosition();
}

void BallController::Start() { EnsureStarted(); }

void BallController::Shoot(const engine::Vec3& target) {
  EnsureStarted();
  // A bounce still waiting to return must not cut this shot short.
  if (_DelayedReset != 0) {
    CancelInvoke(_DelayedReset);
    _DelayedReset = 0;
  }
  ShotTimer = kShotTime;
  const engine::Vec3 from = transform().position();
  engine::Vec3 dir = target - from;
  const float len = glm::length(dir);
  // A target on top of the ball gives no direction; +z avoids dividing by about zero.
  dir = len > 1e-6f ? dir / len : engine::Vec3(0.0f, 0.0f, 1.0f);
  if (engine::Rigidbody* body = Rigidbody.Get()) body->velocity = dir * kSpeed;
  Moving = true;
}

void BallController::Reset() {
  if (_DelayedReset != 0) {
    CancelInvoke(_DelayedReset);
    _DelayedReset = 0;
  }
  transform().SetLocalPosition(OriginalPosition);
  transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  if (engine::Rigidbody* body = Rigidbody.Get()) {
    body->velocity = engine::Vec3(0.0f);
    body->angularVelocity = engine::Vec3(0.0f);
  }
  Moving = false;
  ShotTimer = -1.0f;
}

void BallController::Update() {
  if (ShotTimer > 0.0f) {
    ShotTimer -= engine::Time::deltaTime();
    if (ShotTimer < 0.0f) Reset();
  }
}

void BallController::OnCollisionEnter(const engine::Collision& collision) {
  if (CollisionStarted && CollisionStarted(collision)) {
    Reset();
    return;
  }
  if (_DelayedReset == 0) {
    _DelayedReset = Invoke(
        [this] {
          // Cleared first, so Reset does not cancel the call it is running in.
          _DelayedReset = 0;
          Reset();
        },
        kRejectedReturn);
  }
}

}  // namespace tb

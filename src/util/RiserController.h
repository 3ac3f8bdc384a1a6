#pragma once
// RiserController: a floating label or icon (coin and experience numbers) that rises for two
// seconds and then goes back to the pool it came from.

#include <functional>

#include "engine/Behaviour.h"

namespace engine {
class GameObject;
}

namespace tb {

class RiserController : public engine::Behaviour {
 public:
  static constexpr float kLifetime = 2.0f;

  // How the riser goes back when its time is up; typically [pool](GameObject& o) {
  // pool->Remove(&o); }. The pool is expected to deactivate it. Without one the riser
  // deactivates itself.
  using ReturnToPool = std::function<void(engine::GameObject&)>;
  void SetPool(ReturnToPool pool) { _Pool = std::move(pool); }
  // Units per second upwards (local y).
  void SetSpeed(float speed) { _Speed = speed; }
  float Speed() const { return _Speed; }
  // Gives a reused riser its full time again.
  void Reset();

  float TimeLeft() const { return _Time; }

 protected:
  void Update() override;

 private:
  float _Time = kLifetime;
  ReturnToPool _Pool;
  float _Speed = 100.0f;
  bool _Returned = false;  // handed back; waits for Reset
};

}  // namespace tb

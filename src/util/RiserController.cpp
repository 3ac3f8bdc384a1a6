#include "util/RiserController.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace tb {

void RiserController::Reset() {
  _Time = kLifetime;
  _Returned = false;
}

void RiserController::Update() {
  if (_Returned) return;
  const float dt = engine::Time::deltaTime();
  engine::Transform& t = transform();
  engine::Vec3 p = t.localPosition();
  p.y += dt * _Speed;
  t.SetLocalPosition(p);
  _Time -= dt;
  if (_Time < 0.0f) {
    // Hand back once, even if the pool leaves the object active.
    _Returned = true;
    if (_Pool) {
      _Pool(gameObject());
    } else {
      gameObject().SetActive(false);
    }
  }
}

}  // namespace tb

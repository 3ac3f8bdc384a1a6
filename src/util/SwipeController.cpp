#include "util/SwipeController.h"

#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/UI.h"

namespace tb {

void SwipeController::Swipe(std::shared_ptr<engine::Sprite> sprite, float from, float to,
                            float duration, OnFinished onFinished) {
  gameObject().SetActive(true);
  if (sprite) {
    if (engine::Image* image = GetComponent<engine::Image>()) image->SetSprite(std::move(sprite));
  }
  _OnFinished = std::move(onFinished);
  _Target = to;
  if (duration <= 0.0f || from == to) {
    // Nothing to slide; a zero velocity would otherwise never report.
    _Position = to;
    _Velocity = 0.0f;
    SetPanelX(to);
    Finish();
    return;
  }
  _Position = from;
  _Velocity = (to - from) / duration;
  SetPanelX(from);
}

void SwipeController::Update() {
  if (_Velocity == 0.0f) return;
  _Position += _Velocity * engine::Time::deltaTime();
  SetPanelX(_Position);
  if ((_Velocity > 0.0f && _Position >= _Target) || (_Velocity < 0.0f && _Position <= _Target)) {
    _Velocity = 0.0f;
    Finish();
  }
}

void SwipeController::SetPanelX(float x) {
  engine::Vec3 p = transform().localPosition();
  p.x = x;
  transform().SetLocalPosition(p);
}

void SwipeController::Finish() {
  // Taken out first: the callback may start the next swipe.
  OnFinished done = std::move(_OnFinished);
  _OnFinished = nullptr;
  if (done) done();
}

}  // namespace tb

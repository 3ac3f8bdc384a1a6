#pragma once
// SwipeController: a full-screen panel that slides horizontally at constant speed (canvas units,
// local x) and reports its arrival once. The panel stays where it stopped; the last step may
// pass the target by up to one frame's travel.

#include <functional>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {
struct Sprite;
class Image;
}  // namespace engine

namespace tb {

class SwipeController : public engine::Behaviour {
 public:
  using OnFinished = std::function<void()>;

  // Shows the panel with `sprite` (kept when null) at local x = from and slides it to `to` in
  // `duration` seconds of scaled time; `onFinished` runs once on arrival. A zero-length swipe
  // (duration <= 0 or from == to) lands at once and reports at once. A new Swipe replaces a
  // running one, whose callback then never runs.
  void Swipe(std::shared_ptr<engine::Sprite> sprite, float from, float to, float duration,
             OnFinished onFinished);

  bool IsSwiping() const { return _Velocity != 0.0f; }
  float Position() const { return _Position; }
  float Target() const { return _Target; }
  float Velocity() const { return _Velocity; }

 protected:
  void Update() override;

 private:
  void SetPanelX(float x);
  void Finish();

  float _Position = 0.0f;
  float _Target = 0.0f;
  float _Velocity = 0.0f;  // 0: idle
  OnFinished _OnFinished;
};

}  // namespace tb

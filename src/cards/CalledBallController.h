#pragma once
// CalledBallController: the ball in the HUD that shows the number just called. A new number
// drops in (shrinking from 4x while it fades in), settles with its iris showing, and slides off
// to the right when the number is skipped. Taps are accepted only while it is Available.

#include <array>
#include <functional>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Image;
class Text;
struct Sprite;
}  // namespace engine

namespace tb {

class CalledBallController : public engine::Behaviour {
 public:
  // Ball background per column: index (number - 1) div 15, so B, I, N, G, O.
  std::array<std::shared_ptr<engine::Sprite>, 5> Backgrounds;
  engine::Handle<engine::Text> NumberText;
  // Parent while the ball drops in, and parent once it has settled.
  engine::Handle<engine::GameObject> TopPlaceholder;
  engine::Handle<engine::GameObject> SettledPlaceholder;
  // Shown while the ball has settled.
  engine::Handle<engine::GameObject> Iris;
  // The ball can be shot at.
  bool Available = true;
  // Local position under TopPlaceholder, taken before the first frame.
  engine::Vec3 OriginalPosition{0.0f};
  // The ball's picture, looked up before the first frame.
  engine::Handle<engine::Image> Image;

  static constexpr float kDropScale = 4.0f;
  static constexpr float kShrinkSpeed = 10.0f;  // scale units per second
  static constexpr float kSlideDistance = 300.0f;
  static constexpr float kSlideSpeed = 1500.0f;  // canvas units per second
  static constexpr float kSpinSpeed = -180.0f;   // degrees per second about z
  static constexpr float kFadeSpeed = 5.0f;      // alpha per second

  // Column background of a number (0..4); numbers outside 1..75 are clamped to B or O.
  static int ColumnOf(int number);

  // Shows `number` and drops the ball in.
  void SetNumber(int number);
  // Slides the ball off, fades it out, then calls OnFinished (taps refused meanwhile).
  void SlideOff(std::function<void()> OnFinished);

 protected:
  void Start() override;
  void Update() override;

 private:
  void EnsureInit();
  void SetAlpha(float alpha);
  float Alpha() const;
  engine::Coroutine SlideOffSequence(std::function<void()> OnFinished);

  bool _Init = false;
  engine::CoroutineId _Slide = 0;
};

}  // namespace tb

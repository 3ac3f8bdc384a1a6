#pragma once
// TemplateMotion: the small keyframe-free animation the effect templates play (a daub splash
// popping, a chest dropping in, coins bursting, a banner throbbing). It moves, turns, scales and
// fades one child of its object (the object itself is placed and scaled by game code) and starts
// over whenever the object is enabled again, so pooled effects replay.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class MeshRenderer;
class Text;
}  // namespace engine

namespace tb::content {

class TemplateMotion : public engine::Behaviour {
 public:
  // The animated child (the object itself when empty).
  engine::Handle<engine::GameObject> Target;
  float SpinSpeed = 0.0f;  // degrees per second about z
  engine::Vec3 FromScale{1.0f}, ToScale{1.0f};
  float ScaleTime = 0.0f;  // ease-out from FromScale to ToScale
  engine::Vec3 FromOffset{0.0f}, ToOffset{0.0f};
  float MoveTime = 0.0f;                        // ease-in (a fall) from FromOffset to ToOffset
  float Bounce = 0.0f;                          // height of one bounce after the move ends
  float PulseAmount = 0.0f, PulseSpeed = 0.0f;  // scale x (1 + amount sin(speed t))
  float FadeStart = -1.0f, FadeEnd = -1.0f;     // alpha 1 -> 0 between these times
  float FadeInTime = 0.0f;                      // alpha 0 -> 1 over this time

  float time() const;
  // Applies the pose of time t (tests, and the first frame).
  void Apply(float t);
  // Finds what it fades and gives the renderers their own materials, as its first fade does: an
  // effect built ahead does that while the scene loads rather than in the frame it first plays.
  void Prepare();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float _Time = 0.0f;
  // While frames go undrawn the clock is the engine's time less this (set in the last Update),
  // so those frames need no Update at all.
  double clockBase_ = 0.0;
  bool onEngineClock_ = false;
  // The alpha last given to the renderers and texts (negative: none yet since enabled), so the
  // long stretches of an unchanging alpha cost no walk of the children.
  float appliedAlpha_ = -1.0f;
  // Reused by each fade step, so a fade allocates nothing per frame.
  std::vector<engine::MeshRenderer*> fadeRenderers_;
  std::vector<engine::Text*> fadeTexts_;
};

}  // namespace tb::content

/*
 * Poses one object from elapsed time: scale, offset, spin and alpha are computed afresh from t, so
 * skipped frames leave no error behind. Enabling restarts the time at zero and Update advances it,
 * applying the pose only when the frame is drawn. Otherwise Update turns the time into a base on
 * the engine's clock and sleeps, and the next Update reads the elapsed time back from that base.
 */
#include "content/TemplateMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"

namespace tb::content {

void TemplateMotion::OnEnable() {
  _Time = 0.0f;
  onEngineClock_ = false;
  appliedAlpha_ = -1.0f;
  // The pose is a function of the time alone, so unseen frames skip it.
  if (engine::Engine::Current().drawing()) Apply(0.0f);
}

void TemplateMotion::OnDisable() {
  // The clock stops while switched off.
  _Time = time();
  // Cleared only after time() has been read; the other way round, time() would return the _Time of
  // the last undrawn Update.
  onEngineClock_ = false;
}

void TemplateMotion::Update() {
  engine::Engine& e = engine::Engine::Current();
  // One step covers the whole sleep: asleep at _Time 0.5 and engine time 10, the base is 9.5, so
  // waking at 12 gives 2.5.
  if (onEngineClock_) {
    _Time = static_cast<float>(e.time() - clockBase_);
    onEngineClock_ = false;
  } else {
    _Time += engine::Time::deltaTime();
  }
  if (e.drawing()) {
    Apply(_Time);
  } else {
    clockBase_ = e.time() - static_cast<double>(_Time);
    onEngineClock_ = true;
    SleepUntilDrawn();
  }
}

float TemplateMotion::time() const {
  const engine::Engine* e = onEngineClock_ ? engine::Engine::TryCurrent() : nullptr;
  return e ? static_cast<float>(e->time() - clockBase_) : _Time;
}

void TemplateMotion::Prepare() {
  if (FadeInTime <= 0.0f && FadeStart < 0.0f) return;
  engine::GameObject* target = Target ? Target.Get() : &gameObject();
  target->GetComponentsInChildren(fadeRenderers_, true);
  // The alpha its first pose gives them, so that pose adds no value to the material.
  const float alpha = FadeInTime > 0.0f ? 0.0f : 1.0f;
  for (engine::MeshRenderer* r : fadeRenderers_) r->material().SetFloat("_Alpha", alpha);
  target->GetComponentsInChildren(fadeTexts_, true);
}

void TemplateMotion::Apply(float t) {
  engine::GameObject* target = Target ? Target.Get() : &gameObject();
  engine::Transform& tr = target->transform();

  float s = 1.0f;
  engine::Vec3 scale = ToScale;
  if (ScaleTime > 0.0f) {
    s = std::clamp(t / ScaleTime, 0.0f, 1.0f);
    // Ease-out: halfway through the time, e is already 0.75.
    const float e = 1.0f - (1.0f - s) * (1.0f - s);
    scale = FromScale + (ToScale - FromScale) * e;
  }
  if (PulseAmount != 0.0f) scale *= 1.0f + PulseAmount * std::sin(PulseSpeed * t);
  tr.SetLocalScale(scale);

  engine::Vec3 offset = ToOffset;
  if (MoveTime > 0.0f) {
    const float m = std::clamp(t / MoveTime, 0.0f, 1.0f);
    offset = FromOffset + (ToOffset - FromOffset) * (m * m);
    if (m >= 1.0f && Bounce > 0.0f) {
      // The bounce lasts half of MoveTime: with MoveTime 0.4 it runs from 0.4 to 0.6 and peaks at
      // Bounce at 0.5.
      const float b = (t - MoveTime) / (MoveTime * 0.5f);
      if (b < 1.0f) offset.y += Bounce * 4.0f * b * (1.0f - b);
    }
  }
  if (MoveTime > 0.0f || FromOffset != ToOffset || ToOffset != engine::Vec3(0.0f)) {
    tr.SetLocalPosition(offset);
  }
  if (SpinSpeed != 0.0f) tr.SetLocalEulerAngles(engine::Vec3(0.0f, 0.0f, SpinSpeed * t));

  float alpha = 1.0f;
  if (FadeInTime > 0.0f) alpha = std::clamp(t / FadeInTime, 0.0f, 1.0f);
  // Multiplied, so a fade-out may begin before the fade-in has ended.
  if (FadeStart >= 0.0f && FadeEnd > FadeStart) {
    alpha *= 1.0f - std::clamp((t - FadeStart) / (FadeEnd - FadeStart), 0.0f, 1.0f);
  }
  if ((FadeInTime > 0.0f || FadeStart >= 0.0f) && alpha != appliedAlpha_) {
    appliedAlpha_ = alpha;
    target->GetComponentsInChildren(fadeRenderers_, true);
    for (engine::MeshRenderer* r : fadeRenderers_) r->material().SetFloat("_Alpha", alpha);
    target->GetComponentsInChildren(fadeTexts_, true);
    for (engine::Text* text : fadeTexts_) {
      engine::Color c = text->color();
      c.a = alpha;
      text->SetColor(c);
    }
  }
}

}  // namespace tb::content

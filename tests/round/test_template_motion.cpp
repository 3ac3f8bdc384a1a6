// The effect templates' motion: its pose is a function of its time alone, so frames nobody sees
// can skip it and the first drawn frame shows exactly the pose of that moment.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>

#include "content/TemplateMotion.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Transform.h"

namespace tb {
namespace {

struct Effect {
  engine::GameObject* root = nullptr;
  engine::GameObject* part = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  content::TemplateMotion* motion = nullptr;
};

// Spins at 90 degrees a second, grows from 0 to 2 over one second, fades out between 1 and 3 s.
Effect MakeEffect() {
  Effect e;
  e.root = engine::GameObject::Create("effect");
  e.part = engine::GameObject::Create("part");
  e.part->transform().SetParent(&e.root->transform(), false);
  e.renderer = e.part->AddComponent<engine::MeshRenderer>(
      engine::Mesh::CreateQuad(), engine::Material::Create("Unlit", engine::Color::White()));
  e.motion = e.root->AddComponent<content::TemplateMotion>();
  e.motion->Target = e.part;
  e.motion->SpinSpeed = 90.0f;
  e.motion->FromScale = engine::Vec3(0.0f);
  e.motion->ToScale = engine::Vec3(2.0f);
  e.motion->ScaleTime = 1.0f;
  e.motion->FadeStart = 1.0f;
  e.motion->FadeEnd = 3.0f;
  return e;
}

TEST(TemplateMotionDrawing, UnseenFramesKeepTheClockAndTheFirstDrawnFrameShowsThatMoment) {
  engine::Engine engine;
  engine.SetDrawing(false);
  Effect e = MakeEffect();
  e.part->transform().SetLocalScale(engine::Vec3(5.0f));  // left from an earlier play
  engine.RunFrames(120);                                  // 2 s
  EXPECT_NEAR(e.motion->time(), 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(e.part->transform().localScale().x, 5.0f);  // untouched while unseen
  engine.SetDrawing(true);
  engine.RunFrames(1);
  const float t = e.motion->time();
  EXPECT_NEAR(t, 2.0f + 1.0f / 60.0f, 1e-3f);
  EXPECT_NEAR(e.part->transform().localScale().x, 2.0f, 1e-4f);
  const float turn = glm::radians(90.0f * t);
  const engine::Vec3 x = e.part->transform().localRotation() * engine::Vec3(1, 0, 0);
  EXPECT_NEAR(x.x, std::cos(turn), 1e-3f);
  EXPECT_NEAR(x.y, std::sin(turn), 1e-3f);
  EXPECT_NEAR(e.renderer->material().GetFloat("_Alpha"), 1.0f - (t - 1.0f) / 2.0f, 1e-3f);
}

TEST(TemplateMotionDrawing, DrawnFramesFadeEveryFrame) {
  engine::Engine engine;
  Effect e = MakeEffect();
  engine.RunFrames(90);  // 1.5 s: a quarter faded
  EXPECT_NEAR(e.renderer->material().GetFloat("_Alpha"), 0.75f, 1e-3f);
  engine.RunFrames(60);  // 2.5 s
  EXPECT_NEAR(e.renderer->material().GetFloat("_Alpha"), 0.25f, 1e-3f);
  EXPECT_NEAR(e.part->transform().localScale().x, 2.0f, 1e-4f);
}

// An effect built ahead (a pool's) and prepared plays exactly as one that was not.
TEST(TemplateMotionDrawing, APreparedEffectPlaysAsAnUnpreparedOne) {
  engine::Engine engine;
  auto make = [] {
    Effect e = MakeEffect();
    e.motion->FadeStart = -1.0f;
    e.motion->FadeInTime = 1.0f;
    e.root->SetActive(false);
    return e;
  };
  Effect plain = make();
  Effect ready = make();
  const auto shared = ready.renderer->sharedMaterial();
  const float sharedAlpha = shared->GetFloat("_Alpha");
  ready.motion->Prepare();
  EXPECT_TRUE(ready.renderer->hasMaterialInstance());
  EXPECT_FLOAT_EQ(ready.renderer->material().GetFloat("_Alpha"), 0.0f) << "its first pose's";
  EXPECT_EQ(ready.renderer->sharedMaterial(), shared);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Alpha"), sharedAlpha) << "the template's is left alone";

  plain.root->SetActive(true);
  ready.root->SetActive(true);
  engine.RunFrames(30);  // half way through the fade-in
  EXPECT_NEAR(plain.renderer->material().GetFloat("_Alpha"), 0.5f, 1e-3f);
  EXPECT_NEAR(ready.renderer->material().GetFloat("_Alpha"), 0.5f, 1e-3f);
}

// Unseen, its clock still runs only while it is switched on, and restarts when switched on.
TEST(TemplateMotionDrawing, UnseenClockStopsWhileSwitchedOffAndRestartsWhenOn) {
  engine::Engine engine;
  engine.SetDrawing(false);
  Effect e = MakeEffect();
  engine.RunFrames(60);  // 1 s
  EXPECT_NEAR(e.motion->time(), 1.0f, 1e-3f);
  e.motion->SetEnabled(false);
  engine.RunFrames(60);
  EXPECT_NEAR(e.motion->time(), 1.0f, 1e-3f) << "stopped while off";
  e.motion->SetEnabled(true);
  EXPECT_FLOAT_EQ(e.motion->time(), 0.0f);
  engine.RunFrames(30);
  EXPECT_NEAR(e.motion->time(), 0.5f, 1e-3f);
  engine.SetDrawing(true);
  engine.RunFrames(30);  // 1 s: grown to full size, spun a quarter turn
  EXPECT_NEAR(e.motion->time(), 1.0f, 1e-3f);
  EXPECT_NEAR(e.part->transform().localScale().x, 2.0f, 1e-4f);
  const engine::Vec3 x = e.part->transform().localRotation() * engine::Vec3(1, 0, 0);
  EXPECT_NEAR(x.x, 0.0f, 1e-3f);
  EXPECT_NEAR(x.y, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace tb

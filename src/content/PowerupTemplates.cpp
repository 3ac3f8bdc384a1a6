/*
 * Builds the powerups' card, world and HUD effects in code. A builder makes shapes or texts,
 * registers those that move or fade as numbered parts of an EffectClock, and gives the clock a
 * function that poses them for a given time. The clock starts again from zero whenever its object
 * is enabled, so the same copy can be replayed. Part numbers follow the order of registration, and
 * several poses use them as plain numbers, so adding or moving a part means checking the pose as
 * well. FillPowerupTemplates hands the prefabs to the GameController and its pools.
 */
#include "content/PowerupTemplates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "content/UIBuilder.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/UI.h"
#include "round/GameController.h"

namespace tb::content {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Plays an effect's motion: `Animate` poses the parts for the time since the object was enabled
// (so pooled effects replay). The parts' renderers and texts are found once.
class EffectClock : public engine::Behaviour {
 public:
  using Pose = std::function<void(EffectClock&, float)>;
  // Should depend on the time it is given and not on the previous frame, because frames that are
  // not drawn skip it. An empty function leaves the parts as they were built.
  Pose Animate;
  // The position in this list is the part's number in the pose. Handles are kept so that a
  // destroyed part reads as null.
  std::vector<engine::Handle<GameObject>> Parts;

  // Null for a number out of range or a part that is gone; Place, Scale and Turn then do nothing.
  GameObject* Part(size_t i) const { return i < Parts.size() ? Parts[i].Get() : nullptr; }
  void Place(size_t i, Vec3 position) {
    if (GameObject* p = Part(i)) p->transform().SetLocalPosition(position);
  }
  void Scale(size_t i, Vec3 scale) {
    if (GameObject* p = Part(i)) p->transform().SetLocalScale(scale);
  }
  // Sets the whole rotation, so a tilt about x or y given when the part was built is lost.
  void Turn(size_t i, float degreesZ) {
    if (GameObject* p = Part(i)) p->transform().SetLocalEulerAngles(Vec3(0, 0, degreesZ));
  }
  // Opacity of one part (its renderer or text).
  void Fade(size_t i, float alpha) {
    // Works on the lists that FindParts fills, so before that has run nothing fades. Only the
    // part's own renderer or text changes: its children keep their opacity and must be faded as
    // parts of their own.
    if (i >= renderers_.size()) return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (engine::MeshRenderer* r = renderers_[i].Get()) r->material().SetFloat("_Alpha", alpha);
    if (engine::Text* t = texts_[i].Get()) {
      Color c = t->color();
      c.a = alpha;
      t->SetColor(c);
    }
  }
  void FadeAll(float alpha) {
    for (size_t i = 0; i < Parts.size(); ++i) Fade(i, alpha);
  }
  float time() const { return time_; }
  // Finds the parts' renderers and texts and gives the renderers their own materials, as the
  // first pose does: a pooled effect does that while the scene loads.
  void Prepare() {
    FindParts();
    for (const auto& r : renderers_) {
      if (engine::MeshRenderer* m = r.Get()) m->material();
    }
  }

 protected:
  void OnEnable() override {
    FindParts();
    // Reset before the first pose, which is applied at once so that a reused effect does not show
    // the end of its last run for a frame.
    time_ = 0;
    // A pose is a function of the time alone, so unseen frames skip it.
    if (Animate && engine::Engine::Current().drawing()) Animate(*this, 0);
  }
  void Update() override {
    time_ += engine::Time::deltaTime();
    if (Animate && engine::Engine::Current().drawing()) Animate(*this, time_);
  }

 private:
  void FindParts() {
    // The count is the only test, so repeated calls cost nothing. Replacing a part without
    // changing the number of parts would keep the old renderer and text.
    if (renderers_.size() == Parts.size()) return;
    renderers_.assign(Parts.size(), {});
    texts_.assign(Parts.size(), {});
    for (size_t i = 0; i < Parts.size(); ++i) {
      if (GameObject* p = Parts[i].Get()) {
        renderers_[i] = p->GetComponent<engine::MeshRenderer>();
        texts_[i] = p->GetComponent<engine::Text>();
      }
    }
  }

  float time_ = 0;
  // Both lists run parallel to Parts and hold null where a part has no such component.
  std::vector<engine::Handle<engine::MeshRenderer>> renderers_;
  std::vector<engine::Handle<engine::Text>> texts_;
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Fast at first, then slowing: halfway through the time it has reached 0.75. The clamp lets
// callers pass t / length beyond the end, where the value stays at 1.
float EaseOut(float t) {
  t = Clamp01(t);
  return 1 - (1 - t) * (1 - t);
}
// 0 -> 1 over [a, b].
float Ramp(float t, float a, float b) { return Clamp01((t - a) / (b - a)); }
// Overshooting pop: 0 -> 1.2 -> 1 over `length` seconds.
float Pop(float t, float length) {
  const float u = Clamp01(t / length);
  // The first 60% of the time rises to 1.2 and the rest sinks back in a straight line. With a
  // length of 0.25 s the peak comes at 0.15 s, and at 0.2 s the value is 1.1. At time zero the
  // scale is 0, so the part starts invisible.
  return u < 0.6f ? 1.2f * EaseOut(u / 0.6f) : 1.2f - 0.2f * Ramp(u, 0.6f, 1.0f);
}

EffectClock* Clock(GameObject& root) { return root.AddComponent<EffectClock>(); }

// Returns the number that the pose later uses for this part.
size_t AddPart(EffectClock& clock, GameObject* part) {
  clock.Parts.emplace_back(part);
  return clock.Parts.size() - 1;
}

size_t Mesh(EffectClock& clock, const std::string& name, engine::Transform* parent,
            std::shared_ptr<engine::Mesh> mesh, Color colour, Vec3 position = Vec3(0),
            Vec3 scale = Vec3(1)) {
  // The material is a transparent one so that Fade can change its opacity. Smaller z lies nearer
  // to the camera, which is why stacked shapes in this code step back by a few thousandths.
  return AddPart(clock, art::MeshChild(name, parent, std::move(mesh), art::Transparent(colour),
                                       position, scale));
}

// A band between two arcs from angle a0 to a1 (radians, counter-clockwise from +x).
void CoinParts(EffectClock& clock, engine::Transform* parent, const std::string& name, float radius,
               Vec3 position, std::vector<size_t>* faces) {
  // Adds two parts in a row, the face and then its rim. The rim is a child of the face, so it
  // follows when the face moves or scales, but it needs its own Fade call at the face's number
  // plus one. Only the face's number goes into the list.
  const size_t face = Mesh(clock, name, parent, art::Disc(radius, 24), palette::kGold, position);
  Mesh(clock, name + "_rim", &clock.Part(face)->transform(),
       art::Ring(radius * 0.7f, radius * 0.85f, 24), Color(0.85f, 0.5f, 0.05f, 1.0f),
       Vec3(0, 0, -0.01f));
  if (faces) faces->push_back(face);
}

}  // namespace

// ---- Card effects ---------------------------------------------------------------------------

engine::Prefab BlobDaubAnimPrefab() {
  return engine::Prefab::FromCode("blob_daub", [](GameObject& root) {
    EffectClock* c = Clock(root);
    GameObject* body = GameObject::Create("Blob", &root.transform());
    // Part 0 is an empty body that carries the blob. The core is 1, the lumps 2 to 6, the shade 7,
    // the shine 8 and the drips 9 to 12.
    AddPart(*c, body);
    engine::Transform* b = &body->transform();
    const Color goo{0.35f, 0.85f, 0.2f, 1.0f};
    Mesh(*c, "Core", b, art::Disc(0.24f, 28), goo);
    const std::array<Vec3, 5> lumps{Vec3(0.2f, 0.13f, -0.001f), Vec3(-0.21f, 0.08f, -0.001f),
                                    Vec3(0.1f, -0.2f, -0.001f), Vec3(-0.14f, -0.17f, -0.001f),
                                    Vec3(0.0f, 0.23f, -0.001f)};
    for (size_t i = 0; i < lumps.size(); ++i) {
      Mesh(*c, "Lump" + std::to_string(i), b,
           art::Disc(0.09f + 0.02f * static_cast<float>(i % 2), 16), goo, lumps[i]);
    }
    Mesh(*c, "Shade", b, art::Disc(0.17f, 24), Color(0.55f, 1.0f, 0.35f, 1.0f),
         Vec3(-0.03f, 0.04f, -0.002f));
    Mesh(*c, "Shine", b, art::Disc(0.055f, 12), Color(1, 1, 1, 0.85f), Vec3(-0.09f, 0.1f, -0.003f));
    // Drips flung around it.
    for (int i = 0; i < 4; ++i) {
      // About a quarter turn apart, starting a little off the axis. The drips hang on the root and
      // not on the body, so the blob's wobble does not move them.
      const float a = 0.4f + static_cast<float>(i) * 1.57f;
      Mesh(*c, "Drip" + std::to_string(i), &root.transform(), art::Disc(0.04f, 10), goo,
           Vec3(std::cos(a) * 0.36f, std::sin(a) * 0.36f, -0.001f));
    }
    c->Animate = [](EffectClock& e, float t) {
      const float pop = Pop(t, 0.25f);
      // Width and height change in opposite directions, as with something soft: at the peak the
      // blob is 1.12 wide and 0.88 high. The wobble does not die down while the effect lives.
      const float w = 0.12f * std::sin(t * 14.0f);
      e.Scale(0, Vec3(pop * (1 + w), pop * (1 - w), 1));
      for (size_t i = 9; i < 13; ++i) {
        // The drips swell from 0.5 to 1.3 of their size in the first 0.3 s.
        const float s = 0.5f + 0.8f * EaseOut(t / 0.3f);
        e.Scale(i, Vec3(s));
      }
    };
  });
}

engine::Prefab DaubBomb1Prefab() {
  return engine::Prefab::FromCode("daub_bomb", [](GameObject& root) {
    EffectClock* c = Clock(root);
    GameObject* body = GameObject::Create("Bomb", &root.transform());
    AddPart(*c, body);
    engine::Transform* b = &body->transform();
    Mesh(*c, "Shell", b, art::Disc(0.24f, 32), Color(0.12f, 0.12f, 0.16f, 1.0f));
    Mesh(*c, "Sheen", b, art::Disc(0.16f, 24), Color(0.3f, 0.3f, 0.38f, 1.0f),
         Vec3(-0.04f, 0.05f, -0.001f));
    Mesh(*c, "Shine", b, art::Disc(0.05f, 12), Color(1, 1, 1, 0.7f), Vec3(-0.1f, 0.1f, -0.002f));
    Mesh(*c, "Cap", b, art::RoundedRect(Vec2(0.12f, 0.08f), 0.02f),
         Color(0.55f, 0.55f, 0.62f, 1.0f), Vec3(0.14f, 0.2f, -0.001f));
    Mesh(*c, "Fuse", b, art::RoundedRect(Vec2(0.03f, 0.14f), 0.015f),
         Color(0.8f, 0.65f, 0.35f, 1.0f), Vec3(0.19f, 0.29f, -0.001f));
    const size_t spark =
        Mesh(*c, "Spark", b, art::Star(0.11f, 0.04f, 8, Color(1, 1, 0.8f, 1), Color(1, 0.5f, 0, 1)),
             Color::White(), Vec3(0.21f, 0.37f, -0.003f));
    c->Animate = [spark](EffectClock& e, float t) {
      // The bomb falls from 1.2 above its square to the square in a quarter of a second, slowing
      // as it arrives.
      const float drop = 1 - EaseOut(t / 0.25f);
      e.Place(0, Vec3(0, drop * 1.2f, 0));
      // It swells faster as the fuse burns down.
      const float tense = 1 + 0.05f * std::sin(t * (10 + 25 * t)) * std::min(t, 1.0f);
      e.Scale(0, Vec3(tense));
      // Two turns a second. The spark is a child of the body, so it also falls and throbs with the
      // bomb.
      e.Turn(spark, t * 720.0f);
      e.Scale(spark, Vec3(0.8f + 0.4f * std::abs(std::sin(t * 23.0f))));
    };
  });
}

engine::Prefab DaubBomb2Prefab() {
  return engine::Prefab::FromCode("daub_bomblet", [](GameObject& root) {
    EffectClock* c = Clock(root);
    GameObject* body = GameObject::Create("Bomblet", &root.transform());
    AddPart(*c, body);
    engine::Transform* b = &body->transform();
    // Three crossed discs: round from whatever side the flight turns it to.
    const Color shell{0.14f, 0.14f, 0.18f, 1.0f};
    Mesh(*c, "A", b, art::Disc(0.11f, 20), shell);
    const size_t yz = Mesh(*c, "B", b, art::Disc(0.11f, 20), shell);
    const size_t xz = Mesh(*c, "C", b, art::Disc(0.11f, 20), shell);
    // One disc keeps facing the viewer; the other two are turned a quarter about y and about x.
    // This is safe only as long as the pose does not call Turn on them.
    c->Part(yz)->transform().SetLocalEulerAngles(Vec3(0, 90, 0));
    c->Part(xz)->transform().SetLocalEulerAngles(Vec3(90, 0, 0));
    // Sits 0.12 in front of the centre, just beyond the discs' radius of 0.11, so the turned discs
    // do not cut through it.
    const size_t glow =
        Mesh(*c, "Glow", b, art::Star(0.09f, 0.035f, 6, Color(1, 1, 0.7f, 1), Color(1, 0.3f, 0, 1)),
             Color::White(), Vec3(0, 0, -0.12f));
    c->Animate = [glow](EffectClock& e, float t) {
      e.Scale(glow, Vec3(0.7f + 0.5f * std::abs(std::sin(t * 30.0f))));
      e.Turn(glow, t * 900.0f);
    };
  });
}

engine::Prefab DaubBombExplosionPrefab() {
  return engine::Prefab::FromCode("daub_explosion", [](GameObject& root) {
    EffectClock* c = Clock(root);
    // The layers go from back to front: smoke at z 0, fire at -0.01 and flash at -0.02.
    const size_t smoke = Mesh(*c, "Smoke", &root.transform(), art::Ring(0.5f, 0.8f, 32),
                              Color(0.35f, 0.3f, 0.3f, 0.8f), Vec3(0, 0, 0));
    const size_t outer =
        Mesh(*c, "Fire", &root.transform(),
             art::Star(0.85f, 0.45f, 12, Color(1, 0.85f, 0.2f, 1), Color(1, 0.25f, 0, 1)),
             Color::White(), Vec3(0, 0, -0.01f));
    const size_t inner = Mesh(*c, "Flash", &root.transform(),
                              art::Star(0.5f, 0.28f, 9, Color(1, 1, 1, 1), Color(1, 0.9f, 0.3f, 1)),
                              Color::White(), Vec3(0, 0, -0.02f));
    c->Animate = [=](EffectClock& e, float t) {
      // Fire and flash reach full size after 0.3 s while the smoke spreads until 0.5 s. They also
      // vanish from the inside out: the flash is gone at 0.35 s, the fire and the smoke at 0.5 s.
      // After that nothing is visible, though the object still exists.
      const float grow = EaseOut(t / 0.3f);
      e.Scale(outer, Vec3(0.3f + 1.2f * grow));
      e.Scale(inner, Vec3(0.2f + 1.0f * grow));
      e.Scale(smoke, Vec3(0.4f + 1.4f * EaseOut(t / 0.5f)));
      e.Turn(outer, t * 90.0f);
      e.Turn(inner, -t * 140.0f);
      e.Fade(outer, 1 - Ramp(t, 0.2f, 0.5f));
      e.Fade(inner, 1 - Ramp(t, 0.1f, 0.35f));
      e.Fade(smoke, 0.8f * (1 - Ramp(t, 0.15f, 0.5f)));
    };
  });
}

engine::Prefab FireConnectAnimPrefab() {
  return engine::Prefab::FromCode("fire_connect", [](GameObject& root) {
    EffectClock* c = Clock(root);
    // The flight turns it so that -y points at the target: the tail trails along +y.
    const size_t ball = Mesh(*c, "Fireball", &root.transform(),
                             art::Star(0.2f, 0.11f, 9, Color(1, 1, 0.6f, 1), Color(1, 0.3f, 0, 1)),
                             Color::White(), Vec3(0, 0, -0.02f));
    for (int i = 0; i < 5; ++i) {
      const float f = static_cast<float>(i + 1);
      // The discs shrink and redden with distance: the first has a radius of 0.118 at y 0.1, the
      // last 0.03 at y 0.5. Each lies slightly further back than the one before it.
      Mesh(*c, "Tail" + std::to_string(i), &root.transform(), art::Disc(0.14f - 0.022f * f, 16),
           art::Mix(Color(1, 0.7f, 0.1f, 1), Color(0.9f, 0.1f, 0, 1), f / 5.0f),
           Vec3(0, 0.1f * f, -0.01f + 0.001f * f));
    }
    c->Animate = [ball](EffectClock& e, float t) {
      e.Turn(ball, t * 600.0f);
      e.Scale(ball, Vec3(0.9f + 0.25f * std::abs(std::sin(t * 25.0f))));
      for (size_t i = 1; i < 6; ++i) {
        // Adding the disc's number shifts its rhythm, so the flicker runs along the tail instead
        // of beating in step.
        const float flick = 0.85f + 0.3f * std::abs(std::sin(t * 18.0f + static_cast<float>(i)));
        e.Scale(i, Vec3(flick));
        e.Fade(i, 1.0f - 0.15f * static_cast<float>(i));
      }
    };
  });
}

engine::Prefab IceCardAnimPrefab() {
  return engine::Prefab::FromCode("ice_card", [](GameObject& root) {
    EffectClock* c = Clock(root);
    // In front of the numbers (the card draws them 21 units before its face).
    GameObject* sheet = GameObject::Create("Frost", &root.transform());
    // The frost pieces are children of this sheet, which is part 0, so scaling it spreads the
    // whole frost at once.
    sheet->transform().SetLocalPosition(Vec3(0, 0.08f, -0.4f));
    AddPart(*c, sheet);
    engine::Transform* s = &sheet->transform();
    const size_t plate = Mesh(*c, "Plate", s, art::RoundedRect(Vec2(3.02f, 3.0f), 0.14f),
                              Color(0.72f, 0.9f, 1.0f, 0.6f));
    const size_t rim = Mesh(*c, "Rim", s, art::RoundedFrame(Vec2(3.06f, 3.04f), 0.15f, 0.12f),
                            Color(0.92f, 0.98f, 1.0f, 0.9f), Vec3(0, 0, -0.005f));
    std::vector<size_t> streaks;
    for (int i = 0; i < 3; ++i) {
      const size_t k =
          Mesh(*c, "Streak" + std::to_string(i), s,
               art::RoundedRect(Vec2(0.09f + 0.05f * static_cast<float>(i), 2.2f), 0.04f),
               Color(1, 1, 1, 0.35f), Vec3(-0.8f + 0.45f * static_cast<float>(i), 0.2f, -0.006f));
      // The slant can be set here once, because the pose fades the streaks but does not turn them.
      c->Part(k)->transform().SetLocalEulerAngles(Vec3(0, 0, -35));
      streaks.push_back(k);
    }
    std::vector<size_t> flakes;
    const std::array<Vec3, 6> at{Vec3(-1.15f, 1.1f, -0.01f), Vec3(1.1f, 1.15f, -0.01f),
                                 Vec3(-1.2f, -1.1f, -0.01f), Vec3(1.15f, -1.1f, -0.01f),
                                 Vec3(0.2f, 1.25f, -0.01f),  Vec3(-0.1f, -1.25f, -0.01f)};
    for (size_t i = 0; i < at.size(); ++i) {
      // The first four flakes sit in the corners and are large; the last two sit near the top and
      // bottom edges and are small.
      const float r = i < 4 ? 0.36f : 0.22f;
      flakes.push_back(
          Mesh(*c, "Flake" + std::to_string(i), s,
               art::Star(r, r * 0.22f, 6, Color(1, 1, 1, 1), Color(0.55f, 0.85f, 1, 1)),
               Color::White(), at[i]));
    }
    c->Animate = [=](EffectClock& e, float t) {
      // Frost creeps over the card, glitters while it holds, and melts at the end.
      const float creep = EaseOut(t / 0.5f);
      // Starts at 30% of the card and covers all of it after half a second. The depth scale stays
      // at 1 so that the order of the layers is kept.
      e.Scale(0, Vec3(0.3f + 0.7f * creep, 0.3f + 0.7f * creep, 1));
      // Stays at 1 until 11.3 s and reaches 0 at 12.1 s. Every opacity below is multiplied by it
      // so that the pieces melt together; if the time a card stays frozen changes, these two
      // numbers must follow.
      const float melt = 1 - Ramp(t, 11.3f, 12.1f);
      e.Fade(plate, (0.25f + 0.5f * creep) * melt);
      e.Fade(rim, creep * melt);
      for (size_t i = 0; i < streaks.size(); ++i) {
        e.Fade(streaks[i], (0.2f + 0.2f * std::sin(t * 2.0f + static_cast<float>(i))) * melt);
      }
      for (size_t i = 0; i < flakes.size(); ++i) {
        e.Turn(flakes[i], t * (i % 2 ? 25.0f : -20.0f));
        e.Scale(flakes[i],
                Vec3(creep * (0.9f + 0.12f * std::sin(t * 3.0f + static_cast<float>(i)))));
        e.Fade(flakes[i], melt);
      }
    };
  });
}

engine::Prefab ShellPrefab() {
  return engine::Prefab::FromCode("shell", [](GameObject& root) {
    EffectClock* c = Clock(root);
    GameObject* body = GameObject::Create("Shell", &root.transform());
    AddPart(*c, body);
    engine::Transform* b = &body->transform();
    const Color pearl{1.0f, 0.85f, 0.78f, 1.0f};
    // A filled fan from 27 to 153 degrees, as the inner radius is 0. Its centre lies 0.16 below
    // the middle, and the ribs use the same shift so that they spread from the same point.
    Mesh(*c, "Fan", b, art::ArcBand(0.0f, 0.42f, 0.15f * kPi, 0.85f * kPi, 20, pearl),
         Color::White(), Vec3(0, -0.16f, 0));
    for (int i = 0; i < 6; ++i) {
      const float a = (0.2f + 0.12f * static_cast<float>(i)) * kPi;
      const size_t rib =
          Mesh(*c, "Rib" + std::to_string(i), b, art::RoundedRect(Vec2(0.03f, 0.36f), 0.015f),
               Color(0.85f, 0.5f, 0.45f, 1.0f),
               Vec3(std::cos(a) * 0.2f, -0.16f + std::sin(a) * 0.2f, -0.002f));
      // A rib is built upright, which is 90 degrees, so that much is taken off its direction. The
      // first rib stands at 36 degrees and is turned by -54.
      c->Part(rib)->transform().SetLocalEulerAngles(Vec3(0, 0, a * 180.0f / kPi - 90.0f));
    }
    Mesh(*c, "Hinge", b, art::RoundedRect(Vec2(0.2f, 0.1f), 0.03f), Color(0.9f, 0.6f, 0.5f, 1.0f),
         Vec3(0, -0.19f, -0.003f));
    c->Animate = [](EffectClock& e, float t) {
      e.Scale(0, Vec3(Pop(t, 0.35f)));
      // The shell rocks up to 10 degrees either way; the swing begins to fade at 0.3 s and is
      // still at 1 s.
      e.Turn(0, 10.0f * std::sin(t * 6.0f) * (1 - Ramp(t, 0.3f, 1.0f)));
    };
  });
}

// ---- World effects --------------------------------------------------------------------------

engine::Prefab CoinbowAnimPrefab() {
  return engine::Prefab::FromCode("coinbow", [](GameObject& root) {
    EffectClock* c = Clock(root);
    GameObject* bow = GameObject::Create("Rainbow", &root.transform());
    bow->transform().SetLocalPosition(Vec3(0, -1.3f, -0.6f));
    AddPart(*c, bow);
    const std::array<Color, 6> bands{Color(0.91f, 0.2f, 0.24f, 1),  Color(0.97f, 0.64f, 0.1f, 1),
                                     Color(1.0f, 0.88f, 0.23f, 1),  Color(0.24f, 0.78f, 0.35f, 1),
                                     Color(0.18f, 0.48f, 0.92f, 1), Color(0.6f, 0.33f, 0.88f, 1)};
    std::vector<size_t> arcs;
    for (size_t i = 0; i < bands.size(); ++i) {
      // The bands are 0.14 thick and touch: the outermost runs from 1.86 to 2.0, the next from
      // 1.72 to 1.86.
      const float r = 2.0f - 0.14f * static_cast<float>(i);
      arcs.push_back(Mesh(*c, "Band" + std::to_string(i), &bow->transform(),
                          art::ArcBand(r - 0.14f, r, 0, kPi, 40, bands[i]), Color::White(),
                          Vec3(0, 0, -0.001f * static_cast<float>(i))));
    }
    // Coins ride the arc from left to right and rain onto the card.
    std::vector<size_t> coins;
    for (int i = 0; i < 10; ++i) {
      // Coins hang on the root, not on the rainbow, so they keep their size while the rainbow
      // grows. The list holds the numbers of the faces; each rim has the number after its face.
      CoinParts(*c, &root.transform(), "Coin" + std::to_string(i), 0.17f, Vec3(0, 0, -0.7f),
                &coins);
    }
    c->Animate = [arcs, coins](EffectClock& e, float t) {
      const float reveal = EaseOut(t / 0.45f);
      e.Scale(0, Vec3(reveal, reveal, 1));
      const float fade = 1 - Ramp(t, 1.6f, 2.0f);
      for (size_t a : arcs) e.Fade(a, 0.9f * fade);
      for (size_t i = 0; i < coins.size(); ++i) {
        // Coins leave 0.09 s apart. The first starts at 0.15 s, reaches the end of the arc at 0.95
        // s, lands at 1.25 s and has faded at 1.45 s; the tenth starts at 0.96 s and is gone at
        // 2.26 s.
        const float start = 0.15f + 0.09f * static_cast<float>(i);
        const float u = Ramp(t, start, start + 0.8f);
        const float angle = kPi * (1 - u);
        // The radius 1.93 is the middle of the outermost band. The rainbow's own offset of -1.3 is
        // added by hand because the coins are not its children.
        Vec3 p(std::cos(angle) * 1.93f, -1.3f + std::sin(angle) * 1.93f, -0.7f);
        // Off the end of the arc the coin drops onto a spot of the card.
        const float fall = Ramp(t, start + 0.8f, start + 1.1f);
        // The landing spots run from -1.2 to 1.23 across the card, in three rows that repeat.
        const float spot = -1.2f + 0.27f * static_cast<float>(i);
        p = glm::mix(p, Vec3(spot, -0.6f - 0.2f * static_cast<float>(i % 3), -0.7f), fall);
        if (u <= 0) p.y = -5.0f;  // not yet out
        e.Place(coins[i], p);
        const float spin = std::abs(std::cos(t * 9.0f + static_cast<float>(i)));
        // Narrowing the coin to 35% and back looks like spinning about its upright axis.
        e.Scale(coins[i], Vec3(0.35f + 0.65f * spin, 1, 1));
        const float a = (u > 0 ? 1.0f : 0.0f) * (1 - Ramp(t, start + 1.1f, start + 1.3f));
        e.Fade(coins[i], a);
        // The rim's number, faded together with its face so that no ring is left in the air.
        e.Fade(coins[i] + 1, a);
      }
    };
  });
}

engine::Prefab BuffaloAnimPrefab() {
  return engine::Prefab::FromCode("buffalo", [](GameObject& root) {
    EffectClock* c = Clock(root);
    auto* animator = root.AddComponent<engine::Animator>();
    // The table turns the herd 180 degrees about y; this child turns it back so the buffalo is
    // drawn as built, facing +x, the way it runs.
    GameObject* view = GameObject::Create("Buffalo", &root.transform());
    view->transform().SetLocalEulerAngles(Vec3(0, 180, 0));
    // The herd's line runs along the foot of the view; the animals stand tall enough to run
    // over the bottom row of cards.
    view->transform().SetLocalPosition(Vec3(0, 1.3f, 0));
    view->transform().SetLocalScale(Vec3(1.7f));
    GameObject* body = GameObject::Create("Body", &view->transform());
    AddPart(*c, body);  // 0: body (bobs and bucks)
    engine::Transform* b = &body->transform();
    const Color fur{0.36f, 0.22f, 0.12f, 1.0f}, dark{0.18f, 0.1f, 0.05f, 1.0f};
    const Color horn{0.95f, 0.92f, 0.8f, 1.0f};
    // Legs first so the body covers their hips: 1..4 (front pair, back pair).
    const std::array<float, 4> legX{0.38f, 0.26f, -0.3f, -0.42f};
    for (size_t i = 0; i < legX.size(); ++i) {
      GameObject* hip = GameObject::Create("Leg" + std::to_string(i), b);
      // The object sits at the hip and the shin hangs below it, so turning the part swings the leg
      // from its top end. Every second leg is darker and lies further back, as the far leg of its
      // pair.
      hip->transform().SetLocalPosition(Vec3(legX[i], -0.18f, i % 2 ? 0.01f : -0.01f));
      AddPart(*c, hip);
      art::MeshChild("Shin", &hip->transform(), art::RoundedRect(Vec2(0.12f, 0.42f), 0.05f),
                     art::Transparent(i % 2 ? dark : fur), Vec3(0, -0.18f, 0));
      art::MeshChild("Hoof", &hip->transform(), art::RoundedRect(Vec2(0.14f, 0.07f), 0.02f),
                     art::Transparent(Color(0.1f, 0.08f, 0.06f, 1)), Vec3(0, -0.39f, -0.001f));
    }
    // The fixed body shapes are made without registering them as parts. They move with the body,
    // and they leave the part numbers used in the pose undisturbed.
    art::MeshChild("Torso", b, art::RoundedRect(Vec2(1.1f, 0.55f), 0.25f), art::Transparent(fur),
                   Vec3(0, 0, -0.02f));
    art::MeshChild("Hump", b, art::Disc(0.36f, 28), art::Transparent(dark),
                   Vec3(0.22f, 0.14f, -0.025f));
    art::MeshChild("Tail", b, art::RoundedRect(Vec2(0.25f, 0.06f), 0.03f), art::Transparent(dark),
                   Vec3(-0.62f, 0.1f, -0.015f));
    GameObject* head = GameObject::Create("Head", b);
    head->transform().SetLocalPosition(Vec3(0.58f, 0.02f, -0.04f));
    AddPart(*c, head);  // 5: head (nods)
    engine::Transform* h = &head->transform();
    art::MeshChild("Skull", h, art::Disc(0.22f, 24), art::Transparent(dark));
    art::MeshChild("Snout", h, art::RoundedRect(Vec2(0.2f, 0.22f), 0.08f),
                   art::Transparent(Color(0.45f, 0.3f, 0.2f, 1)), Vec3(0.14f, -0.1f, -0.005f));
    art::MeshChild("Horn", h, art::Star(0.16f, 0.05f, 3, horn, horn),
                   art::Transparent(Color::White()), Vec3(0.02f, 0.2f, -0.006f));
    art::MeshChild("Eye", h, art::Disc(0.035f, 10), art::Transparent(Color::White()),
                   Vec3(0.08f, 0.05f, -0.007f));
    // Dust kicked up behind: 6, 7, 8.
    for (int i = 0; i < 3; ++i) {
      // The dust belongs to the view and not to the body, so it stays on the ground when the body
      // bobs or rears.
      Mesh(*c, "Dust" + std::to_string(i), &view->transform(), art::Disc(0.18f, 16),
           Color(0.75f, 0.65f, 0.5f, 0.6f),
           Vec3(-0.8f - 0.25f * static_cast<float>(i), -0.4f, 0.05f));
    }
    // Kick: the hind legs fly back; Buck: the front rears up. The clock reads these.
    animator->OnTrigger("Kick", [c](engine::Animator& a) { a.SetFloat("kickAt", c->time()); });
    animator->OnTrigger("Buck", [c](engine::Animator& a) { a.SetFloat("buckAt", c->time()); });
    engine::Handle<engine::Animator> anim = animator;
    c->Animate = [anim](EffectClock& e, float t) {
      const engine::Animator* a = anim.Get();
      // Zero means the move was not triggered. The 9 seconds used then, or when the animator is
      // gone, lie well past the end of either move, so the plain gallop runs.
      const float kick = a && a->GetFloat("kickAt") > 0 ? t - a->GetFloat("kickAt") : 9.0f;
      const float buck = a && a->GetFloat("buckAt") > 0 ? t - a->GetFloat("buckAt") : 9.0f;
      const float gallop = t * 16.0f;
      // Half a sine wave over 0.5 s, so the body rises, peaks at 0.25 s and comes down again. At
      // the peak it is lifted by 0.35 and tilted by 28 degrees; legs and head follow as its
      // children.
      const float rear = buck < 0.5f ? std::sin(buck / 0.5f * kPi) : 0.0f;
      e.Place(0, Vec3(0, 0.05f * std::abs(std::sin(gallop)) + 0.35f * rear, 0));
      e.Turn(0, 28.0f * rear);
      for (size_t i = 1; i <= 4; ++i) {
        // The legs of a pair swing half a cycle apart, and the hind pair runs 0.6 ahead in phase.
        // During a kick the next line replaces the swing of parts 3 and 4, which then move
        // together.
        float swing = 30.0f * std::sin(gallop + (i % 2 ? kPi : 0.0f) + (i > 2 ? 0.6f : 0.0f));
        if (i > 2 && kick < 0.45f) swing = -75.0f * std::sin(kick / 0.45f * kPi);
        e.Turn(i, swing);
      }
      e.Turn(5, 8.0f * std::sin(gallop * 0.5f) - 15.0f * rear);
      for (size_t i = 6; i <= 8; ++i) {
        // Runs from 0 to 1 every 0.4 s, with the puffs about a third of a cycle apart. Each grows
        // from 0.5 to 1.5 while it fades out, so the jump back to the start happens when it is
        // invisible.
        const float phase = std::fmod(t * 2.5f + static_cast<float>(i) * 0.33f, 1.0f);
        e.Scale(i, Vec3(0.5f + phase));
        e.Fade(i, 0.6f * (1 - phase));
      }
    };
  });
}

engine::Prefab InstantBingoAnimPrefab(bool blackout) {
  return engine::Prefab::FromCode(
      blackout ? "instant_blackout_anim" : "instant_bingo_anim", [blackout](GameObject& root) {
        EffectClock* c = Clock(root);
        // The blackout version differs only in its colours, its prefab name and a star with six
        // points instead of five; the motion is shared.
        const Color core = blackout ? Color(0.92f, 0.85f, 1, 1) : Color(1, 1, 0.75f, 1);
        const Color tip = blackout ? Color(0.5f, 0.15f, 0.9f, 1) : palette::kGold;
        const size_t ring = Mesh(*c, "Shock", &root.transform(), art::Ring(0.3f, 0.38f, 40), tip,
                                 Vec3(0, 0, -0.3f));
        const size_t glow =
            Mesh(*c, "Glow", &root.transform(), art::Star(1.0f, 0.6f, 16, core, tip),
                 Color(1, 1, 1, 0.6f), Vec3(0, 0, -0.31f));
        const size_t star =
            Mesh(*c, "Star", &root.transform(), art::Star(0.5f, 0.22f, blackout ? 6 : 5, core, tip),
                 Color::White(), Vec3(0, 0, -0.32f));
        std::vector<size_t> sparks;
        for (int i = 0; i < 8; ++i) {
          sparks.push_back(Mesh(*c, "Spark" + std::to_string(i), &root.transform(),
                                art::Star(0.1f, 0.035f, 4, Color::White(), tip), Color::White(),
                                Vec3(0, 0, -0.33f)));
        }
        c->Animate = [=](EffectClock& e, float t) {
          // The star drops from above the card, spinning, and lands on its square.
          const float fall = Ramp(t, 0.0f, 0.8f);
          // Squaring makes the star gather speed: after 0.4 s, half the fall, it has covered a
          // quarter of the way and is still 2.625 above its square. It lands at 0.8 s, upright and
          // at 0.6 of its size.
          const float eased = fall * fall;
          e.Place(star, Vec3(0, 3.5f * (1 - eased), -0.32f));
          e.Scale(star, Vec3(2.6f - 2.0f * eased));
          e.Turn(star, 540.0f * (1 - eased));
          // The glow is not a child of the star, so it repeats the same path.
          e.Place(glow, Vec3(0, 3.5f * (1 - eased), -0.31f));
          e.Scale(glow, Vec3((2.0f - 1.4f * eased) * (1 + 0.1f * std::sin(t * 20.0f))));
          e.Fade(glow, 0.6f * (1 - Ramp(t, 0.9f, 1.3f)));
          const float land = Ramp(t, 0.8f, 1.3f);
          e.Scale(ring, Vec3(0.5f + 4.0f * EaseOut(land)));
          // Before the landing the value is 0 and 1 - land would be fully opaque, so the ring is
          // held invisible until it starts to spread. The sparks below do the same.
          e.Fade(ring, land > 0 ? 1 - land : 0.0f);
          for (size_t i = 0; i < sparks.size(); ++i) {
            const float a = static_cast<float>(i) * kPi / 4;
            const float d = 1.6f * EaseOut(land);
            e.Place(sparks[i], Vec3(std::cos(a) * d, std::sin(a) * d, -0.33f));
            e.Turn(sparks[i], t * 300.0f);
            e.Fade(sparks[i], land > 0 ? 1 - land : 0.0f);
          }
        };
      });
}

// ---- HUD effects ----------------------------------------------------------------------------

namespace {

engine::Prefab Banner(const std::string& name, const std::string& line, Color colour) {
  // The text and colour are captured by value because the prefab is built after this function has
  // returned.
  return engine::Prefab::FromCode(name, [line, colour](GameObject& root) {
    auto* rt = root.AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(Vec2(1400, 400));
    EffectClock* c = Clock(root);
    GameObject* group = MakeRect("Group", &root.transform(), {0, 0}, {1400, 400});
    AddPart(*c, group);
    engine::Image* badge = MakePanel("Badge", &group->transform(), {0, 120}, {240, 150}, colour);
    AddPart(*c, &badge->gameObject());
    AddPart(*c, &MakeText("X2", &badge->transform(), "x2", {0, 0}, {240, 150}, 120, palette::kCream,
                          engine::TextAnchor::MiddleCenter, true)
                     ->gameObject());
    AddPart(*c, &MakeText("Shadow", &group->transform(), line, {8, -68}, {1400, 200}, 150,
                          palette::kShadow, engine::TextAnchor::MiddleCenter, true)
                     ->gameObject());
    AddPart(*c, &MakeText("Text", &group->transform(), line, {0, -60}, {1400, 200}, 150, colour,
                          engine::TextAnchor::MiddleCenter, true)
                     ->gameObject());
    c->Animate = [](EffectClock& e, float t) {
      const float s = Pop(t, 0.35f);
      e.Scale(0, Vec3(s, s, 1));
      // The x2 text is a child of the badge and rocks with it.
      e.Turn(1, 8.0f * std::sin(t * 12.0f));
      const float fade = 1 - Ramp(t, 0.8f, 1.1f);
      for (size_t i = 1; i < 5; ++i) e.Fade(i, fade);
    };
  });
}

// A breaking wave, painted once: deep water rising into a curling white crest on the right.
std::shared_ptr<engine::Texture> WaveTexture() {
  return art::Paint(
      512, 256,
      [](float u, float v) {
        // The surface rises slowly to a crest near the front, then falls away steeply.
        const float rise = 0.25f + 0.6f * std::pow(std::min(u / 0.82f, 1.0f), 2.5f);
        const float fall = u > 0.82f ? (u - 0.82f) / 0.18f : 0.0f;
        const float surface = rise * (1.0f - fall * fall) + 0.025f * std::sin(u * 47.0f);
        // Spray above the crest.
        const float sx = (u - 0.8f) * 9.0f, sy = (v - 0.93f) * 9.0f;
        // The product of two waves passes the threshold only in small scattered spots, and the
        // circle around the crest, about 0.11 in radius, keeps these drops close to it.
        const float spray = std::sin(u * 90.0f) * std::sin(v * 70.0f);
        if (v > surface) {
          if (sx * sx + sy * sy < 1.0f && spray > 0.55f) return Color(1, 1, 1, 0.9f);
          return Color(0, 0, 0, 0);
        }
        if (v > surface - 0.05f) return Color(0.95f, 1.0f, 1.0f, 1.0f);  // foam
        // 0 at the bottom and towards 1 at the surface, so the water brightens upwards whatever
        // the height of the wave at this column.
        const float depth = v / std::max(surface, 0.01f);
        Color water =
            art::Mix(Color(0.02f, 0.2f, 0.5f, 0.92f), Color(0.25f, 0.72f, 1.0f, 0.92f), depth);
        // Streaks of lighter water along the face of the wave.
        if (std::sin(u * 30.0f + v * 18.0f) > 0.93f) water = art::Mix(water, Color::White(), 0.4f);
        return water;
      },
      "tsunami_wave");
}

}  // namespace

engine::Prefab DoubleXPAnimPrefab() {
  return Banner("double_xp", "DOUBLE XP!", Color(0.3f, 0.85f, 1.0f, 1.0f));
}

engine::Prefab DoubleCoinsAnimPrefab() {
  return Banner("double_coins", "DOUBLE COINS!", palette::kGold);
}

// Built straight into the canvas and not as a prefab: the one object stays hidden in the
// GameController, and each time it is switched on its clock restarts and the wave runs again.
GameObject* BuildTsunamiAnim(GameController& gc, GameObject& uiCanvas) {
  GameObject* root =
      MakeRect("TsunamiAnim", &uiCanvas.transform(), {0, 0}, {0, 0}, Anchor::Stretch());
  EffectClock* c = Clock(*root);
  GameObject* wave = MakeRect("Wave", &root->transform(), {0, -120}, {2600, 1150});
  auto* image = wave->AddComponent<engine::RawImage>();
  image->SetTexture(WaveTexture());
  // The picture is wide enough to cover the screen, so it must let taps through to what lies
  // below.
  image->SetRaycastTarget(false);
  AddPart(*c, wave);
  AddPart(*c, &MakeText("SurfsUp", &root->transform(), "TSUNAMI!", {0, 330}, {1400, 220}, 170,
                        Color(0.85f, 0.97f, 1.0f, 1.0f), engine::TextAnchor::MiddleCenter, true)
                   ->gameObject());
  c->Animate = [](EffectClock& e, float t) {
    // Sweeps from off the left edge to off the right one in the 2.1 s the round shows it.
    const float u = Clamp01(t / 2.1f);
    // The wave is 2600 wide and its centre travels from -2600 to 2600, so at either end it is
    // clear of a canvas up to 2600 wide. Halfway, at 1.05 s, it is centred. The caption has faded
    // by 2.0 s, before the sweep ends.
    e.Place(0, Vec3(-2600.0f + 5200.0f * u, -120.0f + 40.0f * std::sin(t * 5.0f), 0));
    e.Scale(1, Vec3(Pop(t, 0.4f)));
    e.Fade(1, 1 - Ramp(t, 1.5f, 2.0f));
  };
  root->SetActive(false);
  gc.TsunamiAnim = root;
  return root;
}

// The pools take their prefab from the fields, so those are filled first. Call this before
// anything draws effects from the GameController.
void FillPowerupTemplates(GameController& gc) {
  gc.BlobDaubAnimPrefab = BlobDaubAnimPrefab();
  gc.DaubBomb1Prefab = DaubBomb1Prefab();
  gc.DaubBomb2Prefab = DaubBomb2Prefab();
  gc.DaubBombExplosionPrefab = DaubBombExplosionPrefab();
  gc.FireConnectAnimPrefab = FireConnectAnimPrefab();
  gc.IceCardAnimPrefab = IceCardAnimPrefab();
  gc.ShellPrefab = ShellPrefab();
  gc.CoinbowAnimPrefab = CoinbowAnimPrefab();
  gc.BuffaloAnimPrefab = BuffaloAnimPrefab();
  gc.InstantBingoAnimPrefab = InstantBingoAnimPrefab(false);
  gc.InstantBlackoutBingoAnimPrefab = InstantBingoAnimPrefab(true);
  gc.DoubleXPAnimPrefab = DoubleXPAnimPrefab();
  gc.DoubleCoinsAnimPrefab = DoubleCoinsAnimPrefab();
  gc.ShellsPool.SetPrefab(gc.ShellPrefab);
  gc.IceCardAnimsPool.SetPrefab(gc.IceCardAnimPrefab);
  gc.CoinbowAnimsPool.SetPrefab(gc.CoinbowAnimPrefab);
  // An effect's first build makes its shapes, shared for the run (the first buffalo ~480
  // allocations, the daub bombs ~240 each): a drawn run makes them while its first "Game"
  // scene loads, with copies that go again at once, not in the frame the powerup is used.
  static bool shapesMade = false;
  // The flag is set only by a run that draws, so a call without drawing does not use up the one
  // chance to make the shapes.
  if (!shapesMade && engine::Engine::Current().drawing()) {
    shapesMade = true;
    for (const engine::Prefab* effect :
         {&gc.BlobDaubAnimPrefab, &gc.DaubBomb1Prefab, &gc.DaubBomb2Prefab,
          &gc.DaubBombExplosionPrefab, &gc.FireConnectAnimPrefab, &gc.BuffaloAnimPrefab,
          &gc.InstantBingoAnimPrefab, &gc.InstantBlackoutBingoAnimPrefab}) {
      GameObject::Destroy(effect->Instantiate());
    }
  }
}

void PreparePowerupEffect(GameObject& effect) {
  // Searches the whole effect because a clock may sit on a child. The clocks are prepared without
  // being started, so neither their time nor their pose changes.
  std::vector<EffectClock*> clocks;
  effect.GetComponentsInChildren(clocks, true);
  for (EffectClock* c : clocks) c->Prepare();
}

}  // namespace tb::content

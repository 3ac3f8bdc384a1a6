// The rising "+N XP" and "+N COINS" texts of a real round drawn offscreen: a powerup daubs five
// squares on each of ten cards, and over the risers' whole life no riser's text box covers a
// number square of any card, no two risers' boxes meet, every riser is inside the screen, and what
// the risers draw lies in their boxes, light strokes on a dark rim, on a pale stage and a lavender
// one. With TB_RENDER_SHOTS set the pictures are also written there as PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "content/PowerupSchedule.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/RoundIntroState.h"
#include "util/QuadBatch.h"

using namespace tb;
using engine::Rect;
using engine::Vec2;
using engine::Vec3;

namespace {

struct RiserShape {
  int width, height;
  eRoom room;
};

std::string RiserShapeName(const ::testing::TestParamInfo<RiserShape>& p) {
  return std::to_string(p.param.width) + "x" + std::to_string(p.param.height) + "_" +
         std::string(ToString(p.param.room));
}

struct ShownRiser {
  engine::Text* label = nullptr;
  Rect box;  // screen pixels, bottom-left origin
};

Rect RiserScreenRect(const engine::Camera& cam, const engine::Transform& t, Vec2 lo, Vec2 hi) {
  Vec2 a(1e9f), b(-1e9f);
  for (const Vec2& corner : {lo, Vec2(hi.x, lo.y), Vec2(lo.x, hi.y), hi}) {
    const Vec3 s = cam.WorldToScreenPoint(t.TransformPoint(Vec3(corner, 0.0f)));
    a = glm::min(a, Vec2(s.x, s.y));
    b = glm::max(b, Vec2(s.x, s.y));
  }
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

// More than a rounding's worth of common area.
bool RisersMeet(const Rect& a, const Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0.5f && h > 0.5f;
}

bool RiserContains(const Rect& r, float x, float y, float slack) {
  return x >= r.x - slack && y >= r.y - slack && x <= r.x + r.width + slack &&
         y <= r.y + r.height + slack;
}

std::string RiserDescribe(const Rect& r) {
  return "(" + std::to_string(static_cast<int>(r.x)) + ", " +
         std::to_string(static_cast<int>(r.y)) + ", " + std::to_string(static_cast<int>(r.width)) +
         " x " + std::to_string(static_cast<int>(r.height)) + ")";
}

int RiserLuma(uint32_t rgba) {
  return (299 * static_cast<int>(rgba >> 24) + 587 * static_cast<int>((rgba >> 16) & 0xFF) +
          114 * static_cast<int>((rgba >> 8) & 0xFF)) /
         1000;
}

class RisersOffscreen : public ::testing::TestWithParam<RiserShape> {
 protected:
  static constexpr int kCards = 10;

  void SetUp() override {
    const RiserShape s = GetParam();
    ASSERT_TRUE(
        tbtest::OpenOffscreen(engine, window, {.width = s.width, .height = s.height, .seed = 23}));
    Rarevu::Instance().CurrentRoom = s.room;
    RoundIntroState::CardCount = kCards;
    // As --powerup Daub5 --powerup-at 0.5 does.
    content::SetScheduledPowerup(ePowerup::Daub5, 0.5f, true);
    engine::SceneManager::LoadScene("Game");
    engine.Step(0);
    engine::GameObject* scheduleObject = engine::GameObject::Find("PowerupSchedule");
    ASSERT_NE(scheduleObject, nullptr);
    schedule = scheduleObject->GetComponent<content::PowerupSchedule>();
    ASSERT_NE(schedule, nullptr);
    // Through the intro undrawn, to the frame the powerup is used.
    for (int i = 0; i < 60 * 40 && !schedule->Done(); ++i) engine.Step(1.0f / 60.0f, false);
    ASSERT_TRUE(schedule->Done()) << "the powerup was never used";
    cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    view = cam->gameObject().GetComponent<GameCardsView>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCardCount(), kCards);
  }

  void TearDown() override { content::SetScheduledPowerup(ePowerup::None, 0.0f, false); }

  // Every riser shown on a card now, with its text box on screen.
  std::vector<ShownRiser> ShownRisers() {
    std::vector<ShownRiser> shown;
    for (int i = 0; i < view->GetCardCount(); ++i) {
      for (engine::Transform* child : view->GetCard(i)->transform().children()) {
        engine::GameObject& o = child->gameObject();
        if ((o.name() != "xp" && o.name() != "riser") || !o.activeInHierarchy()) continue;
        auto* label = o.GetComponentInChildren<engine::Text>(true);
        if (!label || !label->isActiveAndEnabled() || label->text.empty()) continue;
        const Vec2 lo = -label->worldPivot * label->worldSize;
        shown.push_back(
            {label, RiserScreenRect(*cam, label->transform(), lo, lo + label->worldSize)});
      }
    }
    return shown;
  }

  // The screen box of every card's number squares, at the numbers' depth.
  std::vector<Rect> NumberGrids() {
    std::vector<Rect> grids;
    for (int i = 0; i < view->GetCardCount(); ++i) {
      GameCard* card = view->GetCard(i);
      const engine::Bounds b = card->GetCollider()->bounds();
      const float z =
          card->NumbersBatch ? card->NumbersBatch->transform().position().z : b.center.z;
      Vec2 lo(1e9f), hi(-1e9f);
      for (const Vec3& corner : {Vec3(b.min().x, b.min().y, z), Vec3(b.max().x, b.min().y, z),
                                 Vec3(b.min().x, b.max().y, z), Vec3(b.max().x, b.max().y, z)}) {
        const Vec3 s = cam->WorldToScreenPoint(corner);
        lo = glm::min(lo, Vec2(s.x, s.y));
        hi = glm::max(hi, Vec2(s.x, s.y));
      }
      grids.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
    }
    return grids;
  }

  engine::gl::Picture Capture(const std::string& name) {
    engine::gl::Picture picture;
    EXPECT_TRUE(window->CaptureFrame(engine, picture));
    if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
      const RiserShape s = GetParam();
      window->SaveScreenshot(std::string(dir) + "/risers_" + std::to_string(s.width) + "x" +
                             std::to_string(s.height) + "_" + std::string(ToString(s.room)) + "_" +
                             name + ".png");
    }
    return picture;
  }

  // What the shown risers draw lies in their boxes, and each draws light strokes with a dark rim.
  void CheckDrawing(const std::vector<ShownRiser>& risers, const std::string& name) {
    const RiserShape s = GetParam();
    const engine::gl::Picture with = Capture(name);
    for (const ShownRiser& r : risers) r.label->SetEnabled(false);
    const engine::gl::Picture without = Capture(name + "_without");
    for (const ShownRiser& r : risers) r.label->SetEnabled(true);
    std::vector<int> changed(risers.size(), 0), dark(risers.size(), 0), light(risers.size(), 0);
    int stray = 0;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        const uint32_t p = with.At(x, y);
        if (p == without.At(x, y)) continue;
        const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
        bool inside = false;
        for (size_t k = 0; k < risers.size(); ++k) {
          // The rim's soft edge may reach a pixel or two past the box.
          if (!RiserContains(risers[k].box, fx, fy, 2.5f)) continue;
          inside = true;
          ++changed[k];
          const int luma = RiserLuma(p);
          dark[k] += luma < 60 ? 1 : 0;
          light[k] += luma > 150 ? 1 : 0;
        }
        stray += inside ? 0 : 1;
      }
    }
    EXPECT_EQ(stray, 0) << "pixels the risers change outside their boxes";
    for (size_t k = 0; k < risers.size(); ++k) {
      SCOPED_TRACE("riser \"" + risers[k].label->text + "\" at " + RiserDescribe(risers[k].box));
      ASSERT_GT(changed[k], 20) << "the riser draws nothing";
      EXPECT_GE(dark[k] * 5, changed[k]) << dark[k] << " dark of " << changed[k];
      EXPECT_GE(light[k] * 8, changed[k]) << light[k] << " light of " << changed[k];
    }
  }

  engine::Engine engine;
  engine::SdlPlatform* window = nullptr;
  engine::Camera* cam = nullptr;
  GameCardsView* view = nullptr;
  content::PowerupSchedule* schedule = nullptr;
};

TEST_P(RisersOffscreen, RisersKeepOffTheNumbersApartAndOnScreen) {
  const RiserShape s = GetParam();
  const Rect screen{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
  size_t most = 0;
  bool coins = false, xp = false;
  // Over the risers' two seconds and a little more, every sixth frame; two frames drawn.
  for (int frame = 1; frame <= 150; ++frame) {
    engine.Step(1.0f / 60.0f, false);
    if (frame % 6 != 0) continue;
    const std::vector<ShownRiser> risers = ShownRisers();
    const std::vector<Rect> grids = NumberGrids();
    most = std::max(most, risers.size());
    for (size_t k = 0; k < risers.size(); ++k) {
      const ShownRiser& r = risers[k];
      SCOPED_TRACE("frame " + std::to_string(frame) + " riser \"" + r.label->text + "\" at " +
                   RiserDescribe(r.box));
      coins = coins || r.label->text.find("COINS") != std::string::npos;
      xp = xp || r.label->text.find("XP") != std::string::npos;
      EXPECT_TRUE(RiserContains(screen, r.box.x, r.box.y, 0.0f) &&
                  RiserContains(screen, r.box.x + r.box.width, r.box.y + r.box.height, 0.0f));
      for (size_t g = 0; g < grids.size(); ++g) {
        EXPECT_FALSE(RisersMeet(r.box, grids[g]))
            << "over card " << g << "'s numbers " << RiserDescribe(grids[g]);
      }
      for (size_t j = k + 1; j < risers.size(); ++j) {
        EXPECT_FALSE(RisersMeet(r.box, risers[j].box))
            << "meets \"" << risers[j].label->text << "\" at " << RiserDescribe(risers[j].box);
      }
    }
    if (frame == 12 || frame == 90) CheckDrawing(risers, "frame" + std::to_string(frame));
  }
  EXPECT_TRUE(coins && xp) << "the powerup's daubs showed no coin or no experience riser";
  EXPECT_GE(most, 3u) << "too few risers at once to judge";
}

INSTANTIATE_TEST_SUITE_P(Shapes, RisersOffscreen,
                         // The sky and sand, and the candy room's lavender.
                         ::testing::Values(RiserShape{800, 600, eRoom::SunnyDay},
                                           RiserShape{1280, 720, eRoom::SunnyDay},
                                           RiserShape{1280, 720, eRoom::KittehKatz}),
                         RiserShapeName);

}  // namespace

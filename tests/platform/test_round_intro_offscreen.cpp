// READY and GO! popping in a real round at 1280 x 720: the pops are drawn from atlases already
// baked (only the messages' letters, at big sizes), and look as they would at their own size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/RoundIntroState.h"

using namespace tb;

namespace {

class RoundIntroOffscreen : public ::testing::Test {
 protected:
  void SetUp() override { Open(1280, 720); }

  void Open(int width, int height) {
    ASSERT_TRUE(
        tbtest::OpenOffscreen(engine, window, {.width = width, .height = height, .seed = 5}));
    Rarevu::Instance().CurrentRoom = eRoom::SunnyDay;
    RoundIntroState::CardCount = 3;
    engine::SceneManager::LoadScene("Game");
    engine.Step(0);
    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    controller = cam->gameObject().GetComponent<GameController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_GE(controller->RoundIntroMessages.size(), 2u);
  }

  bool AnyShown() const {
    for (const auto& m : controller->RoundIntroMessages) {
      if (const engine::GameObject* o = m.Get(); o && o->activeSelf()) return true;
    }
    return false;
  }

  engine::gl::FontLibrary& fonts() { return window->renderer().fonts(); }

  engine::Engine engine;
  engine::SdlPlatform* window = nullptr;
  GameController* controller = nullptr;
};

TEST_F(RoundIntroOffscreen, PopsBakeNoWholeSetAndGoBakesNothing) {
  // Coarsely up to READY (six beats in), every frame drawn.
  const double readyAt = 6 * RoundIntroState::kBeat;
  while (engine.time() < readyAt - 0.3) engine.Step(0.25f);
  const size_t before = fonts().atlasCount();
  const auto sizesBefore = fonts().BakedSizes();
  constexpr float dt = 1.0f / 30.0f;
  int guard = 0;
  while (!AnyShown() && guard++ < 60) engine.Step(dt);
  ASSERT_TRUE(AnyShown());
  // READY's first frames bake at most its letters at its first size and at the largest (the
  // load bakes them ahead); the rest of the pop, however big it is drawn, bakes nothing.
  int frame = 0;
  size_t afterTwo = 0;
  while (AnyShown()) {
    engine.Step(dt);
    if (++frame == 2) afterTwo = fonts().atlasCount();
    if (frame > 2) {
      EXPECT_EQ(fonts().atlasCount(), afterTwo) << "frame " << frame;
    }
  }
  ASSERT_GT(frame, 10);
  EXPECT_LE(afterTwo, before + 2);
  const auto sizesAfterReady = fonts().BakedSizes();
  for (const auto& s : sizesAfterReady) {
    if (std::find(sizesBefore.begin(), sizesBefore.end(), s) != sizesBefore.end()) continue;
    EXPECT_TRUE(s.bold);
    EXPECT_GT(s.pixelSize, engine::gl::FontLibrary::kFullSetMaxPixelSize);
  }
  // GO! pops through the same sizes: its letters join those atlases, no new one is made.
  guard = 0;
  while (!AnyShown() && guard++ < 90) engine.Step(dt);
  ASSERT_TRUE(AnyShown());
  while (AnyShown()) engine.Step(dt);
  EXPECT_EQ(fonts().atlasCount(), sizesAfterReady.size());
}

struct WindowSize {
  int width, height;
};

class RoundIntroAtSize : public RoundIntroOffscreen,
                         public ::testing::WithParamInterface<WindowSize> {
 protected:
  void SetUp() override { Open(GetParam().width, GetParam().height); }
};

// The round's load bakes what READY and GO! pop through (big letters-only atlases, and at small
// windows the whole set at the size they start from), so from
// READY's first frame to the end of GO! no frame bakes an atlas or an outline, or uploads one.
TEST_P(RoundIntroAtSize, ReadyAndGoBakeNothingFromTheirFirstFrame) {
  const double readyAt = 6 * RoundIntroState::kBeat;
  while (engine.time() < readyAt - 0.3) engine.Step(0.25f);
  const auto sizes = fonts().BakedSizes();
  const int64_t uploads = window->renderer().stats().textureUploads;
  constexpr float dt = 1.0f / 30.0f;
  int frames = 0;
  for (const size_t pop : {0u, 1u}) {
    engine::GameObject* message = controller->RoundIntroMessages[pop].Get();
    ASSERT_NE(message, nullptr);
    int guard = 0;
    while (!message->activeSelf() && guard++ < 90) engine.Step(dt);
    ASSERT_TRUE(message->activeSelf()) << pop;
    for (; message->activeSelf(); engine.Step(dt), ++frames) {
      EXPECT_EQ(fonts().BakedSizes(), sizes) << "message " << pop << ", frame " << frames;
      EXPECT_EQ(window->renderer().stats().textureUploads, uploads) << "frame " << frames;
    }
  }
  EXPECT_GT(frames, 20);
}

INSTANTIATE_TEST_SUITE_P(Windows, RoundIntroAtSize,
                         ::testing::Values(WindowSize{1920, 1080}, WindowSize{2560, 1080},
                                           WindowSize{1024, 768}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize>& size) {
                           return std::to_string(size.param.width) + "x" +
                                  std::to_string(size.param.height);
                         });

// A growing message drawn from a larger atlas against the same frame drawn at its own size.
TEST_F(RoundIntroOffscreen, AScaledPopLooksAsItsOwnSize) {
  engine::GameObject* ready = controller->RoundIntroMessages[0].Get();
  ASSERT_NE(ready, nullptr);
  ready->SetActive(true);
  engine::gl::Picture scaled, own;
  ready->transform().SetLocalScale(engine::Vec3(1.0f));
  ASSERT_TRUE(window->CaptureFrame(engine, own));
  for (const float scale : {1.07f, 1.13f, 1.2f, 1.5f}) {
    ready->transform().SetLocalScale(engine::Vec3(scale));
    ASSERT_TRUE(window->CaptureFrame(engine, scaled));  // its size changed: a stand-in
    ASSERT_TRUE(window->CaptureFrame(engine, own));     // the same size again: its own
    if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
      const std::string name =
          std::string(dir) + "/pop-" + std::to_string(std::lround(scale * 100));
      engine::gl::WritePng(name + "-scaled.png", scaled, nullptr);
      engine::gl::WritePng(name + "-own.png", own, nullptr);
    }
    ASSERT_EQ(scaled.rgba.size(), own.rgba.size());
    // A pixel of the scaled picture matches when the own one has its colour within a pixel
    // of it: the glyphs' edges may move by that much (metrics rounded at another size).
    const int w = own.width, h = own.height;
    auto differs = [&](int x, int y, int ox, int oy) {
      const size_t a = (static_cast<size_t>(y) * w + x) * 4,
                   b = (static_cast<size_t>(oy) * w + ox) * 4;
      int d = 0;
      for (size_t c = 0; c < 3; ++c)
        d = std::max(d, std::abs(scaled.rgba[a + c] - own.rgba[b + c]));
      return d;
    };
    int changed = 0, unmatched = 0;
    for (int y = 1; y + 1 < h; ++y) {
      for (int x = 1; x + 1 < w; ++x) {
        if (differs(x, y, x, y) == 0) continue;
        ++changed;
        int best = 255;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) best = std::min(best, differs(x, y, x + dx, y + dy));
        }
        if (best > 64) ++unmatched;
      }
    }
    // The stand-in really was another atlas (the pictures differ), and no more than its edges.
    EXPECT_GT(changed, 0) << scale;
    EXPECT_LE(unmatched, changed / 100) << scale << ": " << changed << " pixels changed";
  }
}

}  // namespace

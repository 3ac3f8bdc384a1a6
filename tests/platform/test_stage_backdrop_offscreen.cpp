// The room's stage behind stage select and card purchase, drawn offscreen at a 21:9 and a 4:3
// screen: it reaches both side edges, with no bands of the clear colour beside it.
// With TB_RENDER_SHOTS set, each picture is also written there as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"
#include "root/Rarevu.h"

using namespace tb;

namespace {

struct BackdropCase {
  int width;
  int height;
  const char* scene;
};

class StageBackdropOffscreen : public ::testing::TestWithParam<BackdropCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tbtest::OpenOffscreen(engine, window,
                                      {.width = GetParam().width,
                                       .height = GetParam().height,
                                       .seed = 5,
                                       .frameTime = 0.1f,
                                       .loadGame = true}));
    Rarevu::Instance().GameData().SetOption("tutorial", 1);
    Rarevu::Instance().CurrentRoom = eRoom::SunnyDay;
  }

  engine::Engine engine;
  engine::SdlPlatform* window = nullptr;
};

TEST_P(StageBackdropOffscreen, TheStageReachesBothSideEdges) {
  const BackdropCase c = GetParam();
  engine::SceneManager::LoadScene(c.scene);
  engine.Step(0);
  engine.RunFrames(3);
  engine::gl::Picture picture;
  ASSERT_TRUE(window->CaptureFrame(engine, picture));
  if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
    window->SaveScreenshot(std::string(dir) + "/backdrop-" + c.scene + "-" +
                           std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
  }
  // The front-end's night blue (0.05, 0.07, 0.20), the screen camera's clear colour: what a
  // band beside a too narrow stage shows.
  const auto isClear = [](uint32_t v) {
    const int r = static_cast<int>(v >> 24), g = static_cast<int>((v >> 16) & 0xFF),
              b = static_cast<int>((v >> 8) & 0xFF);
    return std::abs(r - 13) <= 3 && std::abs(g - 18) <= 3 && std::abs(b - 51) <= 3;
  };
  for (int x : {2, c.width - 3}) {
    for (float row : {0.45f, 0.6f, 0.7f}) {
      const int y = static_cast<int>(row * static_cast<float>(c.height));
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      EXPECT_FALSE(isClear(picture.At(x, y)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, StageBackdropOffscreen,
                         ::testing::Values(BackdropCase{2560, 1080, "StageSelect"},
                                           BackdropCase{2560, 1080, "BuyCards"},
                                           BackdropCase{1024, 768, "StageSelect"},
                                           BackdropCase{1024, 768, "BuyCards"}));

}  // namespace

// The "Showcase" scene drawn offscreen at 1280 x 720 (Mesa's software OpenGL in CI): the number
// grid, the decals, the fire row, texts and buttons land where the layout puts them, with the
// colours of the sheets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "content/Scenes.h"
#include "content/ShowcaseScene.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"

using engine::Rect;
using engine::Vec2;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kScale = kWidth / 1920.0f;  // pixels per canvas unit

struct Rgb {
  int r = 0, g = 0, b = 0;
};

Rgb PixelAt(const engine::gl::Picture& p, Vec2 at) {
  const uint32_t v = p.At(static_cast<int>(at.x), static_cast<int>(at.y));
  return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
          static_cast<int>((v >> 8) & 0xFF)};
}

// Canvas units from the layout's centre to pixels from the bottom-left.
Vec2 ToPixel(Vec2 canvas) { return Vec2(kWidth * 0.5f, kHeight * 0.5f) + canvas * kScale; }

template <typename Pred>
int CountPixels(const engine::gl::Picture& p, Rect box, Pred pred) {
  int n = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x)
      n += pred(PixelAt(p, Vec2(static_cast<float>(x), static_cast<float>(y)))) ? 1 : 0;
  return n;
}

Rect PixelBox(Vec2 canvasCentre, Vec2 canvasSize) {
  const Vec2 c = ToPixel(canvasCentre);
  const Vec2 h = canvasSize * kScale * 0.5f;
  return {c.x - h.x, c.y - h.y, 2 * h.x, 2 * h.y};
}

::testing::AssertionResult Looks(const engine::gl::Picture& p, Vec2 canvas, const char* what,
                                 bool (*pred)(Rgb)) {
  const Rgb c = PixelAt(p, ToPixel(canvas));
  if (pred(c)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << " expected at canvas (" << canvas.x << ", " << canvas.y << "), found (" << c.r
         << ", " << c.g << ", " << c.b << ")";
}

bool TileWhite(Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; }
bool DigitInk(Rgb c) { return c.r < 90 && c.g < 90 && c.b < 120; }
bool Gold(Rgb c) { return c.r > 190 && c.g > 110 && c.g < 235 && c.b < 110; }
bool FireRed(Rgb c) { return c.r > 130 && c.g < 110 && c.b < 60; }
bool Magenta(Rgb c) { return c.r > 200 && c.g < 80 && c.b > 110 && c.b < 180; }
bool Dark(Rgb c) { return c.r < 70 && c.g < 70 && c.b < 110; }

class ShowcaseOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tbtest::OpenOffscreen(engine, window,
                                      {.width = kWidth, .height = kHeight, .dataFolder = false}));
    ASSERT_TRUE(engine::SceneManager::IsRegistered("Showcase"));
    engine::SceneManager::LoadScene("Showcase");
    engine.Step(0);
    engine.RunFrames(2);
  }

  engine::gl::Picture Capture() {
    engine::gl::Picture picture;
    EXPECT_TRUE(window->CaptureFrame(engine, picture));
    EXPECT_EQ(window->renderer().stats().glErrors, 0);
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
      window->SaveScreenshot(std::string(dir) + "/showcase.png");
    }
    return picture;
  }

  engine::Engine engine;
  engine::SdlPlatform* window = nullptr;
};

TEST_F(ShowcaseOffscreen, GridSquaresShowTheirNumbersOnLightTiles) {
  const engine::gl::Picture p = Capture();
  using tb::content::showcase::GridSquareCentre;
  using tb::content::showcase::kSquareSize;
  for (int row = 0; row < 5; ++row) {
    for (int col = 0; col < 5; ++col) {
      SCOPED_TRACE("square " + std::to_string(col) + ", " + std::to_string(row));
      const Vec2 centre = GridSquareCentre(col, row);
      // Above the digits, inside the tile's border: the tile's light face.
      EXPECT_TRUE(Looks(p, centre + Vec2(0, kSquareSize * 0.31f), "tile face", TileWhite));
      // The digits: dark strokes over part of the tile, not a dark box.
      const int ink = CountPixels(p, PixelBox(centre, Vec2(kSquareSize * 0.6f)), DigitInk);
      const int area = static_cast<int>(kSquareSize * 0.6f * kScale * kSquareSize * 0.6f * kScale);
      EXPECT_GT(ink, area / 8);
      EXPECT_LT(ink, area * 3 / 4);
    }
  }
  // Between the grid's columns the panel shows, not a tile.
  const Vec2 gap = (GridSquareCentre(0, 2) + GridSquareCentre(1, 2)) * 0.5f;
  EXPECT_TRUE(Looks(p, gap, "panel", Dark));
}

TEST_F(ShowcaseOffscreen, DecalsFireRowTitleAndButtonsHaveTheirColours) {
  const engine::gl::Picture p = Capture();
  // The coin decal (second of the four, at x = 300): gold beside its sign.
  EXPECT_TRUE(Looks(p, {275, 245}, "coin", Gold));
  // The fire row's first tile (x = 140): deep red in its top corner, above the flames.
  EXPECT_TRUE(Looks(p, {140 - 26, -5 + 34}, "fire tile", FireRed));
  // The PLAY button's face near its edge, away from the caption.
  EXPECT_TRUE(Looks(p, {100 - 115, -398 + 30}, "button", Magenta));
  // The title: gold strokes inside its line, not a filled box.
  const Rect title = PixelBox(tb::content::showcase::kTitleCentre, {1000, 70});
  const int gold = CountPixels(p, title, Gold);
  EXPECT_GT(gold, 3000);
  EXPECT_LT(gold, static_cast<int>(title.width * title.height) / 2);
  // Outside every panel: the dark backdrop.
  EXPECT_TRUE(Looks(p, {-110, 0}, "backdrop", Dark));
  EXPECT_TRUE(Looks(p, {-540, -500}, "backdrop", Dark));
}

TEST_F(ShowcaseOffscreen, ButtonsReportTheirPress) {
  engine::GameObject* play = engine::GameObject::Find("PLAYButton");
  engine::GameObject* status = engine::GameObject::Find("ButtonStatus");
  ASSERT_NE(play, nullptr);
  ASSERT_NE(status, nullptr);
  play->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(status->GetComponent<engine::Text>()->text, "PLAY pressed");
}

}  // namespace

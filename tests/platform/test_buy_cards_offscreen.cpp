// The card purchase screen drawn offscreen at 960 x 540: its box hides the lit stage behind it,
// and a slot the level opens but the player has not chosen reads as an empty place for a card.
// With TB_RENDER_SHOTS set, each picture is also written there as a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "platform/OffscreenWindow.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"
#include "root/Rarevu.h"
#include "screens/BuyCardsController.h"

using engine::Vec2;
using namespace tb;

namespace {

constexpr int kBuyCardsWidth = 960;
constexpr int kBuyCardsHeight = 540;
constexpr float kBuyCardsScale = kBuyCardsWidth / 1920.0f;

struct BuyCardsRgb {
  int r = 0, g = 0, b = 0;
};

BuyCardsRgb BuyCardsPixel(const engine::gl::Picture& p, Vec2 canvas) {
  const Vec2 px = Vec2(kBuyCardsWidth * 0.5f, kBuyCardsHeight * 0.5f) + canvas * kBuyCardsScale;
  const uint32_t v = p.At(static_cast<int>(px.x), static_cast<int>(px.y));
  return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF),
          static_cast<int>((v >> 8) & 0xFF)};
}

class BuyCardsOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tbtest::OpenOffscreen(engine, window,
                                      {.width = kBuyCardsWidth,
                                       .height = kBuyCardsHeight,
                                       .seed = 5,
                                       .frameTime = 0.1f,
                                       .loadGame = true}));
    Rarevu::Instance().GameData().SetOption("tutorial", 1);
  }

  engine::gl::Picture Show(eRoom room) {
    Rarevu::Instance().CurrentRoom = room;
    engine::SceneManager::LoadScene("BuyCards");
    engine.Step(0);
    engine.RunFrames(3);
    engine::gl::Picture picture;
    EXPECT_TRUE(window->CaptureFrame(engine, picture));
    if (const char* dir = std::getenv("TB_RENDER_SHOTS")) {
      window->SaveScreenshot(std::string(dir) + "/buycards-" +
                             std::to_string(static_cast<int>(room)) + ".png");
    }
    return picture;
  }

  engine::Engine engine;
  engine::SdlPlatform* window = nullptr;
};

// Empty spots of the box (canvas units from the screen's centre): left of the START button and
// under the card cost and the total, clear of every label and button.
TEST_F(BuyCardsOffscreen, TheBoxIsOpaqueOverEveryStage) {
  const Vec2 spots[] = {{-600, -228}, {-560, -318}, {620, -318}};
  // Rooms of unlike stages: a pale sky, a night, a snow field.
  const engine::gl::Picture a = Show(eRoom::SunnyDay);
  for (eRoom other : {eRoom::HighNoonShowdown, eRoom::AvalanceClub}) {
    SCOPED_TRACE(static_cast<int>(other));
    const engine::gl::Picture b = Show(other);
    for (Vec2 spot : spots) {
      SCOPED_TRACE(::testing::Message() << spot.x << "," << spot.y);
      const BuyCardsRgb pa = BuyCardsPixel(a, spot);
      const BuyCardsRgb pb = BuyCardsPixel(b, spot);
      // The panel's own navy (0.10, 0.14, 0.36), whatever stands behind it.
      EXPECT_NEAR(pa.r, 26, 3);
      EXPECT_NEAR(pa.g, 36, 3);
      EXPECT_NEAR(pa.b, 92, 3);
      EXPECT_EQ(pa.r, pb.r);
      EXPECT_EQ(pa.g, pb.g);
      EXPECT_EQ(pa.b, pb.b);
    }
  }
}

// The 4th card's slot of a level 29 player with 3 cards chosen: open (level 29 opens all ten)
// and empty. Along its middle row the slot shows a pale rim at each side and a faint number in a
// dark well; a bare dark tile has neither.
TEST_F(BuyCardsOffscreen, AnOpenUnchosenSlotShowsItsRimAndNumber) {
  Rarevu::Instance().GameData().Stats.Level = 29;
  BuyCardsController::_CardsCount = 3;
  const engine::gl::Picture p = Show(eRoom::SunnyDay);
  // Slot 4's centre: the box's centre is 12 units above the screen's, the slot 55 above that,
  // 145 units apart from -652.5.
  const float cx = -652.5f + 145.0f * 3;
  const float cy = 67;
  auto lum = [&](Vec2 at) {
    const BuyCardsRgb c = BuyCardsPixel(p, at);
    return (c.r + c.g + c.b) / 3;
  };
  auto brightest = [&](float from, float to, float y) {
    int best = 0;
    for (float x = from; x <= to; x += 1.0f) best = std::max(best, lum({x, y}));
    return best;
  };
  // The well beside the number, between it and the rim.
  const int well = lum({cx - 45, cy - 60});
  EXPECT_LT(well, 40) << "the slot's well is dark";
  // Each rim: the slot's outer 6 units, on both sides.
  EXPECT_GT(brightest(cx - 63, cx - 56, cy) - well, 50) << "left rim";
  EXPECT_GT(brightest(cx + 56, cx + 63, cy) - well, 50) << "right rim";
  // The number "4": faint, but there.
  const int number = brightest(cx - 25, cx + 25, cy);
  EXPECT_GT(number - well, 25) << "the slot's number";
  // Faint: well below a chosen card's bright number.
  EXPECT_LT(number, 200);
}

// A locked slot shows its lock and nothing of what it covers: the slot's faint number showed
// through behind "LEVEL N". Whatever the covered number reads, the locked slot's pixels are the
// same.
TEST_F(BuyCardsOffscreen, ALockedSlotHidesTheNumberUnderIt) {
  Rarevu::Instance().GameData().Stats.Level = 1;
  BuyCardsController::_CardsCount = 3;
  const engine::gl::Picture shown = Show(eRoom::SunnyDay);
  engine::GameObject* box = engine::GameObject::Find("BuyCardsCanvas");
  ASSERT_NE(box, nullptr);
  engine::Transform* empty = box->transform().Find("Box/Slot3/Well/Empty");
  ASSERT_NE(empty, nullptr);
  auto* text = empty->gameObject().GetComponent<engine::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "4");
  text->text = "";
  engine.RunFrames(2);
  engine::gl::Picture bare;
  ASSERT_TRUE(window->CaptureFrame(engine, bare));
  const float cx = -652.5f + 145.0f * 3;
  const float cy = 67;
  int differing = 0;
  int checked = 0;
  for (float y = cy - 70; y <= cy + 70; y += 2.0f) {
    for (float x = cx - 55; x <= cx + 55; x += 2.0f) {
      const BuyCardsRgb a = BuyCardsPixel(shown, {x, y});
      const BuyCardsRgb b = BuyCardsPixel(bare, {x, y});
      ++checked;
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(differing, 0) << "the covered number shows through the lock";
}

}  // namespace

// The table on every screen shape: with 3, 5 and 10 cards, at 4:3, 16:9 and 21:9, every square of
// every dealt card is inside the view, the table leaves the HUD's corners free, and taps still
// land on the square drawn under the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/glm.hpp>
#include <string>

#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "content/Scenes.h"
#include "content/ViewFit.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "platform/headless/HeadlessPlatform.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"

using namespace tb;
using engine::Vec2;
using engine::Vec3;

namespace {

struct Shape {
  int width, height, cards;
};

class TableViewTest : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    const Shape s = GetParam();
    engine::Random::InitState(5);
    engine.SetPlatform(std::make_unique<tb::platform::HeadlessPlatform>(
        Vec2(static_cast<float>(s.width), static_cast<float>(s.height))));
    content::RegisterScenes();
    Rarevu::Instance().SetDataDirectory(::testing::TempDir());
    Rarevu::Instance().CurrentRoom = eRoom::SunnyDay;
    RoundIntroState::CardCount = s.cards;
    engine::SceneManager::LoadScene("Game");
    engine.Step(0);
    // Past the deal and its landings.
    engine.RunFrames(60 * 4);
  }
  engine::Engine engine;
};

TEST_P(TableViewTest, EverySquareOfEveryCardIsInTheView) {
  const Shape s = GetParam();
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  auto* view = cam->gameObject().GetComponent<GameCardsView>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetCardCount(), s.cards);
  for (int i = 0; i < s.cards; ++i) {
    GameCard* card = view->GetCard(i);
    ASSERT_NE(card, nullptr);
    engine::Collider* box = card->GetCollider();
    ASSERT_NE(box, nullptr);
    const engine::Bounds b = box->bounds();
    // The hit grid's corners are the squares' outer corners.
    for (const Vec3& corner :
         {Vec3(b.min().x, b.min().y, b.center.z), Vec3(b.max().x, b.min().y, b.center.z),
          Vec3(b.min().x, b.max().y, b.center.z), Vec3(b.max().x, b.max().y, b.center.z)}) {
      const Vec3 p = cam->WorldToScreenPoint(corner);
      SCOPED_TRACE("card " + std::to_string(i) + " corner at (" + std::to_string(p.x) + ", " +
                   std::to_string(p.y) + ")");
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.x, static_cast<float>(s.width));
      EXPECT_GE(p.y, 0.0f);
      EXPECT_LE(p.y, static_cast<float>(s.height));
      // Below the HUD's band at the top (clock, counters, called ball).
      EXPECT_LE(p.y,
                static_cast<float>(s.height) * (1.0f - content::TableViewFit::kTopBand) + 1.0f);
    }
  }
}

TEST_P(TableViewTest, ARayAtASquaresDrawnCentreHitsThatCard) {
  const Shape s = GetParam();
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  auto* view = cam->gameObject().GetComponent<GameCardsView>();
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < s.cards; ++i) {
    GameCard* card = view->GetCard(i);
    ASSERT_NE(card, nullptr);
    // The corner squares, seen through the widened view, still belong to their card.
    for (const Vec3& grid : {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(0, 4, 0), Vec3(4, 4, 0)}) {
      const Vec3 screen = cam->WorldToScreenPoint(card->GridToWorld(grid));
      auto hit = engine::Physics::Raycast(cam->ScreenPointToRay(Vec2(screen.x, screen.y)));
      ASSERT_TRUE(hit.has_value()) << "card " << i;
      EXPECT_EQ(&hit->gameObject(), &card->gameObject()) << "card " << i;
    }
  }
}

// A riser sent toward a corner (the clock's, the pause button's) or an edge is pulled back below
// the HUD's band and inside the sides, whole.
TEST_P(TableViewTest, RisersStayBelowTheHudBandAndInsideTheSides) {
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  auto* gc = cam->gameObject().GetComponent<GameController>();
  ASSERT_NE(gc, nullptr);
  const float depth = -cam->transform().position().z;
  for (const Vec2& corner :
       {Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, 0.5f), Vec2(1.0f, 0.0f)}) {
    engine::GameObject* riser = gc->CoinsPrefab.Instantiate();
    ASSERT_NE(riser, nullptr);
    riser->transform().SetPosition(cam->ViewportToWorldPoint(Vec3(corner, depth)));
    engine.RunFrames(2);
    const Vec3 v = cam->WorldToViewportPoint(riser->transform().position());
    SCOPED_TRACE("sent to (" + std::to_string(corner.x) + ", " + std::to_string(corner.y) + ")");
    // The centre, with half a line above it, stays under the band.
    EXPECT_LE(v.y + 0.025f, 1.0f - content::TableViewFit::kTopBand);
    EXPECT_GE(v.y, 0.05f);
    // "+99COINS" is about a sixth of the view wide: its centre keeps that far from the sides.
    EXPECT_GE(v.x, 0.06f + 0.07f);
    EXPECT_LE(v.x, 0.94f - 0.07f);
    engine::GameObject::Destroy(riser);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TableViewTest,
                         ::testing::Values(Shape{1024, 768, 3}, Shape{1024, 768, 5},
                                           Shape{1024, 768, 10}, Shape{800, 600, 10},
                                           Shape{1920, 1080, 10}, Shape{1280, 720, 3},
                                           Shape{2560, 1080, 3}, Shape{2560, 1080, 5},
                                           Shape{2560, 1080, 10}),
                         [](const ::testing::TestParamInfo<Shape>& p) {
                           return std::to_string(p.param.width) + "x" +
                                  std::to_string(p.param.height) + "_" +
                                  std::to_string(p.param.cards) + "cards";
                         });

}  // namespace

namespace {

struct Framing {
  float fieldOfView;
  float cannonY;
};

// The table's framing once settled at `first`, then two frames after the screen became `then`.
Framing SettleThenResize(Vec2 first, Vec2 then) {
  engine::Engine engine;
  engine::Random::InitState(5);
  engine.SetHeadlessScreenSize(first);
  content::RegisterScenes();
  Rarevu::Instance().SetDataDirectory(::testing::TempDir());
  Rarevu::Instance().CurrentRoom = eRoom::SunnyDay;
  RoundIntroState::CardCount = 10;
  engine::SceneManager::LoadScene("Game");
  engine.Step(0);
  engine.RunFrames(60 * 4);
  engine.SetHeadlessScreenSize(then);
  engine.RunFrames(2);
  engine::Camera* cam = engine::Camera::Main();
  if (!cam) return {0, 0};
  auto* fit = cam->gameObject().GetComponent<content::TableViewFit>();
  engine::GameObject* cannon = fit ? fit->BottomPiece.Get() : nullptr;
  return {cam->fieldOfView(), cannon ? cannon->transform().position().y : 0.0f};
}

// A settled table still follows a change of the screen's shape, as a table built at that shape
// frames it.
TEST(TableViewFitTest, ASettledTableFollowsTheScreensShape) {
  const Framing narrow = SettleThenResize({1024, 768}, {1024, 768});
  const Framing wide = SettleThenResize({2560, 1080}, {2560, 1080});
  ASSERT_GT(std::fabs(narrow.fieldOfView - wide.fieldOfView), 0.5f);
  ASSERT_GT(std::fabs(narrow.cannonY - wide.cannonY), 1e-3f);
  const Framing narrowed = SettleThenResize({2560, 1080}, {1024, 768});
  EXPECT_FLOAT_EQ(narrowed.fieldOfView, narrow.fieldOfView);
  EXPECT_FLOAT_EQ(narrowed.cannonY, narrow.cannonY);
}

// The field of view that frames a box: from the tangent of the half-angle each direction needs.
TEST(TableViewFitTest, WidensOnlyAsFarAsTheTableNeeds) {
  using content::TableViewFit;
  const Vec3 eye(0.0f, 0.0f, -8.0f);
  struct Case {
    Vec2 min, max;
    float aspect;
    float want;  // degrees
  };
  const float margin = 1.0f - TableViewFit::kMargin;
  auto deg = [](float t) { return glm::degrees(2.0f * std::atan(t)); };
  const Case cases[] = {
      // Small table: the design's field of view stays.
      {{-0.2f, -0.2f}, {0.2f, 0.2f}, 16.0f / 9.0f, TableViewFit::kDesignFieldOfView},
      // Too wide for 4:3: half-width 8 over depth 8 at aspect 4/3.
      {{-8, -1}, {8, 1}, 4.0f / 3.0f, deg(8.0f / (4.0f / 3.0f) / 8.0f / margin)},
      // Too tall: 6 below the eye over depth 8, above the cannon's band, whatever the width.
      {{-1, -6},
       {1, 2},
       21.0f / 9.0f,
       deg(6.0f / 8.0f / (1.0f - 2.0f * TableViewFit::kBottomBand))},
      // Too high: 5 above the eye must stay under the HUD's band at the top.
      {{-1, -1}, {1, 5}, 16.0f / 9.0f, deg(5.0f / 8.0f / (1.0f - 2.0f * TableViewFit::kTopBand))},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(TableViewFit::FieldOfViewFor(eye, c.min, c.max, c.aspect), c.want, 1e-3f);
  }
}

}  // namespace

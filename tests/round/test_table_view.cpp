// The table on every screen shape: with 3, 5 and 10 cards, at 4:3, 16:9 and 21:9, every square of
// every dealt card is inside the view, the table leaves the HUD's corners free, and taps still
// land on the square drawn under the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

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
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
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

// Pixel rect (bottom-left origin) of a world box seen by `cam`.
engine::Rect ScreenRectOf(const engine::Camera& cam, const engine::Bounds& b) {
  Vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? b.max().x : b.min().x, (i & 2) ? b.max().y : b.min().y,
                      (i & 4) ? b.max().z : b.min().z);
    const Vec3 p = cam.WorldToScreenPoint(corner);
    lo = glm::min(lo, Vec2(p.x, p.y));
    hi = glm::max(hi, Vec2(p.x, p.y));
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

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

// A few cards on a wide screen fill it: the table spans most of the view's width or of the height
// left between the cannon's band and the HUD's.
TEST_P(TableViewTest, TheTableFillsTheViewBetweenTheHudAndTheCannon) {
  const Shape s = GetParam();
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  auto* view = cam->gameObject().GetComponent<GameCardsView>();
  ASSERT_NE(view, nullptr);
  Vec2 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < s.cards; ++i) {
    const engine::Rect r = ScreenRectOf(*cam, view->GetCard(i)->CardEdge->bounds());
    lo = glm::min(lo, Vec2(r.x, r.y));
    hi = glm::max(hi, Vec2(r.x + r.width, r.y + r.height));
  }
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  const float freeHeight =
      h * (1.0f - content::TableViewFit::kTopBand - content::TableViewFit::kBottomBand);
  const float wide = (hi.x - lo.x) / w, tall = (hi.y - lo.y) / freeHeight;
  EXPECT_TRUE(wide >= 0.9f || tall >= 0.95f)
      << "the table takes " << wide * 100.0f << " % of the width and " << tall * 100.0f
      << " % of the free height";
  // It stands on the cannon's band, the cannon under it.
  EXPECT_NEAR(lo.y / h, content::TableViewFit::kBottomBand, 0.02f);
}

// The HUD's clock, counters, corner buttons, bonus letters and skip button keep clear of every
// card's frame.
TEST_P(TableViewTest, TheHudKeepsClearOfEveryCard) {
  const Shape s = GetParam();
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  auto* view = cam->gameObject().GetComponent<GameCardsView>();
  auto* gc = cam->gameObject().GetComponent<GameController>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(gc, nullptr);
  std::vector<engine::RectTransform*> hud;
  std::set<std::string> names;
  for (auto* rt : gc->UICanvas->GetComponentsInChildren<engine::RectTransform>(true)) {
    const std::string& name = rt->gameObject().name();
    if (name == "Clock" || name == "CountersPlate" || name == "PauseButton" ||
        name == "QuitButton" || name == "SkipButton" || name.rfind("HUDBonusLetter", 0) == 0) {
      hud.push_back(rt);
      names.insert(name);
    }
  }
  ASSERT_EQ(names.size(), 10u) << "the clock, the counters, three buttons and five letters";
  for (int i = 0; i < s.cards; ++i) {
    const engine::Rect card = ScreenRectOf(*cam, view->GetCard(i)->CardEdge->bounds());
    for (engine::RectTransform* rt : hud) {
      const engine::Rect r = rt->GetScreenRect();
      const bool overlap = r.x < card.x + card.width && card.x < r.x + r.width &&
                           r.y < card.y + card.height && card.y < r.y + r.height;
      EXPECT_FALSE(overlap) << rt->gameObject().name() << " (" << r.x << ", " << r.y << ", "
                            << r.width << " x " << r.height << ") over card " << i << " (" << card.x
                            << ", " << card.y << ", " << card.width << " x " << card.height << ")";
    }
  }
}

// A bonus letter flying from its HUD slot to its square at the round's start, and back when it is
// collected, never covers the clock, its time or the counters, at any frame of either flight.
TEST_P(TableViewTest, BonusLettersInFlightKeepOffTheClockAndCounters) {
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  auto* view = cam->gameObject().GetComponent<GameCardsView>();
  auto* gc = cam->gameObject().GetComponent<GameController>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(gc, nullptr);
  ASSERT_EQ(gc->HUDBonusLetters.size(), 5u);
  std::vector<std::pair<std::string, engine::Rect>> kept;
  for (const char* wanted : {"Clock", "CountersPlate"}) {
    for (auto* rt : gc->UICanvas->GetComponentsInChildren<engine::RectTransform>(true)) {
      if (rt->gameObject().name() != wanted) continue;
      kept.emplace_back(wanted, rt->GetScreenRect());
      break;
    }
  }
  ASSERT_EQ(kept.size(), 2u);
  ASSERT_NE(gc->GameTimeLeftText.Get(), nullptr);
  kept.emplace_back("the clock's time", gc->GameTimeLeftText->rectTransform()->GetScreenRect());
  int checked = 0, far = 0;
  auto check = [&](const char* flight) {
    for (const auto& letter : gc->HUDBonusLetters) {
      if (!letter->activeInHierarchy()) continue;
      const engine::Rect l = letter->GetComponent<engine::RectTransform>()->GetScreenRect();
      ++checked;
      // Away from its slot (the slots lie above the clock).
      far += l.y + l.height < kept[0].second.y + kept[0].second.height ? 1 : 0;
      for (const auto& [name, r] : kept) {
        const bool overlap = l.x < r.x + r.width && r.x < l.x + l.width && l.y < r.y + r.height &&
                             r.y < l.y + l.height;
        EXPECT_FALSE(overlap) << flight << ": " << letter->name() << " (" << l.x << ", " << l.y
                              << ", " << l.width << " x " << l.height << ") over " << name << " at "
                              << engine.time() << " s";
      }
    }
  };
  view->SpawnBonusLetters();
  for (int i = 0; i < 75; ++i) {
    engine.RunFrames(1);
    check("to the cards");
  }
  for (int k = 0; k < 5; ++k) {
    gc->HUDBonusLetters[static_cast<size_t>(k)]->SetActive(true);
    view->ReverseBonusLetter(k);
  }
  for (int i = 0; i < 40; ++i) {
    engine.RunFrames(1);
    check("home");
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(far, 20) << "the letters flew";
}

std::vector<Shape> AllShapes() {
  std::vector<Shape> shapes;
  // 4:3, 16:10, 16:9 and 21:9, with every count of cards a round deals.
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1024, 768}, std::pair{1280, 800},
                      std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{2560, 1080}}) {
    for (int cards = 3; cards <= 10; ++cards) shapes.push_back({w, h, cards});
  }
  return shapes;
}

INSTANTIATE_TEST_SUITE_P(Shapes, TableViewTest, ::testing::ValuesIn(AllShapes()),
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

// The framing of a box: the narrowest view that holds it inside the side margins and between
// the cannon's and the HUD's bands, from a camera standing where the box's bottom meets the
// cannon's band.
TEST(TableViewFitTest, FramesTheTableBetweenTheBands) {
  using content::TableViewFit;
  const float depth = 8.0f;
  struct Case {
    const char* what;
    Vec2 min, max;
    float aspect;
    float half;  // half the view's height at the box's plane
  };
  const float margin = 1.0f - TableViewFit::kMargin;
  const float free = 2.0f - 2.0f * TableViewFit::kTopBand - 2.0f * TableViewFit::kBottomBand;
  const Case cases[] = {
      {"wide for 4:3: half-width 8 inside the margins",
       {-8, -1},
       {8, 1},
       4.0f / 3.0f,
       8.0f / (4.0f / 3.0f) / margin},
      {"tall for 21:9: 8 high between the bands", {-1, -6}, {1, 2}, 21.0f / 9.0f, 8.0f / free},
      {"small: narrower than the design's view",
       {-1.2f, -0.6f},
       {1.2f, 0.6f},
       16.0f / 9.0f,
       1.2f / free},
      {"a row off to the right: its far side counts",
       {-1, -1},
       {6, 1},
       16.0f / 9.0f,
       6.0f / (16.0f / 9.0f) / margin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TableViewFit::Framing f = TableViewFit::FrameFor(depth, c.min, c.max, c.aspect);
    EXPECT_NEAR(f.fieldOfView, glm::degrees(2.0f * std::atan(c.half / depth)), 1e-3f);
    // Where the box's edges land in the view (0 bottom, 1 top).
    const float half = depth * std::tan(glm::radians(f.fieldOfView) * 0.5f);
    auto viewY = [&](float y) { return ((y - f.height) / half + 1.0f) * 0.5f; };
    EXPECT_NEAR(viewY(c.min.y), TableViewFit::kBottomBand, 1e-4f);
    EXPECT_LE(viewY(c.max.y), 1.0f - TableViewFit::kTopBand + 1e-4f);
  }
  EXPECT_LT(TableViewFit::FrameFor(depth, {-1.2f, -0.6f}, {1.2f, 0.6f}, 16.0f / 9.0f).fieldOfView,
            TableViewFit::kDesignFieldOfView);
  // Nothing to frame, or no screen: the design's view.
  EXPECT_EQ(TableViewFit::FrameFor(depth, {-1, -1}, {1, 1}, 0.0f).fieldOfView,
            TableViewFit::kDesignFieldOfView);
  EXPECT_EQ(TableViewFit::FrameFor(depth, {1, 1}, {-1, -1}, 1.5f).fieldOfView,
            TableViewFit::kDesignFieldOfView);
}

}  // namespace

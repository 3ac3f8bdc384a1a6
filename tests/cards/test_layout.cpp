// Laying out and dealing the table: rows and scales by card count, start and landing positions,
// the free square of every dealt card, and the drop onto the table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Transform.h"
#include "engine/UI.h"
#include "test_table_scene.h"

using namespace tabletest;
using tb::GameCardsView;

namespace {

constexpr float kAspect = 1920.0f / 1080.0f;

struct LayoutCase {
  int cards;
  int top;
  int bottom;
  bool capped;
};

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, RowsAndScaleFollowTheCardCount) {
  const LayoutCase c = GetParam();
  const GameCardsView::Layout l = GameCardsView::ComputeLayout(c.cards, kAspect);
  EXPECT_EQ(l.TopCount, c.top);
  EXPECT_EQ(l.BottomCount, c.bottom);
  const float uncapped = kAspect / (static_cast<float>(std::max(c.top, c.bottom)) * 35.0f);
  // capped: the two-row cap is what sets the scale for this count on a 16:9 canvas.
  EXPECT_EQ(uncapped > 0.012f && c.bottom > 0, c.capped);
  EXPECT_FLOAT_EQ(l.Scale, c.capped ? 0.012f : uncapped);
  EXPECT_FLOAT_EQ(l.Pitch, l.Scale * 300.0f);
  const bool twoRows = c.bottom > 0;
  EXPECT_FLOAT_EQ(l.TopHeight, l.Pitch * 0.5f - 3.5f + (twoRows ? l.Pitch : 0.0f));
  EXPECT_FLOAT_EQ(l.BottomHeight, l.TopHeight - l.Pitch);

  // Each row is centred and the cards touch (no spacing).
  for (int row = 0; row < (twoRows ? 2 : 1); ++row) {
    const int first = row == 0 ? 0 : c.top;
    const int count = row == 0 ? c.top : c.bottom;
    EXPECT_NEAR(l.Landing(first).x, -l.Landing(first + count - 1).x, 1e-5f);
    for (int i = 1; i < count; ++i) {
      EXPECT_NEAR(l.Landing(first + i).x - l.Landing(first + i - 1).x, l.Pitch, 1e-5f);
      EXPECT_FLOAT_EQ(l.Landing(first + i).y, row == 0 ? l.TopHeight : l.BottomHeight);
    }
  }
}

// 4 cards lie in one row without a cap; 5 as two on top and three below; 10 as five and five.
INSTANTIATE_TEST_SUITE_P(ByCount, LayoutTable,
                         ::testing::Values(LayoutCase{3, 3, 0, false}, LayoutCase{4, 4, 0, false},
                                           LayoutCase{5, 2, 3, true}, LayoutCase{6, 3, 3, true},
                                           LayoutCase{7, 3, 4, true}, LayoutCase{8, 4, 4, true},
                                           LayoutCase{9, 4, 5, false},
                                           LayoutCase{10, 5, 5, false}));

TEST(Layout, CardsStartAboveTheirLandingByRowAndPlace) {
  const GameCardsView::Layout l = GameCardsView::ComputeLayout(7, kAspect);
  for (int i = 0; i < 7; ++i) {
    const bool top = i < 3;
    const int inRow = top ? i : i - 3;
    const Vec3 start = l.Start(i);
    const Vec3 land = l.Landing(i);
    EXPECT_FLOAT_EQ(start.x, land.x);
    EXPECT_FLOAT_EQ(start.y - land.y, (top ? 14.0f : 8.0f) + 2.0f * static_cast<float>(inRow));
    EXPECT_FLOAT_EQ(start.z, 0.0f);
  }
}

class DealTest : public TableScene, public ::testing::WithParamInterface<int> {};

TEST_P(DealTest, DealsNamedScaledCardsWithTheFreeSquareDaubed) {
  const int n = GetParam();
  Build(n);
  ASSERT_EQ(view->GameCards.size(), static_cast<size_t>(n));
  EXPECT_EQ(view->CardCount, n);
  const GameCardsView::Layout l = GameCardsView::ComputeLayout(n, kAspect);
  EXPECT_FLOAT_EQ(view->CardScale, l.Scale);
  // One daub per card, the free square's, with its mark and without experience.
  EXPECT_EQ(Tally().Daubs, n);
  EXPECT_EQ(Tally().XP, 0);
  for (int i = 0; i < n; ++i) {
    GameCard& card = Card(i);
    EXPECT_EQ(card.gameObject().name(), "card" + std::to_string(i));
    EXPECT_EQ(card.transform().parent(), &view->CardsHolder->transform());
    EXPECT_FLOAT_EQ(card.transform().localScale().x, l.Scale);
    EXPECT_EQ(card.LandingPosition, l.Landing(i));
    EXPECT_EQ(card.transform().localPosition(), l.Start(i));
    EXPECT_TRUE(card.IsDaubed(2, 2));
    EXPECT_EQ(card.At(2, 2).Number, 0);
    EXPECT_TRUE(card.Look(2, 2).DaubMesh) << "card " << i << " has no daub mark on its free square";
    int daubed = 0;
    for (const auto& sq : card.Grid().CardNumbers) daubed += sq.Daubed ? 1 : 0;
    EXPECT_EQ(daubed, 1);
  }
}

TEST_P(DealTest, CardsDropOntoTheirLandingPositions) {
  const int n = GetParam();
  Build(n);
  Seconds(3.0f);  // the highest card starts 22 units up and falls 10 units a second
  for (int i = 0; i < n; ++i) {
    GameCard& card = Card(i);
    EXPECT_TRUE(card.Landed) << "card " << i;
    EXPECT_NEAR(glm::length(card.transform().localPosition() - card.LandingPosition), 0.0f, 1e-4f);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, DealTest, ::testing::Values(3, 5, 9, 10));

TEST_F(TableScene, LayoutFollowsTheCanvasAspect) {
  engine.SetHeadlessScreenSize(engine::Vec2(1000.0f, 1000.0f));  // a square screen
  Build(4);
  const engine::Vec2 size = view->Canvas->size();
  ASSERT_GT(size.y, 0.0f);
  EXPECT_FLOAT_EQ(view->CardScale, (size.x / size.y) / (4.0f * 35.0f));
}

TEST_F(TableScene, NoCardsForANonPositiveCount) {
  Build(3, 5, false);
  view->SpawnCards(0);
  view->SpawnCards(-2);
  EXPECT_TRUE(view->GameCards.empty());
  EXPECT_EQ(view->CardCount, 1);
  EXPECT_FLOAT_EQ(view->CardScale, 1.0f);
}

}  // namespace

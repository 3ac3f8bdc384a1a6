// The number caller: the call order, the calls themselves, the free-number search, and dealing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "cards/BingoNumberGenerator.h"
#include "cards/GameCard.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"

using tb::BingoNumberGenerator;
using tb::GameCard;

namespace {

// The call order as the game defines it: 1..75, then 75 transpositions of two uniform draws.
std::array<int32_t, 75> ReferenceOrder(uint64_t seed) {
  engine::Random::InitState(seed);
  std::array<int32_t, 75> n{};
  for (int i = 0; i < 75; ++i) n[static_cast<size_t>(i)] = i + 1;
  for (int i = 0; i < 75; ++i) {
    const int a = engine::Random::Range(0, 75);
    const int b = engine::Random::Range(0, 75);
    std::swap(n[static_cast<size_t>(a)], n[static_cast<size_t>(b)]);
  }
  return n;
}

TEST(BingoNumberGenerator, CallOrderIsSeventyFiveTranspositionsOfTheEngineSource) {
  for (uint64_t seed : {1ull, 42ull, 20261223ull}) {
    const auto expected = ReferenceOrder(seed);
    const uint32_t nextAfterReference = engine::Random::NextUInt();

    engine::Random::InitState(seed);
    BingoNumberGenerator gen;
    gen.LastCallIndex = 17;
    gen.GenerateCallingNumbers();
    EXPECT_EQ(gen.Numbers, expected) << "seed " << seed;
    EXPECT_EQ(gen.LastCallIndex, -1);
    // Exactly 150 draws were taken: the source is where the reference left it.
    EXPECT_EQ(engine::Random::NextUInt(), nextAfterReference);

    std::set<int32_t> distinct(gen.Numbers.begin(), gen.Numbers.end());
    EXPECT_EQ(distinct.size(), 75u);
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), 75);
  }
}

TEST(BingoNumberGenerator, SameSeedSameOrderDifferentSeedDifferentOrder) {
  BingoNumberGenerator a, b, c;
  engine::Random::InitState(7);
  a.GenerateCallingNumbers();
  engine::Random::InitState(7);
  b.GenerateCallingNumbers();
  engine::Random::InitState(8);
  c.GenerateCallingNumbers();
  EXPECT_EQ(a.Numbers, b.Numbers);
  EXPECT_NE(a.Numbers, c.Numbers);
}

TEST(BingoNumberGenerator, SeventyFiveCallsThenMinusOneForever) {
  engine::Random::InitState(3);
  BingoNumberGenerator gen;
  EXPECT_TRUE(gen.AnyBallsLeft());
  gen.GenerateCallingNumbers();
  std::set<int32_t> called;
  for (int i = 0; i < 75; ++i) {
    ASSERT_TRUE(gen.AnyBallsLeft());
    const int32_t n = gen.GetNextNumberCall();
    EXPECT_EQ(n, gen.Numbers[static_cast<size_t>(i)]);
    called.insert(n);
  }
  EXPECT_EQ(called.size(), 75u);
  EXPECT_EQ(gen.LastCallIndex, 74);
  EXPECT_TRUE(gen.AnyBallsLeft());
  EXPECT_EQ(gen.GetNextNumberCall(), -1);
  EXPECT_EQ(gen.LastCallIndex, 75);
  EXPECT_FALSE(gen.AnyBallsLeft());
  EXPECT_EQ(gen.GetNextNumberCall(), -1);
  EXPECT_EQ(gen.LastCallIndex, 76);
}

class FreeNumberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    card = engine::GameObject::Create("card")->AddComponent<GameCard>();
    // Column 0 holds 1..5 (free square aside, the other columns as dealt).
    GameCard::Numbers n{};
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 5; ++col) n[static_cast<size_t>(col + 5 * row)] = col * 15 + row + 1;
    }
    n[12] = 0;
    card->SetNumbers(&n);
    // Call order: everything in ascending order.
    for (int i = 0; i < 75; ++i) gen.Numbers[static_cast<size_t>(i)] = i + 1;
  }
  engine::Engine engine;
  GameCard* card = nullptr;
  BingoNumberGenerator gen;
};

TEST_F(FreeNumberTest, NothingBeforeTheFirstCall) {
  EXPECT_EQ(gen.GetRandomFreeNumber(0, *card), -1);
}

TEST_F(FreeNumberTest, CandidatesStartAtTheCurrentBallAndSkipTheCardsColumn) {
  gen.LastCallIndex = 9;  // ball 10 is being called
  std::set<int32_t> seen;
  for (int i = 0; i < 400; ++i) seen.insert(gen.GetRandomFreeNumber(0, *card));
  // 10..15 remain in column B; 1..5 are on the card, 6..9 already called.
  EXPECT_EQ(seen, (std::set<int32_t>{10, 11, 12, 13, 14, 15}));
}

TEST_F(FreeNumberTest, MinusOneWhenTheRestOfTheColumnIsOnTheCard) {
  // Column B of the card becomes 11..15, and the calls have reached 11.
  for (int row = 0; row < 5; ++row) card->ChangeNumber(0, row, 11 + row);
  gen.LastCallIndex = 10;
  EXPECT_EQ(gen.GetRandomFreeNumber(0, *card), -1);
  gen.LastCallIndex = 9;  // 10 is the current ball: it still counts
  EXPECT_EQ(gen.GetRandomFreeNumber(0, *card), 10);
  gen.LastCallIndex = 75;
  EXPECT_EQ(gen.GetRandomFreeNumber(0, *card), -1);
}

TEST_F(FreeNumberTest, TheFreeSquareTakesNoCandidateAway) {
  gen.LastCallIndex = 30;  // ball 31; column N of the card holds 31, 32, free, 34, 35
  std::set<int32_t> seen;
  for (int i = 0; i < 600; ++i) seen.insert(gen.GetRandomFreeNumber(2, *card));
  std::set<int32_t> expected{33};
  for (int v = 36; v <= 45; ++v) expected.insert(v);
  EXPECT_EQ(seen, expected);
}

TEST(BingoNumberGenerator, DealtCardsKeepTheirColumnsAndFreeSquare) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    engine::Random::InitState(seed);
    const GameCard::Numbers n = BingoNumberGenerator::GenerateCardNumbers();
    EXPECT_EQ(n[12], 0);
    for (int col = 0; col < 5; ++col) {
      std::set<int32_t> column;
      for (int row = 0; row < 5; ++row) {
        const int32_t v = n[static_cast<size_t>(col + 5 * row)];
        if (col == 2 && row == 2) continue;
        EXPECT_GE(v, col * 15 + 1);
        EXPECT_LE(v, col * 15 + 15);
        column.insert(v);
      }
      EXPECT_EQ(column.size(), col == 2 ? 4u : 5u) << "seed " << seed << " column " << col;
    }
  }
}

TEST(BingoNumberGenerator, DealingKeepsDrawOrderAndRedrawsRepeats) {
  // Reproduce column B by hand: the first five distinct draws in [1, 16), in draw order.
  engine::Random::InitState(99);
  std::vector<int> first;
  while (first.size() < 5) {
    const int v = engine::Random::Range(1, 16);
    if (std::find(first.begin(), first.end(), v) == first.end()) first.push_back(v);
  }
  engine::Random::InitState(99);
  const GameCard::Numbers n = BingoNumberGenerator::GenerateCardNumbers();
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(n[static_cast<size_t>(5 * row)], first[static_cast<size_t>(row)]);
}

}  // namespace

// The powerup effects on one card: the tsunami's arithmetic as a table, the push with its new
// numbers and shells, the spreading blob, bomb and fire daubs, the coin fill and ice.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "cards/BingoNumberGenerator.h"
#include "cards/CardChecker.h"
#include "cards/CardGrid.h"
#include "cards/CardUtils.h"
#include "test_card_scene.h"

using namespace cardtest;
using tb::CardUtils;
using eDecal = GameCard::eDecal;

namespace {

class CardPowerups : public CardScene {
 protected:
  void SetUp() override {
    Deal(3);
    gc->BlobDaubAnimPrefab = SimplePrefab("blob");
    gc->DaubBomb1Prefab = SimplePrefab("bomb1");
    gc->DaubBomb2Prefab = SimplePrefab("bomb2");
    gc->DaubBombExplosionPrefab = SimplePrefab("explosion");
    gc->FireConnectAnimPrefab = SimplePrefab("fire_connect");
    gc->IceCardAnimPrefab = SimplePrefab("ice");
    gc->IceCardAnimsPool.SetPrefab(gc->IceCardAnimPrefab);
    gc->ShellsPool.SetPrefab(SimplePrefab("shell"));
    gc->CoinbowAnimPrefab = SimplePrefab("coinbow");
    gc->CoinbowAnimsPool.SetPrefab(gc->CoinbowAnimPrefab);
  }
  // Leaves only the listed squares open (and the rest daubed, without payouts).
  void OnlyOpen(GameCard& card, const std::vector<int>& open) {
    for (int i = 0; i < 25; ++i) card.Grid().CardNumbers[static_cast<size_t>(i)].Daubed = true;
    for (int i : open) card.Grid().CardNumbers[static_cast<size_t>(i)].Daubed = false;
  }
  int CountDaubed(const GameCard& card) const {
    int n = 0;
    for (const auto& s : card.Grid().CardNumbers) n += s.Daubed;
    return n;
  }
  void Seconds(float s) { engine.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
};

// ---- Tsunami arithmetic ---------------------------------------------------------------------

struct TsunamiCase {
  const char* name;
  std::vector<int> daubed;            // besides the free square
  std::vector<int> pendingBingoLine;  // squares of a pending bingo completed first (may be empty)
  std::vector<int> leave;             // expected -1
  std::vector<int> arrive;            // expected +1
};

// Index = column + 5 x row.
const std::vector<TsunamiCase> kTsunamiCases = {
    {"nothing daubed", {}, {}, {}, {}},
    {"columns 0 and 2 go to 3 and 4", {0, 2}, {}, {0, 2}, {3, 4}},
    {"a right-packed row stays", {3, 4}, {}, {}, {}},
    {"one daub in column 0 goes all the way", {15}, {}, {15}, {19}},
    {"column 1 fills the gap at column 2", {6, 8, 9}, {}, {6}, {7}},
    {"a full row stays", {20, 21, 22, 23, 24}, {}, {}, {}},
    {"the free square stays and is jumped", {10}, {}, {10}, {14}},
    {"beside the free square", {10, 11, 13}, {}, {10}, {14}},
    {"every row at once",
     {0, 5, 10, 16, 17, 21},
     {},
     {0, 5, 10, 16, 17, 21},
     {4, 9, 14, 18, 19, 24}},
    // Column 0 is a pending bingo: fixed. The daub at (1, 0) moves right past nothing fixed.
    {"a pending bingo stays put", {1}, {0, 5, 10, 15, 20}, {1}, {4}},
    // The pending row 3 is fixed; row 1's daubs move.
    {"a pending row stays and other rows move", {5, 6}, {15, 16, 17, 18, 19}, {5, 6}, {8, 9}},
};

// On the plain grid: the numbers 1..25 in index order (0 on the free square).
TEST(TsunamiArithmetic, ChangesTable) {
  for (const TsunamiCase& c : kTsunamiCases) {
    SCOPED_TRACE(c.name);
    tb::CardGrid grid;
    tb::CardGrid::Numbers numbers{};
    for (int i = 0; i < 25; ++i) numbers[static_cast<size_t>(i)] = i == 12 ? 0 : i + 1;
    grid.SetNumbers(numbers);
    tb::CardChecker checker;
    for (const int i : c.pendingBingoLine) grid.CardNumbers[static_cast<size_t>(i)].Daubed = true;
    if (!c.pendingBingoLine.empty()) {
      const int last = c.pendingBingoLine.back();
      ASSERT_TRUE(checker.AddBingos(
          grid, Vec3(static_cast<float>(last % 5), static_cast<float>(last / 5), 0)));
    }
    for (const int i : c.daubed) grid.CardNumbers[static_cast<size_t>(i)].Daubed = true;
    const std::array<int, 25> changes = CardUtils::CalculateTsunamiChanges(grid, checker);
    std::array<int, 25> expected{};
    for (const int i : c.leave) expected[static_cast<size_t>(i)] = -1;
    for (const int i : c.arrive) expected[static_cast<size_t>(i)] = 1;
    EXPECT_EQ(changes, expected);
  }
}

// The marks a tsunami washes off go back to the round's pool and are the ones the squares the
// daubs moved to get: a tsunami builds no marks.
TEST_F(CardPowerups, TsunamiMarksGoBackToThePoolAndServeTheNewSquares) {
  Play();
  GameCard& card = Card(0);
  card.DaubNumber(Vec3(0, 1, 0), false, false, false);
  card.DaubNumber(Vec3(2, 1, 0), false, false, false);
  engine.RunFrames(1);
  const std::set<const engine::MeshRenderer*> washed = {card.Look(0, 1).DaubMesh.Get(),
                                                        card.Look(2, 1).DaubMesh.Get()};
  ASSERT_EQ(washed.size(), 2u);
  ASSERT_EQ(washed.count(nullptr), 0u);
  const size_t marks = gc->DaubMarksPool.GetObjects().size();
  card.PushAllDaubsRight();
  EXPECT_FALSE(card.Look(0, 1).DaubMesh);
  EXPECT_FALSE(card.Look(2, 1).DaubMesh);
  const std::set<const engine::MeshRenderer*> moved = {card.Look(3, 1).DaubMesh.Get(),
                                                       card.Look(4, 1).DaubMesh.Get()};
  EXPECT_EQ(moved, washed);
  EXPECT_EQ(gc->DaubMarksPool.GetObjects().size(), marks);
  engine.RunFrames(1);
  for (const int x : {3, 4}) {
    ASSERT_TRUE(card.Look(x, 1).DaubMesh);
    EXPECT_TRUE(card.Look(x, 1).DaubMesh->gameObject().activeInHierarchy()) << "square " << x;
    EXPECT_EQ(card.Look(x, 1).DaubMesh->transform().parent()->parent(), &card.transform());
  }
}

TEST_F(CardPowerups, TsunamiKeepsTheDaubsOfEveryRowAndRenumbersWhatIsLeft) {
  tb::GamePlayState& play = Play();
  GameCard& card = Card(0);
  const int col0 = card.At(0, 1).Number;
  card.Grid().CardNumbers[5].Daubed = true;  // (0, 1)
  card.Grid().CardNumbers[7].Daubed = true;  // (2, 1)
  card.PushAllDaubsRight();
  EXPECT_FALSE(card.IsDaubed(0, 1));
  EXPECT_FALSE(card.IsDaubed(2, 1));
  EXPECT_TRUE(card.IsDaubed(3, 1));
  EXPECT_TRUE(card.IsDaubed(4, 1));
  // New numbers from the column's range, on no other square and not called yet.
  for (const int x : {0, 2}) {
    const int n = card.At(x, 1).Number;
    EXPECT_GE(n, x * 15 + 1);
    EXPECT_LE(n, x * 15 + 15);
    int seen = 0;
    for (const auto& s : card.Grid().CardNumbers) seen += s.Number == n;
    EXPECT_EQ(seen, 1);
  }
  EXPECT_NE(card.At(0, 1).Number, col0);
  (void)play;
}

TEST_F(CardPowerups, ASquareWithNoNumberLeftGetsAShellThatDaubsItWithoutExperience) {
  tb::GamePlayState& play = Play();
  GameCard& card = Card(0);
  // Call every B number that is not on the card: column 0 has nothing left to give.
  auto& generator = play.GetBingoNumberGenerator();
  while (generator.GetRandomFreeNumber(0, card) > 0 && generator.AnyBallsLeft()) {
    generator.GetNextNumberCall();
  }
  ASSERT_EQ(generator.GetRandomFreeNumber(0, card), -1);
  card.Grid().CardNumbers[0].Daubed = true;  // (0, 0) will be left behind
  const int number = card.At(0, 0).Number;
  const int xp = gc->GetXP();
  card.PushAllDaubsRight();
  EXPECT_FALSE(card.IsDaubed(0, 0));
  EXPECT_EQ(card.At(0, 0).Number, number);
  const int xpAfterPush = gc->GetXP();
  Seconds(1.1f);
  EXPECT_TRUE(card.IsDaubed(0, 0));
  EXPECT_EQ(gc->GetXP(), xpAfterPush) << "the shell's daub pays no experience";
  EXPECT_GT(xpAfterPush, xp) << "the arriving daub at (4, 0) does";
}

// ---- Spreading daubs ------------------------------------------------------------------------

TEST_F(CardPowerups, BlobOnTheLastOpenSquareDaubsJustThatAfterHalfASecond) {
  Play();
  GameCard& card = Card(0);
  OnlyOpen(card, {7});
  int done = 0;
  card.SpawnBlobDaub(Vec3(2, 1, 0), [&] { ++done; });
  EXPECT_TRUE(card.IsDaubed(2, 1)) << "reserved at once";
  const int daubs = Tally().Daubs;
  Seconds(0.4f);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Tally().Daubs, daubs) << "it pays only at the end";
  Seconds(0.2f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tally().Daubs, daubs + 1);
}

TEST_F(CardPowerups, BlobSpreadsToOneMoreSquare) {
  Play();
  GameCard& card = Card(1);
  OnlyOpen(card, {0, 1, 2, 3});
  int done = 0;
  card.SpawnBlobDaub(Vec3(0, 0, 0), [&] { ++done; });
  Seconds(1.1f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(CountDaubed(card), 23);
  EXPECT_TRUE(card.IsDaubed(0, 0));
}

TEST_F(CardPowerups, BombAndFireNeverPickTheTappedSquareOrOneTwice) {
  tb::GamePlayState& play = Play();
  for (int trial = 0; trial < 12; ++trial) {
    const bool fire = trial % 2 == 1;
    SCOPED_TRACE(fire ? "fire" : "bomb");
    GameCard& card = Card(trial % 3);
    OnlyOpen(card, {3, 8, 13});
    const int daubs = Tally().Daubs;
    int done = 0;
    if (fire) {
      card.SpawnFireDaub(Vec3(3, 0, 0), [&] { ++done; });
    } else {
      card.SpawnDaubsAway(Vec3(3, 0, 0), [&] { ++done; });
    }
    Seconds(2.2f);
    EXPECT_EQ(done, 1);
    // The tapped square and both others, each paid once.
    EXPECT_EQ(CountDaubed(card), 25);
    EXPECT_EQ(Tally().Daubs, daubs + 3);
  }
  (void)play;
}

TEST_F(CardPowerups, BombWithNothingElseOpenDaubsTheTappedSquareOnly) {
  Play();
  GameCard& card = Card(2);
  OnlyOpen(card, {24});
  int done = 0;
  card.SpawnDaubsAway(Vec3(4, 4, 0), [&] { ++done; });
  Seconds(1.05f);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(card.IsDaubed(4, 4));
}

// ---- Coins and ice --------------------------------------------------------------------------

TEST_F(CardPowerups, CoinFillLeavesPrizesAndDaubsAlone) {
  GameCard& card = Card(0);
  card.AddDecal(Vec3(0, 0, 0), eDecal::Chest, false);
  card.AddDecal(Vec3(1, 0, 0), eDecal::Bonus_B, false);
  card.AddDecal(Vec3(2, 0, 0), eDecal::Star, false);
  card.Grid().CardNumbers[3].Daubed = true;
  card.FillWithCoins();
  EXPECT_EQ(card.At(0, 0).Decal, eDecal::Chest);
  EXPECT_EQ(card.At(1, 0).Decal, eDecal::Bonus_B);
  EXPECT_EQ(card.At(2, 0).Decal, eDecal::Star);
  EXPECT_EQ(card.At(3, 0).Decal, eDecal::None);
  EXPECT_EQ(card.At(2, 2).Decal, eDecal::None) << "the free square is daubed";
  for (int i = 4; i < 25; ++i) {
    if (i == 12) continue;
    EXPECT_EQ(card.Grid().CardNumbers[static_cast<size_t>(i)].Decal, eDecal::Coin)
        << "square " << i;
  }
}

TEST_F(CardPowerups, IceSitsOnEveryCardForItsTime) {
  int done = 0;
  view->IceAllCards([&] { ++done; });
  auto count = [&] {
    int n = 0;
    for (int i = 0; i < view->GetCardCount(); ++i) {
      for (auto* t : Card(i).transform().children()) n += t->gameObject().name() == "spawnanim";
    }
    return n;
  };
  engine.RunFrames(1);
  EXPECT_EQ(count(), 3);
  Seconds(12.3f);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(done, 0);
  Seconds(0.3f);
  EXPECT_EQ(done, 1);
}

// A second ice plays the frost the first one handed back: nothing new is built.
TEST_F(CardPowerups, IceAgainReusesTheFrost) {
  view->IceAllCards();
  Seconds(12.6f);
  ASSERT_EQ(gc->IceCardAnimsPool.GetObjects().size(), 3u);
  for (const auto& o : gc->IceCardAnimsPool.GetObjects()) {
    ASSERT_TRUE(o.Get());
    EXPECT_FALSE(o->activeSelf()) << "handed back when its time was up";
  }
  view->IceAllCards();
  engine.RunFrames(1);
  EXPECT_EQ(gc->IceCardAnimsPool.GetObjects().size(), 3u);
  for (int i = 0; i < view->GetCardCount(); ++i) {
    int frost = 0;
    for (auto* t : Card(i).transform().children()) frost += t->gameObject().name() == "spawnanim";
    EXPECT_EQ(frost, 1) << "card " << i;
  }
}

// Card after card a rainbow over the card's middle for 2 s, each one handed back to the pool;
// the coins land on every card.
TEST_F(CardPowerups, CoinbowPlaysARainbowOverEachCardInTurn) {
  int done = 0;
  view->CoinbowAllCards([&] { ++done; });
  auto shown = [&] {
    int n = 0;
    for (const auto& o : gc->CoinbowAnimsPool.GetObjects()) n += o && o->activeSelf();
    return n;
  };
  engine.RunFrames(1);
  EXPECT_EQ(shown(), 1);
  Seconds(1.2f);  // the second and third cards' turns have begun
  EXPECT_EQ(shown(), 3);
  Seconds(3.0f);  // the last rainbow ended at about 3 s
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(done, 1);
  EXPECT_LE(gc->CoinbowAnimsPool.GetObjects().size(), 3u);
  for (int i = 0; i < view->GetCardCount(); ++i)
    EXPECT_EQ(Card(i).At(0, 0).Decal, eDecal::Coin) << "card " << i;
}

}  // namespace

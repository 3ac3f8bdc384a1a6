// The card model on a headless table dealt by seed: dealing, geometry, tap snapping, decals and
// what a daub pays, modes, the fire look and the drop onto the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cards/CardAtlas.h"
#include "catalogue/PowerupsManager.h"
#include "content/CardTemplates.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "root/StaticNames.h"
#include "test_card_scene.h"

using namespace cardtest;
using tb::GameCard;
using eDecal = GameCard::eDecal;
using eSpecial = GameCard::eSpecial;
using eCardMode = GameCard::eCardMode;

namespace {

// Builds a grid position: x is the column, y the row counted from the top, z stays 0. Square (3,
// 1) has index 3 + 5 * 1 = 8.
Vec3 G(int x, int y) { return Vec3(static_cast<float>(x), static_cast<float>(y), 0); }

// Looks at direct children alone and counts inactive ones too, so a zero means the object has left
// the card or is being destroyed; merely hiding it would still count.
int LiveChildrenNamed(GameCard& card, const std::string& name) {
  int n = 0;
  for (engine::Transform* child : card.transform().children()) {
    if (child->gameObject().name() == name && !child->gameObject().IsDestroying()) ++n;
  }
  return n;
}

// Ids of the batch's quads that still draw (hidden quads have all-zero indices).
std::set<int> DrawnIds(const tb::QuadBatch& batch) {
  // Works from the index data, not the stored ids, because a hidden quad keeps its slot and its
  // id. The result is a set, so two drawn quads with the same id would show up as one.
  std::set<int> ids;
  const auto& idx = batch.Indices();
  for (int slot = 0; slot < batch.NextFreeQuad(); ++slot) {
    bool drawn = false;
    // Six indices make one quad, so slot 2 covers entries 12 to 17. One non-zero index is enough:
    // even the quad in slot 0, which uses vertex 0, needs other vertices as well.
    for (int k = 0; k < 6; ++k) drawn |= idx[static_cast<size_t>(slot * 6 + k)] != 0;
    if (drawn) ids.insert(batch.Ids()[static_cast<size_t>(slot)]);
  }
  return ids;
}

// Gives the plain tests their own suite name; DecalPayout below derives from the same scene but
// takes parameters.
class CardTest : public CardScene {};

// Dealing already daubs the free squares, so the daub tally starts at the number of cards, not at
// zero. Tests that check the tally later compare it with a value read after the deal.
TEST_F(CardTest, DealtTableHasValidColumnsAndADaubedFreeSquare) {
  Deal(5);
  ASSERT_EQ(view->GameCards.size(), 5u);
  EXPECT_EQ(Tally().Daubs, 5);  // one free-square daub per card
  EXPECT_EQ(Tally().XP, 0);     // ...without experience
  std::set<std::vector<int>> distinctCards;
  for (int i = 0; i < 5; ++i) {
    GameCard& card = Card(i);
    EXPECT_EQ(card.gameObject().name(), "card" + std::to_string(i));
    std::vector<int> numbers;
    for (int col = 0; col < 5; ++col) {
      std::set<int> column;
      for (int row = 0; row < 5; ++row) {
        const GameCard::CardNumber& n = card.At(col, row);
        numbers.push_back(n.Number);
        // Squares are stored row by row even though this loop walks down the columns: (2, 2) is
        // index 12 and (4, 4) is index 24. The batches use the same index as quad id.
        EXPECT_EQ(n.Index, col + 5 * row);
        // The free square holds 0, outside the range 31 to 45 of its column, so it is left out
        // here and column 2 ends with four distinct numbers.
        if (col == 2 && row == 2) continue;
        EXPECT_FALSE(n.Daubed);
        EXPECT_GE(n.Number, col * 15 + 1);
        EXPECT_LE(n.Number, col * 15 + 15);
        column.insert(n.Number);
      }
      EXPECT_EQ(column.size(), col == 2 ? 4u : 5u);
    }
    // Whole cards are compared as number lists; five entries in the set at the end mean that no
    // two cards of the table are alike.
    distinctCards.insert(numbers);
    const GameCard::CardNumber& free = card.At(2, 2);
    EXPECT_TRUE(free.Daubed);
    EXPECT_EQ(free.Number, 0);
    EXPECT_TRUE(card.Look(2, 2).DaubMesh);  // the free square got a daub mark
    EXPECT_EQ(card.Look(2, 2).DaubMesh->sharedMaterial(), card.DaubMaterials[0]);
    // 24 number quads, none for the free square.
    ASSERT_NE(card.NumbersBatch.Get(), nullptr);
    const std::set<int> ids = DrawnIds(*card.NumbersBatch);
    EXPECT_EQ(ids.size(), 24u);
    EXPECT_EQ(ids.count(12), 0u);
    EXPECT_EQ(card.NumbersBatch->Material(), card.NumbersMaterial);
  }
  EXPECT_EQ(distinctCards.size(), 5u);
}

// The second table is dealt by hand from the same seed. The frame that clears away the old cards
// runs before the seeding, because a random draw between InitState and SpawnCards would shift the
// whole deal.
TEST_F(CardTest, SameSeedDealsTheSameTable) {
  Deal(3, 77);
  std::vector<int> first;
  for (int i = 0; i < 3; ++i) {
    for (const auto& n : Card(i).Grid().CardNumbers) first.push_back(n.Number);
  }
  view->DestroyCards();
  engine.RunFrames(1);
  engine::Random::InitState(77);
  view->SpawnCards(3);
  std::vector<int> second;
  for (int i = 0; i < 3; ++i) {
    for (const auto& n : Card(i).Grid().CardNumbers) second.push_back(n.Number);
  }
  EXPECT_EQ(first, second);
}

TEST_F(CardTest, NumberQuadsUseTheSheetRectangles) {
  Deal(3);
  GameCard& card = Card(0);
  ASSERT_TRUE(card.Symbols && !card.Symbols->empty()) << "number sheet was not generated";
  const tb::QuadBatch& batch = *card.NumbersBatch;
  // Slot 0 is square 0.
  ASSERT_EQ(batch.Ids()[0], 0);
  const int number = card.At(0, 0).Number;
  // Sprites are counted from 0 and numbers from 1, so number 1 uses sprite 0 and number 75 uses
  // sprite 74.
  const auto sprite = card.Symbols->FindFrom(tb::StaticNames::BingoNumberSpriteName, number - 1);
  ASSERT_TRUE(sprite);
  // Grid positions come in card units and the batch's vertices are a hundredth of that: the square
  // at x = -120 has its quad centred on -1.2. The sprite's half size is scaled by the same 0.01.
  const Vec3 centre = card.GridToLocal(G(0, 0)) * 0.01f;
  const float hx = 0.275f * sprite->Rect.width * 0.01f;
  const float hy = 0.275f * sprite->Rect.height * 0.01f;
  // Vertex 0 is the corner with the smallest x and y, vertex 3 the opposite one, so these two fix
  // the whole rectangle.
  EXPECT_NEAR(batch.Verts()[0].x, centre.x - hx, 1e-5);
  EXPECT_NEAR(batch.Verts()[0].y, centre.y - hy, 1e-5);
  EXPECT_NEAR(batch.Verts()[3].x, centre.x + hx, 1e-5);
  EXPECT_NEAR(batch.Verts()[3].y, centre.y + hy, 1e-5);
  const engine::Vec2 size = card.Symbols->TextureSize;
  // Texture coordinates are the sprite's pixel rectangle divided by the sheet's size; the left
  // edge is read from vertex 0 and the top of the range from vertex 3.
  EXPECT_NEAR(batch.UVs()[0].x, sprite->Rect.x / size.x, 1e-6);
  EXPECT_NEAR(batch.UVs()[3].y, (sprite->Rect.y + sprite->Rect.height) / size.y, 1e-6);
  EXPECT_FLOAT_EQ(card.NumbersBatch->transform().localPosition().z, -21.0f);
}

TEST_F(CardTest, MissingSheetDrawsNothingAndSaysSo) {
  Deal(3);
  // The capture has to exist before Init runs, since the message is written there.
  engine::ScopedLogCapture log;
  auto missing = tb::CardAtlas::Load("NoSuchSheet", TB_BINARY_DIR);
  EXPECT_TRUE(missing->empty());
  GameCard& card = Card(0);
  // This card was already dealt once, so the empty set below also shows that a second Init leaves
  // none of the earlier number quads drawn.
  card.Init(missing, missing, tb::BingoNumberGenerator::GenerateCardNumbers());
  EXPECT_TRUE(log.Contains("no number sheet"));
  EXPECT_TRUE(DrawnIds(*card.NumbersBatch).empty());
  EXPECT_EQ(card.At(2, 2).Number, 0);
  // Decals without a sheet: the value is set, no picture.
  card.AddDecal(G(0, 0), eDecal::Coin, false);
  EXPECT_EQ(card.At(0, 0).Decal, eDecal::Coin);
}

TEST_F(CardTest, GeometryMapsSquaresAndRayHits) {
  Deal(3);
  GameCard& card = Card(0);
  const float s = card.transform().localScale().x;
  const Vec3 p = card.transform().position();
  // The card is 300 units wide before scaling, which makes a square 60 units times the card's
  // scale.
  const float pitch = 300.0f * s / 5.0f;
  EXPECT_NEAR(card.GridToWorld(G(2, 2)).x, p.x, 1e-5);
  EXPECT_NEAR(card.GridToWorld(G(0, 0)).x, p.x - 2 * pitch, 1e-5);
  // Rows count downwards while world y points up, so row 0 lies two pitches above the centre and
  // row 3 one pitch below it.
  EXPECT_NEAR(card.GridToWorld(G(0, 0)).y, p.y + 2 * pitch, 1e-5);
  EXPECT_NEAR(card.GridToWorld(G(4, 3)).y, p.y - pitch, 1e-5);
  // The z of a grid position is not a square; it is added to the card's own z.
  EXPECT_NEAR(card.GridToWorld(Vec3(1, 1, -3)).z, p.z - 3, 1e-5);
  // Local: 60 card units a square, with the grid 8 units below the card's centre.
  EXPECT_NEAR(card.GridToLocal(G(0, 0)).x, -120.0f, 1e-3);
  // The 8 unit shift shows in local y: 120 - 8 = 112 for the top row and -120 - 8 = -128 for the
  // bottom one. The world positions above are checked without that shift, so the two mappings are
  // not interchangeable.
  EXPECT_NEAR(card.GridToLocal(G(0, 0)).y, 112.0f, 1e-3);
  EXPECT_NEAR(card.GridToLocal(G(4, 4)).y, -128.0f, 1e-3);

  engine::Collider* collider = card.GetCollider();
  ASSERT_NE(collider, nullptr);
  const float half = 150.0f * s;
  // A small step off the border, scaled with the card, so that no test point lies exactly on an
  // edge where rounding could decide the square.
  const float e = 0.001f * s;
  struct Case {
    float dx, dy;
    int x, y;
  } cases[] = {
      {-half + e, half - e, 0, 0},  // just inside the top-left corner
      {half - e, -half + e, 4, 4},  // just inside the bottom-right corner
      {0, 0, 2, 2},                 // the centre
      {-half - e, 0, -1, 2},        // left of the card
      {0, -half - e, 2, 5},         // below the card
      {half + e, half + e, 5, -1},  // beyond the top-right corner
  };
  for (const Case& c : cases) {
    engine::RaycastHit hit;
    hit.collider = collider;
    hit.transform = &card.transform();
    hit.point = p + Vec3(c.dx, c.dy, -0.25f);
    // Positions must be rounded down, not towards zero. A point just left of the card is about
    // -0.00002 squares from the edge and has to give column -1; cutting off the fraction would
    // give 0 and count the miss as a hit on the first column.
    const Vec3 g = GameCard::RayToGridPos(hit);
    EXPECT_EQ(static_cast<int>(g.x), c.x) << c.dx << "," << c.dy;
    EXPECT_EQ(static_cast<int>(g.y), c.y) << c.dx << "," << c.dy;
    // The depth of the hit is passed through unchanged.
    EXPECT_FLOAT_EQ(g.z, hit.point.z);
    EXPECT_EQ(GameCard::IsOnCard(g), c.x >= 0 && c.x < 5 && c.y >= 0 && c.y < 5);
  }
}

// The reach is one square in each direction, diagonals included: from (3, 1), the tap at (2, 2) is
// one column and one row away and snaps, while (1, 1) is two columns away and (3, 3) two rows
// away.
TEST_F(CardTest, TapsSnapToTheCalledNumberWithinOneSquare) {
  Deal(3);
  GameCard& card = Card(0);
  const int called = card.At(3, 1).Number;
  struct Case {
    int tx, ty;
    bool found;
  } cases[] = {
      {3, 1, true}, {2, 0, true},  {4, 2, true},  {2, 2, true},
      {4, 0, true}, {1, 1, false}, {3, 3, false}, {0, 4, false},
  };
  for (const Case& c : cases) {
    // The tap is passed by reference and is rewritten to the found square on success, so each case
    // needs a fresh copy.
    Vec3 tap = G(c.tx, c.ty);
    EXPECT_EQ(card.IsNumberPresentAndAvailable(tap, called), c.found) << c.tx << "," << c.ty;
    if (c.found) {
      EXPECT_EQ(tap, G(3, 1));
    } else {
      EXPECT_EQ(tap, G(c.tx, c.ty));  // untouched
    }
  }
  // Once daubed, a neighbour tap finds nothing.
  card.Daub(3, 1);
  Vec3 tap = G(2, 1);
  EXPECT_FALSE(card.IsNumberPresentAndAvailable(tap, called));
  EXPECT_EQ(tap, G(2, 1));
  // This overload takes no tap and asks about the card as a whole; the daubed square no longer
  // counts there either.
  EXPECT_FALSE(card.IsNumberPresentAndAvailable(called));
  // Off the grid on purpose, so that any write to the output on failure would be noticed.
  Vec3 found(9, 9, 0);
  EXPECT_FALSE(card.GetGridPosOfAvailableNumber(found, called));
  EXPECT_EQ(found, Vec3(9, 9, 0));
}

TEST_F(CardTest, SnappingPrefersTheUpperRowThenTheLeftColumn) {
  Deal(3);
  GameCard& card = Card(0);
  // Give two squares in reach of (2, 1) the same number.
  const int number = card.At(1, 2).Number;
  // ChangeNumber accepts a number from another column, which is what makes a duplicate possible
  // here. Dealt cards never have one, as the columns use separate ranges.
  card.ChangeNumber(3, 0, number);
  Vec3 tap = G(2, 1);
  ASSERT_TRUE(card.IsNumberPresentAndAvailable(tap, number));
  // Both candidates are diagonal neighbours of the tap, so distance cannot decide. Row 0 beats row
  // 2 although it lies further right; next, with two matches in row 0, column 1 beats column 3.
  EXPECT_EQ(tap, G(3, 0));
  card.ChangeNumber(1, 0, number);
  tap = G(2, 1);
  ASSERT_TRUE(card.IsNumberPresentAndAvailable(tap, number));
  EXPECT_EQ(tap, G(1, 0));
}

TEST_F(CardTest, DaubPaysExperienceAndCountsDaubs) {
  Deal(3);
  tb::GamePlayState& play = Play();
  (void)play;
  GameCard& card = Card(0);
  const int xpBefore = gc->GetXP();
  const int daubs = Tally().Daubs;
  // The amount depends on the random source, so the test asks for it first and then seeds again to
  // let the daub make the same draws. An extra draw placed before the experience draw in the daub
  // would break this match.
  engine::Random::InitState(5);
  const int xp = tb::PowerupsManager::GetXPValue(tb::Rarevu::Instance().CurrentRoom);
  engine::Random::InitState(5);
  // The three flags after the square choose, in order, whether the daub pays experience, whether
  // it is animated and whether a special on the square is ignored.
  card.DaubNumber(G(0, 0), true, false, false);
  EXPECT_TRUE(card.At(0, 0).Daubed);
  EXPECT_EQ(gc->GetXP(), xpBefore + xp);
  EXPECT_EQ(Tally().XP, gc->GetXP());
  EXPECT_EQ(Tally().Daubs, daubs + 1);
  EXPECT_EQ(LiveChildrenNamed(card, "xp"), 1);
  // Without experience: no XP, no riser.
  card.DaubNumber(G(1, 0), false, false, false);
  EXPECT_EQ(gc->GetXP(), xpBefore + xp);
  EXPECT_EQ(LiveChildrenNamed(card, "xp"), 1);
  EXPECT_EQ(Tally().Daubs, daubs + 2);
}

TEST_F(CardTest, DaubMarkAppearsAfterItsAnimation) {
  Deal(3);
  // The free square's own splash would otherwise still be a child named "daub_anim" and spoil the
  // count of one below.
  engine.RunFrames(61);  // the deal's free-square splash is over
  GameCard& card = Card(0);
  card.DaubNumber(G(0, 0), false, true, false);
  ASSERT_TRUE(card.Look(0, 0).DaubMesh);
  engine::GameObject& drawn = card.Look(0, 0).DaubMesh->gameObject();
  // The mesh sits on a child of the mark. The parent carries the position checked at the end, and
  // the drawn child is what stays inactive until the animation is over.
  engine::GameObject& mark = drawn.transform().parent()->gameObject();
  EXPECT_EQ(mark.name(), "daub");
  EXPECT_FALSE(drawn.activeInHierarchy());
  EXPECT_EQ(LiveChildrenNamed(card, "daub_anim"), 1);
  // At 60 frames a second the animation lasts one second: after 59 frames the mark must still be
  // hidden, and two more frames step safely past frame 60.
  engine.RunFrames(59);
  EXPECT_FALSE(drawn.activeInHierarchy());
  engine.RunFrames(2);
  EXPECT_TRUE(drawn.activeInHierarchy());
  EXPECT_EQ(LiveChildrenNamed(card, "daub_anim"), 0);  // back in the pool
  const Vec3 expected = card.GridToLocal(G(0, 0)) - Vec3(0, 0, 18);
  EXPECT_NEAR(mark.transform().localPosition().x, expected.x, 1e-4);
  EXPECT_NEAR(mark.transform().localPosition().z, expected.z, 1e-4);
}

struct DecalCase {
  eDecal decal;
  // Here coins is a yes or no, because the amount is random and is worked out in the test; the
  // other fields are the exact counts expected from one daub.
  int coins, chests, stars, letters, coinSquares;
};

// Uses the same dealt table as CardTest, but runs its test once for each DecalCase listed below.
class DecalPayout : public CardScene, public ::testing::WithParamInterface<DecalCase> {};

TEST_P(DecalPayout, DaubPaysTheDecalAndKeepsItsValue) {
  const DecalCase c = GetParam();
  Deal(3);
  Play();
  GameCard& card = Card(1);
  const Vec3 square = G(4, 4);
  card.AddDecal(square, c.decal, false);
  // The decal was added with its last argument false, so the mesh is brought up to date by hand
  // before the batch's indices are read. Square (4, 4) has quad id 4 + 5 * 4 = 24.
  card.UpdateDecalsMesh();
  if (c.decal != eDecal::Bonus && c.decal != eDecal::None) {
    ASSERT_EQ(DrawnIds(*card.DecalsBatch).count(24), 1u);
  }
  // Letters and coin squares are compared as differences from this copy. Chests and stars are
  // compared as totals, which relies on the round starting with none.
  const tb::RoundData before = Tally();
  const int coinsBefore = gc->GetCoins();
  // Seeded twice for the same reason as in the experience test: one run to learn the amount, one
  // for the daub. Experience is switched off in the daub, so its draw cannot come before the coin
  // draw.
  engine::Random::InitState(11);
  int expectedCoins = 0;
  if (c.coins)
    expectedCoins = tb::PowerupsManager::GetCoinValues(tb::Rarevu::Instance().CurrentRoom);
  engine::Random::InitState(11);
  card.DaubNumber(square, false, false, false);
  EXPECT_EQ(gc->GetCoins() - coinsBefore, expectedCoins);
  if (c.coins) {
    EXPECT_GT(expectedCoins, 0);
  }
  EXPECT_EQ(Tally().Coins, gc->GetCoins());
  EXPECT_EQ(gc->GetChests(), c.chests);
  EXPECT_EQ(gc->GetStars(), c.stars);
  EXPECT_EQ(Tally().BonusLettersCollected - before.BonusLettersCollected, c.letters);
  EXPECT_EQ(Tally().CoinSquares - before.CoinSquares, c.coinSquares);
  EXPECT_EQ(card.At(4, 4).Decal, c.decal);  // the value stays
  // A paying decal's picture goes; a Bonus decal pays nothing and keeps its picture.
  EXPECT_EQ(DrawnIds(*card.DecalsBatch).count(24), c.decal == eDecal::Bonus ? 1u : 0u);
  if (c.coins) {
    ASSERT_EQ(LiveChildrenNamed(card, "riser"), 1);
    EXPECT_EQ(LiveChildrenNamed(card, "sdaub_anim"), 1);
    engine.RunFrames(121);  // 2 s: the coin splash goes back to its pool
    EXPECT_EQ(LiveChildrenNamed(card, "sdaub_anim"), 0);
  }
}

// The numbers follow the field order of DecalCase. Coin, for example, pays coins, no chest, star
// or letter, and adds one coin square; Bonus leaves all of them at zero.
INSTANTIATE_TEST_SUITE_P(Decals, DecalPayout,
                         ::testing::Values(DecalCase{eDecal::Coin, 1, 0, 0, 0, 1},
                                           DecalCase{eDecal::Chest, 0, 1, 0, 0, 0},
                                           DecalCase{eDecal::Star, 0, 0, 1, 0, 0},
                                           DecalCase{eDecal::Bonus_B, 0, 0, 0, 1, 0},
                                           DecalCase{eDecal::Bonus_S, 0, 0, 0, 1, 0},
                                           DecalCase{eDecal::Bonus, 0, 0, 0, 0, 0}));

TEST_F(CardTest, StarFliesToTheHudIconInHalfASecond) {
  Deal(3);
  Play();
  // The star is looked for under the canvas, not under the card, so a canvas and an icon to aim at
  // must be in place before the daub.
  GameObject* canvasObj = GameObject::Create("canvas");
  canvasObj->AddComponent<engine::Canvas>();
  GameObject* icon = GameObject::Create("stars_icon", &canvasObj->transform());
  icon->transform().SetLocalPosition(Vec3(800, 450, 0));
  gc->UICanvas = canvasObj;
  gc->StarsIcon = icon;
  GameCard& card = Card(0);
  card.AddDecal(G(1, 1), eDecal::Star, false);
  card.DaubNumber(G(1, 1), false, false, false);
  engine::Transform* star = canvasObj->transform().Find("star_anim");
  ASSERT_NE(star, nullptr);
  // Read before any frame runs, so this is the true start of the flight.
  const Vec3 start = star->localPosition();
  EXPECT_NEAR(star->localScale().x, card.transform().localScale().x * 120.0f, 1e-4);
  engine.RunFrames(15);  // d = 0.5 after 15 frames of 1/30 each
  const Vec3 mid = star->localPosition();
  // Movement is linear: from x = 200 to 800 the star would be at 500 halfway. The tolerance of one
  // unit leaves room for rounding in the steps.
  EXPECT_NEAR(mid.x, start.x + (800 - start.x) * 0.5f, 1.0f);
  EXPECT_NEAR(mid.y, start.y + (450 - start.y) * 0.5f, 1.0f);
  // 15 + 16 = 31 frames, one more than the 30 the flight takes, so the arrival has been handled.
  engine.RunFrames(16);
  EXPECT_EQ(canvasObj->transform().Find("star_anim"), nullptr);  // back in the pool
  EXPECT_EQ(gc->GetStars(), 1);
}

TEST_F(CardTest, TheFifthLetterUnlocksTheBonusRound) {
  Deal(3);
  Play();
  GameObject* overlay = GameObject::Create("overlay");
  overlay->SetActive(false);
  gc->BonusUnlockOverlay = overlay;
  for (int i = 0; i < 5; ++i) gc->HUDBonusLetters.push_back(GameObject::Create("letter"));
  GameCard& card = Card(0);
  card.AddDecal(G(0, 0), eDecal::Bonus_B, false);
  card.AddDecal(G(4, 0), eDecal::Bonus_S, false);
  // Starts the count at 3 so that two daubs are enough: the first makes 4 and must unlock nothing,
  // the second makes 5.
  Tally().BonusLettersCollected = 3;
  card.DaubNumber(G(0, 0), false, false, false);
  // 80 frames are longer than the 1.2 s delay (72 frames), so an overlay wrongly triggered by the
  // fourth letter would have appeared by now.
  engine.RunFrames(80);
  EXPECT_EQ(Tally().BonusLettersCollected, 4);
  EXPECT_FALSE(overlay->activeSelf());
  card.DaubNumber(G(4, 0), false, false, false);
  engine.RunFrames(70);
  EXPECT_FALSE(overlay->activeSelf());  // 1.2 s have not passed
  // 70 + 5 = 75 frames, or 1.25 s, which is just past the delay.
  engine.RunFrames(5);
  EXPECT_TRUE(overlay->activeSelf());
  for (const auto& letter : gc->HUDBonusLetters) EXPECT_FALSE(letter->activeSelf());
}

TEST_F(CardTest, RiserTextsNameTheirAmounts) {
  Deal(3);
  Play();
  GameCard& card = Card(0);
  card.SpawnCoins(G(1, 1), 25);
  card.SpawnXP(G(1, 1), 40);
  std::set<std::string> texts;
  for (engine::Transform* child : card.transform().children()) {
    // The fixture's bare templates carry the text on the riser itself. The game's templates are
    // searched through their children instead, as in ShownRisers.
    if (auto* t = child->gameObject().GetComponent<engine::Text>()) {
      if (child->gameObject().name() == "riser" || child->gameObject().name() == "xp") {
        texts.insert(t->text);
      }
    }
  }
  EXPECT_EQ(texts, (std::set<std::string>{"+25COINS", "+40XP"}));
}

// The shown texts of the risers named `name` on every card.
std::multiset<std::string> ShownRisers(tb::GameCardsView& view, const std::string& name) {
  // A multiset keeps equal texts apart, so two risers reading "+5COINS" count as two.
  std::multiset<std::string> shown;
  for (int i = 0; i < view.GetCardCount(); ++i) {
    for (engine::Transform* child : view.GetCard(i)->transform().children()) {
      engine::GameObject& o = child->gameObject();
      if (o.name() != name || !o.activeInHierarchy()) continue;
      auto* t = o.GetComponentInChildren<engine::Text>(true);
      // The search includes inactive children, and the check after it then drops a text that is
      // switched off. A folded riser may therefore stay an active object and still not be
      // reported.
      if (t && t->isActiveAndEnabled()) shown.insert(t->text);
    }
  }
  return shown;
}

// Experience risers shown together (a powerup daubing many squares on several cards) read as one
// total; one shown later stands on its own, and coins are never folded.
TEST_F(CardTest, ExperienceRisersShownTogetherReadAsOneTotal) {
  Deal(3);
  // The game's own riser templates, not the fixture's bare ones.
  gc->XPPrefab = tb::content::XPRiserPrefab();
  gc->CoinsPrefab = tb::content::CoinsRiserPrefab();
  // The pool gets the new template too, and before the first spawn, so that the risers below are
  // made from it.
  gc->XPTextPool.SetPrefab(gc->XPPrefab);
  gc->CoinsTextPool.SetPrefab(gc->CoinsPrefab);
  Play();
  engine.RunFrames(1);
  Card(0).SpawnXP(G(0, 0), 2);
  Card(0).SpawnXP(G(1, 3), 2);
  Card(1).SpawnXP(G(4, 4), 2);
  Card(2).SpawnXP(G(2, 1), 3);
  engine.RunFrames(1);
  // The first four add up to 2 + 2 + 2 + 3 = 9; this one joins them and makes 11, although the
  // risers belong to three different cards.
  Card(1).SpawnXP(G(0, 2), 2);  // a frame later, still together
  engine.RunFrames(1);
  EXPECT_EQ(ShownRisers(*view, "xp"), (std::multiset<std::string>{"+11XP"}));
  // A second later the old total is still on show, but it takes in no more, so the next riser
  // starts its own.
  engine.RunFrames(60);
  Card(2).SpawnXP(G(3, 3), 2);
  engine.RunFrames(1);
  EXPECT_EQ(ShownRisers(*view, "xp"), (std::multiset<std::string>{"+11XP", "+2XP"}));
  // These two are on different cards. On one card coin risers can fold when its line is full,
  // which the next test covers.
  Card(0).SpawnCoins(G(1, 1), 5);
  Card(1).SpawnCoins(G(1, 1), 5);
  engine.RunFrames(1);
  EXPECT_EQ(ShownRisers(*view, "riser"), (std::multiset<std::string>{"+5COINS", "+5COINS"}));
  // Back in the pool and handed out again, the folded ones show once more.
  engine.RunFrames(60 * 3);
  EXPECT_TRUE(ShownRisers(*view, "xp").empty());
  // Five risers of 2 make 10. A reused riser that kept its folded state or its old sum would hide
  // the total or change it.
  for (int i = 0; i < 5; ++i) Card(i % 3).SpawnXP(G(i, 0), 2);
  engine.RunFrames(1);
  EXPECT_EQ(ShownRisers(*view, "xp"), (std::multiset<std::string>{"+10XP"}));
  engine.RunFrames(60);
  Card(0).SpawnXP(G(2, 2), 2);
  Card(1).SpawnXP(G(2, 2), 2);
  engine.RunFrames(1);
  EXPECT_EQ(ShownRisers(*view, "xp"), (std::multiset<std::string>{"+10XP", "+4XP"}));
}

// The boxes (card units, along the band's line) of the risers shown on a card.
struct RiserSpan {
  std::string text;
  // Left edge, right edge and height of the riser, all relative to the card's centre.
  float lo, hi, y;
};
std::vector<RiserSpan> ShownRiserSpans(tb::GameCard& card) {
  std::vector<RiserSpan> spans;
  for (engine::Transform* child : card.transform().children()) {
    engine::GameObject& o = child->gameObject();
    if ((o.name() != "xp" && o.name() != "riser") || !o.activeInHierarchy()) continue;
    auto* t = o.GetComponentInChildren<engine::Text>(true);
    if (!t || !t->isActiveAndEnabled()) continue;
    // Half the text's width in card units, after both the riser's and the text's scale: a width of
    // 200 with scales 0.5 and 1 gives 50. The text is taken to sit on an object right below the
    // riser, centred on it; on the riser itself its scale would count twice.
    const float half = t->worldSize.x * child->localScale().x * t->transform().localScale().x / 2;
    const float x = child->localPosition().x;
    spans.push_back({t->text, x - half, x + half, child->localPosition().y});
  }
  return spans;
}

// A card's risers share one line above its numbers, inside its frame and apart; with no room
// left a coin riser folds into another, so the coins shown still add up.
TEST_F(CardTest, RisersOnOneCardStandApartAboveTheNumbersAndFoldWhenFull) {
  Deal(3);
  gc->XPPrefab = tb::content::XPRiserPrefab();
  gc->CoinsPrefab = tb::content::CoinsRiserPrefab();
  gc->XPTextPool.SetPrefab(gc->XPPrefab);
  gc->CoinsTextPool.SetPrefab(gc->CoinsPrefab);
  Play();
  engine.RunFrames(1);
  GameCard& card = Card(1);
  // The top edge of the numbers, in card units.
  const float numbersTop =
      card.GridToLocal(G(0, 0)).y + (card.GridToLocal(G(0, 0)).y - card.GridToLocal(G(0, 1)).y) / 2;
  // Three coin risers and one experience riser start from squares spread over the card, yet all
  // must end up on the line above the numbers, whose top edge is at 112 + 30 = 142.
  card.SpawnCoins(G(0, 3), 5);
  card.SpawnXP(G(0, 3), 7);
  card.SpawnCoins(G(4, 1), 5);
  card.SpawnCoins(G(2, 4), 5);
  // Checked right after spawning and again after each of two frames, so a riser may not overlap
  // for a moment before it is put in its place.
  for (int frame = 0; frame < 3; ++frame) {
    const std::vector<RiserSpan> spans = ShownRiserSpans(card);
    // How many coin risers remain depends on the text widths, so the number is left open; at least
    // one coin riser and the experience riser must show.
    ASSERT_GE(spans.size(), 2u);
    int coins = 0, xp = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
      SCOPED_TRACE(spans[i].text);
      // Inside the card's frame (280 wide, its rim 4 beyond), clear of the numbers below.
      EXPECT_GE(spans[i].lo, -144.0f);
      EXPECT_LE(spans[i].hi, 144.0f);
      EXPECT_GT(spans[i].y, numbersTop);
      EXPECT_GT(spans[i].hi - spans[i].lo, 60.0f);
      for (size_t j = i + 1; j < spans.size(); ++j) {
        // Touching edges are allowed; overlapping ones are not.
        EXPECT_TRUE(spans[i].hi <= spans[j].lo || spans[j].hi <= spans[i].lo)
            << "meets " << spans[j].text;
      }
      // Skips the plus sign; stoi then stops at the first letter, so "+15COINS" gives 15.
      const int amount = std::stoi(spans[i].text.substr(1));
      (spans[i].text.find("COINS") != std::string::npos ? coins : xp) += amount;
    }
    // Three times 5 must come out as 15 whether the coins stand apart or were folded into fewer
    // risers.
    EXPECT_EQ(coins, 15);
    EXPECT_EQ(xp, 7);
    engine.RunFrames(1);
  }
}

TEST_F(CardTest, DecalsGoOnEmptySquaresThenReplaceCoinsThenAreSkipped) {
  Deal(3);
  GameCard& card = Card(0);
  // Leave two open squares: (0, 0) with a chest, (1, 0) with a coin.
  for (int i = 0; i < 25; ++i) {
    // Index i is column i % 5 and row i / 5, so sparing 0 and 1 leaves the first two squares of
    // the top row open.
    if (i != 0 && i != 1) card.Daub(i % 5, i / 5);
  }
  card.AddDecal(G(0, 0), eDecal::Chest, false);
  card.AddDecal(G(1, 0), eDecal::Coin, false);
  // Neither open square is empty. A chest is not given up for another decal but a coin is, so the
  // random search has one possible answer.
  const auto find = card.GetRandomDecalIndex(eDecal::Star);
  ASSERT_TRUE(find);
  EXPECT_EQ(find->Pos, engine::Vec2(1, 0));
  EXPECT_EQ(find->Replacement, eDecal::Coin);
  // With -1 the card picks the square itself; the tests below pass an index from 0 to 24 to fix
  // it.
  card.SetDecals({eDecal::Bonus_N}, true, -1);
  EXPECT_EQ(card.At(1, 0).Decal, eDecal::Bonus_N);
  // No coin left: the next decal has nowhere to go.
  EXPECT_FALSE(card.GetRandomDecalIndex(eDecal::Coin));
  card.SetDecals({eDecal::Coin}, true, -1);
  EXPECT_EQ(card.At(0, 0).Decal, eDecal::Chest);
  EXPECT_EQ(card.At(1, 0).Decal, eDecal::Bonus_N);
  // A special also keeps decals away.
  GameCard& other = Card(1);
  for (int i = 1; i < 25; ++i) other.Daub(i % 5, i / 5);
  other.AddSpecial(G(0, 0), eSpecial::InstantBingo);
  EXPECT_FALSE(other.GetRandomDecalIndex(eDecal::Coin));
  // Picking a square to daub asks only for an undaubed one, so the special that blocks decals does
  // not matter here.
  EXPECT_TRUE(other.GetRandomDaubIndex());
  other.Daub(0, 0);
  EXPECT_FALSE(other.GetRandomDaubIndex());
}

TEST_F(CardTest, ChestsAndStarsLandAfterTheirDropAnimation) {
  Deal(3);
  GameCard& card = Card(2);
  // Index 7 is square (2, 1): 7 % 5 = 2 and 7 / 5 = 1.
  card.SetDecals({eDecal::Chest}, true, 7);
  EXPECT_EQ(card.At(2, 1).Decal, eDecal::None);
  EXPECT_EQ(LiveChildrenNamed(card, "spawnanim"), 1);
  // The drop takes 2 s, or 120 frames. Until then the square's value stays None, so code reading
  // the grid sees no chest while it is still falling.
  engine.RunFrames(119);
  EXPECT_EQ(card.At(2, 1).Decal, eDecal::None);
  engine.RunFrames(2);
  EXPECT_EQ(card.At(2, 1).Decal, eDecal::Chest);
  EXPECT_EQ(DrawnIds(*card.DecalsBatch).count(7), 1u);
  // The effect object is checked one frame later than the landed decal, which gives its removal
  // time to take effect.
  engine.RunFrames(1);
  EXPECT_EQ(LiveChildrenNamed(card, "spawnanim"), 0);
  // Coins appear at once, with a 2.5 s spill.
  card.SetDecals({eDecal::Coin}, true, 8);
  EXPECT_EQ(card.At(3, 1).Decal, eDecal::Coin);
  EXPECT_FLOAT_EQ(card.DecalsBatch->transform().localPosition().z, -18.0f);
}

// A drop's effect object goes back to its pool when the drop is done, and the next drop takes it
// up again; two drops at once each have their own.
TEST_F(CardTest, DecalDropEffectsAreReusedOnceDone) {
  Deal(3);
  GameCard& card = Card(1);
  auto drops = [&] {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* t : card.transform().children()) {
      engine::GameObject& o = t->gameObject();
      // A pooled effect is inactive, so activeSelf separates the drops in progress from those
      // waiting to be reused.
      if (o.name() == "spawnanim" && o.activeSelf() && !o.IsDestroying()) out.push_back(&o);
    }
    return out;
  };
  card.SetDecals({eDecal::Coin}, true, 4);
  ASSERT_EQ(drops().size(), 1u);
  // A handle, not a plain pointer, because it can be tested after the object's end; the check for
  // reuse below needs to tell a destroyed object from an inactive one.
  const engine::Handle<engine::GameObject> first = drops()[0];
  // The first spill is still running, so the pool cannot hand out the same object again and a
  // second one must appear.
  card.SetDecals({eDecal::Coin}, true, 9);
  ASSERT_EQ(drops().size(), 2u);
  EXPECT_NE(drops()[0], drops()[1]);
  engine.RunFrames(160);  // the 2.5 s spills are over
  EXPECT_TRUE(drops().empty());
  ASSERT_TRUE(first) << "the spill was destroyed instead of put back";
  EXPECT_FALSE(first->activeSelf());
  card.SetDecals({eDecal::Coin}, true, 14);
  ASSERT_EQ(drops().size(), 1u);
  // The same object as in the first drop shows that it was taken from the pool and not created
  // anew.
  EXPECT_EQ(drops()[0], first.Get());
  EXPECT_EQ(card.At(4, 2).Decal, eDecal::Coin);
}

TEST_F(CardTest, RemoveDecalHidesItsQuad) {
  Deal(3);
  GameCard& card = Card(0);
  card.SetDecals({eDecal::Coin}, true, 3);
  ASSERT_EQ(DrawnIds(*card.DecalsBatch).count(3), 1u);
  card.RemoveDecal(3, 0);
  EXPECT_EQ(card.At(3, 0).Decal, eDecal::None);
  EXPECT_EQ(DrawnIds(*card.DecalsBatch).count(3), 0u);
  card.RemoveDecal(3, 0);  // nothing there: nothing happens
  // update = true replaces the quad in its slot instead of adding one.
  card.AddDecal(G(3, 0), eDecal::Star, true);
  // Counted after the star has been added, so a chest that took a new slot would raise the number.
  const int quads = card.DecalsBatch->NextFreeQuad();
  card.AddDecal(G(3, 0), eDecal::Chest, true);
  EXPECT_EQ(card.DecalsBatch->NextFreeQuad(), quads);
}

TEST_F(CardTest, SpecialsStayWhenIgnored) {
  Deal(3);
  Play();
  GameCard& card = Card(0);
  card.AddSpecial(G(0, 1), eSpecial::InstantBingo);
  ASSERT_TRUE(card.Look(0, 1).SpecialObj);
  EXPECT_EQ(card.Look(0, 1).SpecialObj->name(), "special");
  // The last flag makes the daub ignore the special: both its value and its object stay, and no
  // bingo is awarded.
  card.DaubNumber(G(0, 1), true, false, true);
  EXPECT_EQ(card.At(0, 1).Special, eSpecial::InstantBingo);
  engine.RunFrames(1);
  EXPECT_TRUE(card.Look(0, 1).SpecialObj);
  EXPECT_FALSE(card.At(0, 0).Daubed);  // no instant bingo happened
}

TEST_F(CardTest, BlackoutModeRecordsNoBingosAndTheLastDaubFillsTheCard) {
  Deal(3);
  Play();
  GameCard& card = Card(0);
  card.SetBlackoutMode();
  EXPECT_EQ(card.CardFront->material().mainTexture(), card.CardFrontTextures[1]);
  // Switching the mode also repaints marks that are already on the card, here the free square's
  // from the deal.
  EXPECT_EQ(card.Look(2, 2).DaubMesh->sharedMaterial(), card.DaubMaterials[4]);
  // A full top row would be a bingo in the normal mode; in blackout mode the checker must record
  // nothing.
  for (int x = 0; x < 5; ++x) card.DaubNumber(G(x, 0), false, false, false);
  EXPECT_TRUE(card.GetCardChecker().Bingos.empty());
  EXPECT_EQ(card.Look(0, 0).DaubMesh->sharedMaterial(), card.DaubMaterials[4]);
  EXPECT_EQ(card.CardMode, eCardMode::Blackout);
  for (int i = 5; i < 25; ++i) {
    // Skips the free square, which was daubed by the deal. The last square daubed is (4, 4), and
    // that daub must move the card from Blackout to Full.
    if (!card.At(i % 5, i / 5).Daubed) card.DaubNumber(G(i % 5, i / 5), false, false, false);
  }
  EXPECT_EQ(card.CardMode, eCardMode::Full);
  EXPECT_TRUE(card.BlackoutReadyText->gameObject().activeSelf());
  EXPECT_FALSE(card.BingoReadyText->gameObject().activeSelf());
  EXPECT_TRUE(card.CardEdge->gameObject().activeSelf());
  EXPECT_EQ(card.CardEdge->material().color(), card.BingoColours[3]);
}

TEST_F(CardTest, FireLookSwapsMaterialsAndRestoresThem) {
  Deal(3);
  Play();
  GameCard& card = Card(0);
  card.DaubNumber(G(0, 0), false, false, false);
  card.StartFireMode();
  EXPECT_TRUE(card.FireCardsEnabled);
  EXPECT_FALSE(card.NormalCard->activeSelf());
  EXPECT_TRUE(card.FireCard->activeSelf());
  EXPECT_EQ(card.NumbersBatch->Material(), card.FireNumbersMaterial);
  EXPECT_EQ(card.Look(0, 0).DaubMesh->sharedMaterial(), card.DaubMaterials[6]);
  // DaubMat remembers what the mark looks like without fire, while the mesh shows the fire
  // material. StopFireMode depends on this pair to restore the look.
  EXPECT_EQ(card.Look(0, 0).DaubMat, card.DaubMaterials[0]);
  // A daub in the fire look is drawn with the fire material but remembers its own.
  card.DaubNumber(G(1, 0), false, false, false);
  EXPECT_EQ(card.Look(1, 0).DaubMesh->sharedMaterial(), card.DaubMaterials[6]);
  // A mode change during the fire look must update the remembered material but not the shown one:
  // the marks stay on material 6 now and come back as 4, not 0, once the fire stops.
  card.SetBlackoutMode();
  EXPECT_EQ(card.Look(1, 0).DaubMesh->sharedMaterial(), card.DaubMaterials[6]);
  card.StopFireMode();
  EXPECT_FALSE(card.FireCardsEnabled);
  EXPECT_TRUE(card.NormalCard->activeSelf());
  EXPECT_EQ(card.NumbersBatch->Material(), card.NumbersMaterial);
  EXPECT_EQ(card.Look(0, 0).DaubMesh->sharedMaterial(), card.DaubMaterials[4]);
  EXPECT_EQ(card.Look(1, 0).DaubMesh->sharedMaterial(), card.DaubMaterials[4]);
  // Numbers are redrawn, not changed.
  EXPECT_EQ(DrawnIds(*card.NumbersBatch).size(), 24u);
}

TEST_F(CardTest, DaubHintShowsOverTheCalledNumber) {
  Deal(3);
  tb::GamePlayState& play = Play();
  GameCard& card = Card(0);
  const int number = card.At(4, 3).Number;
  // Numbers end at 75, so 99 is on no card and the hint must stay hidden.
  card.ShowDaubHint(99);
  EXPECT_FALSE(card.IsDaubHintVisible());
  card.ShowDaubHint(number);
  ASSERT_TRUE(card.IsDaubHintVisible());
  const Vec3 expected = card.GridToLocal(G(4, 3)) + Vec3(0, 0, -35);
  EXPECT_NEAR(card.DaubHint->transform().localPosition().x, expected.x, 1e-4);
  EXPECT_NEAR(card.DaubHint->transform().localPosition().z, -35.0f, 1e-4);
  // A daub while a hint shows is not a pre-hint daub; daubing the called number hides it.
  play.CalledNumber = number;
  const int preHint = Tally().PreHintDaubs;
  card.DaubNumber(G(4, 3), false, false, false);
  EXPECT_EQ(Tally().PreHintDaubs, preHint);
  EXPECT_FALSE(card.IsDaubHintVisible());
  // The hint is gone by now, so this daub does count as one made before a hint.
  card.DaubNumber(G(4, 4), false, false, false);
  EXPECT_EQ(Tally().PreHintDaubs, preHint + 1);
}

TEST_F(CardTest, CardsDropOntoTheTableAndFlopOnce) {
  Deal(4);
  GameCard& card = Card(3);
  const Vec3 landing = card.LandingPosition;
  const float start = card.transform().position().y;
  ASSERT_GT(start, landing.y);
  EXPECT_FLOAT_EQ(card.transform().position().x, landing.x);
  // Cards fall 10 units a second. A drop of 5 units takes 0.5 s, or 30 frames: the card must still
  // be falling after 27 and have landed after 33.
  const float seconds = (start - landing.y) / 10.0f;
  const int frames = static_cast<int>(std::ceil(seconds * 60.0f));
  engine.RunFrames(frames - 3);
  EXPECT_FALSE(card.Landed);
  EXPECT_GT(card.transform().position().y, landing.y);
  engine.RunFrames(6);
  EXPECT_TRUE(card.Landed);
  // Compared exactly, so the card has to be set onto its landing position at the end and may not
  // stop a fraction of a step away from it.
  EXPECT_EQ(card.transform().position(), landing);
  // A card placed below its landing height stays where it is.
  GameCard& low = Card(0);
  // Reset by hand, as otherwise a card that had already landed would pass the check without being
  // tested.
  low.Landed = false;
  low.transform().SetPosition(landing + Vec3(0, -1, 0));
  low.LandingPosition = landing;
  engine.RunFrames(10);
  EXPECT_FALSE(low.Landed);
  EXPECT_EQ(low.transform().position(), landing + Vec3(0, -1, 0));
}

TEST_F(CardTest, AnEmptyTemplateSkipsEveryVisual) {
  Deal(3);
  Play();
  // A bare card: no batches, materials, texts or controller templates.
  gc->DaubPrefab = engine::Prefab();
  // The round's templates are emptied before the card exists, so neither its set-up nor its later
  // effects find anything to create.
  gc->BlackoutBingoAnimPrefab = engine::Prefab();
  GameObject* obj = GameObject::Create("bare");
  obj->AddComponent<engine::BoxCollider>(Vec3(300, 300, 10));
  GameCard* bare = obj->AddComponent<GameCard>();
  bare->SetRoundHost(gc);  // a card is handed its round, as the table does when dealing
  // Null sheets are accepted by Init: the numbers are still dealt, and the calls below work on the
  // grid with nothing to draw.
  bare->Init(nullptr, nullptr, tb::BingoNumberGenerator::GenerateCardNumbers());
  bare->SetDecals({eDecal::Coin, eDecal::Chest, eDecal::Bonus_B}, true, -1);
  bare->AddSpecial(G(0, 0), eSpecial::InstantBlackout);
  bare->ShowDaubHint(bare->At(1, 1).Number);
  EXPECT_FALSE(bare->IsDaubHintVisible());
  bare->StartFireMode();
  // The last flag is false so that the special takes effect; this one daub must carry the card all
  // the way to Finished within the call.
  bare->DaubNumber(G(0, 0), true, true, false);  // the instant blackout fills and awards it
  EXPECT_EQ(bare->CardMode, eCardMode::Finished);
  bare->StopFireMode();
  // More than 3 s, so that steps delayed by the daub and the award also run on a card without
  // visuals.
  engine.RunFrames(200);
  EXPECT_TRUE(bare->IsCardFull());
}

}  // namespace

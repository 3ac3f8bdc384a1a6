// The table's decorations, queries and table-wide sequences: shadow cards across the rounds of
// a run, bonus letters, coins, chests and stars, daub hints, mega and ultra blackouts (with the
// card's blackout award), the bonus round's coins and clearing the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/CollectionItemsManager.h"
#include "catalogue/RoomsManager.h"
#include "content/CardTemplates.h"
#include "engine/Animator.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "round/BonusRoundState.h"
#include "test_table_scene.h"
#include "util/QuadBatch.h"

using namespace tabletest;
using tb::GameCardsView;
using eDecal = GameCard::eDecal;
using eCardMode = GameCard::eCardMode;

namespace {

int CountDecal(const GameCard& card, eDecal decal) {
  int n = 0;
  for (const auto& sq : card.Grid().CardNumbers) n += sq.Decal == decal ? 1 : 0;
  return n;
}

// ---- The shadow card across the rounds of one run

class ShadowCardTest : public TableScene {
 protected:
  // Plays the shadow-card step of one round; true when a shadow card was placed.
  bool Round(bool bonus) {
    // The tally is cleared first so that an index left by an earlier round can't be read as a card
    // placed now; a negative index means none was placed.
    Tally().Reset();
    view->SpawnShadowCard(bonus);
    return Tally().ShadowCardIndex >= 0;
  }
};

TEST_F(ShadowCardTest, OrdinaryRoundsOfARunFollowTheRunTable) {
  Build(5);
  std::vector<int> shown;
  for (int round = 1; round <= 7; ++round) {
    if (Round(false)) shown.push_back(round);
  }
  // The counter starts at 0 and moves on by one per round, so round n reads entry n - 1. Rounds 2,
  // 4, 6 and 7 showing a card means entries 1, 3, 5 and 6 are set and entries 0, 2 and 4 are not.
  EXPECT_EQ(shown, (std::vector<int>{2, 4, 6, 7}));
  EXPECT_EQ(GameCardsView::ShadowCardRGIndex, 7);
}

// Bonus rounds have a counter of their own, which begins at 6 instead of 0, so three rounds leave
// it at 9.
TEST_F(ShadowCardTest, BonusRoundsStartAtPositionSix) {
  Build(5);
  EXPECT_FALSE(Round(true));  // position 6: 0
  EXPECT_TRUE(Round(true));   // 7: 1
  EXPECT_NE(Tally().BonusCollectionItem, tb::eCollectionItem::MaxCollectionItems);
  EXPECT_TRUE(Round(true));  // 8: 1
  EXPECT_EQ(GameCardsView::ShadowCardRGBonusIndex, 9);
  EXPECT_EQ(GameCardsView::ShadowCardRGIndex, 0);  // the ordinary table is untouched
}

TEST_F(ShadowCardTest, TheTablesWrapAndRunOnIntoTheNextScene) {
  Build(3);
  // Seventeen rounds use up entries 0 to 16 and leave the counter on 17. The eighteenth round
  // reads that entry and wraps the counter to 0.
  for (int i = 0; i < 17; ++i) Round(false);
  EXPECT_EQ(GameCardsView::ShadowCardRGIndex, 17);
  EXPECT_TRUE(Round(false));  // the last entry (1), then back to the start
  EXPECT_EQ(GameCardsView::ShadowCardRGIndex, 0);
  // A new table (next "Game" scene) carries on where the last one stopped.
  view->DestroyCards();
  // The controller and the view are components of the camera object and go with it. The counters
  // are static members of the view class, so they outlive it; the short wait lets the destruction
  // finish before a second table is built.
  GameObject::Destroy(cam);
  Seconds(0.1f);
  Build(3);
  EXPECT_FALSE(Round(false));  // entry 0
  EXPECT_TRUE(Round(false));   // entry 1
}

TEST_F(ShadowCardTest, AWaitingSecondChanceItemShowsAndIsUsedUp) {
  Build(4);
  auto& stats = tb::Rarevu::Instance().GameData().Stats;
  const auto item = static_cast<tb::eCollectionItem>(37);  // an item of room 3
  // The item has to be waiting before the round is played. Entry 0 shows nothing by itself, so a
  // card in this round can only come from the item.
  stats.SecondChanceItem = item;
  ASSERT_TRUE(Round(false));  // entry 0, shown anyway
  EXPECT_EQ(Tally().CollectionItem, item);
  // MaxCollectionItems is the "no item" value, both here and in the tally.
  EXPECT_EQ(stats.SecondChanceItem, tb::eCollectionItem::MaxCollectionItems);
  // Saved (in the background, so the frame goes on at once) before the round goes on.
  EXPECT_TRUE(tb::Rarevu::Instance().FlushSaves());
  // SetUp points the data directory at a temporary folder named after the process and the test, so
  // a real save elsewhere can't satisfy this check.
  EXPECT_TRUE(std::filesystem::exists(engine::DataDirectory::File("gamedata.bin")));
  // The first round left the counter on 1, and entry 1 shows a card without any item. Jumping to
  // entry 2 makes a shown card a sure sign that the item was still there.
  GameCardsView::ShadowCardRGIndex = 2;  // the next 0 entry
  EXPECT_FALSE(Round(false)) << "with the item used up, entry 0 shows nothing again";
}

TEST_F(ShadowCardTest, ShadowCardLandsOnItsCardAndDarkens) {
  Build(5);
  // This round only uses up entry 0, which shows nothing, so that the next one reads entry 1 and
  // places a card.
  Round(false);
  ASSERT_TRUE(Round(false));  // entry 1
  const int a = Tally().ShadowCardIndex;
  ASSERT_GE(a, 0);
  ASSERT_LT(a, 5);
  EXPECT_NE(Tally().CollectionItem, tb::eCollectionItem::MaxCollectionItems);
  GameObject* image = gc->ShadowCardImage.Get();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->transform().parent(), &Card(a).transform());
  // No frame has run since the spawn, so this is the start of the image's move: it goes from z
  // -218 to -18 on its card, 200 units in all.
  EXPECT_FLOAT_EQ(image->transform().localPosition().z, -218.0f);
  EXPECT_TRUE(gc->ShadowCardCam->activeSelf());
  GameObject* model = view->ShadowCardObject.Get();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->layer(), GameCardsView::SHADOW_CARD_LAYER);
  EXPECT_EQ(model->transform().parent(), &gc->ShadowCardCam->transform());

  Seconds(0.2f);
  EXPECT_FALSE(gc->ShadowCardCam->activeSelf()) << "the camera is hidden after 0.1 s";
  // With the 0.2 s above, 1.4 s have passed, enough for both the fade and the move to reach their
  // end values.
  Seconds(1.2f);
  engine::Material& m = image->GetComponent<engine::MeshRenderer>()->material();
  EXPECT_NEAR(m.GetColor("_Color").r, 0.0f, 1e-5f);
  EXPECT_NEAR(m.GetColor("_Color2").r, 1.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(m.GetFloat("_Alpha"), 0.7f, 1e-5f);
  EXPECT_NEAR(image->transform().localPosition().z, -18.0f, 1e-4f);

  // Landing on a card wins nothing; the win needs that card's blackout.
  EXPECT_FALSE(view->WasShadowCardBlackedOut());
  EXPECT_FALSE(Tally().ShadowCardWon);
}

TEST_F(ShadowCardTest, BlackingOutTheShadowCardWinsIt) {
  Build(3);
  Round(false);
  ASSERT_TRUE(Round(false));
  Play();
  // No frame runs between the award and the checks, so the win has to be recorded within the award
  // call itself and not by a later animation.
  FinishCard(Card(Tally().ShadowCardIndex));
  EXPECT_TRUE(view->WasShadowCardBlackedOut());
  EXPECT_TRUE(Tally().ShadowCardWon);
}

// ---- Bonus letters, coins, chests, stars

TEST_F(TableScene, BonusLettersLandOnDistinctSquaresAndTheHudLettersHide) {
  Build(3);
  view->SpawnBonusLetters();
  for (int k = 0; k < 5; ++k)
    EXPECT_TRUE(gc->HUDBonusLetters[static_cast<size_t>(k)]->activeSelf());
  Seconds(1.2f);
  // A square holds a single decal. Two letters on one square would therefore leave the first one
  // found 0 times and only four pairs in the set.
  std::set<std::pair<int, int>> squares;
  for (int k = 0; k < 5; ++k) {
    // The five letter decals are consecutive enum values from Bonus_B on, in the same order as the
    // HUD letters, so k serves as the index for both.
    const auto letter = static_cast<eDecal>(static_cast<int>(eDecal::Bonus_B) + k);
    int found = 0;
    for (int c = 0; c < 3; ++c) {
      for (int i = 0; i < 25; ++i) {
        if (Card(c).Grid().CardNumbers[static_cast<size_t>(i)].Decal != letter) continue;
        ++found;
        squares.insert({c, i});
        // The free square starts out daubed, so this shows both that a letter doesn't daub its
        // square and that none was put on the free one.
        EXPECT_FALSE(Card(c).Grid().CardNumbers[static_cast<size_t>(i)].Daubed);
      }
    }
    EXPECT_EQ(found, 1) << "letter " << k;
    EXPECT_FALSE(gc->HUDBonusLetters[static_cast<size_t>(k)]->activeSelf());
  }
  EXPECT_EQ(squares.size(), 5u);
}

// With a single card there is no other place to go, so all five letters have to find different
// squares on it. One overwriting another would make a count drop to 0.
TEST_F(TableScene, OneCardTakesAllFiveLettersOnItsOwnSquares) {
  Build(1);
  view->SpawnBonusLetters();
  Seconds(1.2f);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(CountDecal(Card(0), static_cast<eDecal>(static_cast<int>(eDecal::Bonus_B) + k)), 1);
  }
}

TEST_F(TableScene, ALetterFliesToItsSquareAndHomeAgain) {
  Build(3);
  // The resting place is read before the spawn, since the flight moves this same transform.
  const engine::Vec2 home(gc->HUDBonusLetters[0]->transform().localPosition());
  view->SpawnBonusLetters();
  Seconds(0.5f);
  const engine::Vec2 mid(gc->HUDBonusLetters[0]->transform().localPosition());
  EXPECT_GT(glm::length(mid - home), 1.0f) << "the letter is on its way";
  Seconds(0.7f);
  EXPECT_EQ(view->BonusLetterPos[0], home);
  // The stored value is a change in scale, not a scale: the size on the card (card scale times 80)
  // minus the HUD letter's own scale of 1. The way home takes it back to 1, as checked at the end.
  EXPECT_FLOAT_EQ(view->BonusLetterDScale, Card(0).transform().localScale().x * 80.0f - 1.0f);
  // The return flight reuses the HUD object that was hidden on landing, so it has to be shown
  // again at once, before any frame runs.
  view->ReverseBonusLetter(0);
  EXPECT_TRUE(gc->HUDBonusLetters[0]->activeSelf());
  Seconds(0.6f);
  EXPECT_NEAR(glm::length(engine::Vec2(gc->HUDBonusLetters[0]->transform().localPosition()) - home),
              0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(gc->HUDBonusLetters[0]->transform().localScale().x, 1.0f);
}

TEST_F(TableScene, EveryCardDrawsItsOwnCoinsAndChestsFromTheRoomsRanges) {
  const auto& room = tb::RoomsManager::GetRoom(tb::Rarevu::Instance().CurrentRoom);
  // Both ranges must hold more than one value. If low and high were equal, every card would get
  // the same count and the two final checks could never pass.
  ASSERT_LT(room.CoinSquareDropFrequency.first, room.CoinSquareDropFrequency.second);
  ASSERT_LT(room.ChestSquareDropFrequency.first, room.ChestSquareDropFrequency.second);
  bool coinsDiffer = false;
  bool chestsDiffer = false;
  // Ten cards can draw equal counts by chance, so no single table has to show a difference; one
  // table out of the thirty is enough for each flag.
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    Build(10, seed);
    view->SpawnCoins();
    view->SpawnChests();
    EXPECT_EQ(CountDecal(Card(0), eDecal::Chest), 0) << "chests become decals after their drop";
    Seconds(2.2f);
    // A set keeps each count once, so a size above 1 means that at least two cards of this table
    // drew different numbers.
    std::set<int> coins;
    std::set<int> chests;
    for (int i = 0; i < 10; ++i) {
      const int c = CountDecal(Card(i), eDecal::Coin);
      const int k = CountDecal(Card(i), eDecal::Chest);
      EXPECT_GE(c, static_cast<int>(room.CoinSquareDropFrequency.first));
      EXPECT_LE(c, static_cast<int>(room.CoinSquareDropFrequency.second));
      EXPECT_GE(k, static_cast<int>(room.ChestSquareDropFrequency.first));
      EXPECT_LE(k, static_cast<int>(room.ChestSquareDropFrequency.second));
      coins.insert(c);
      chests.insert(k);
    }
    coinsDiffer = coinsDiffer || coins.size() > 1;
    chestsDiffer = chestsDiffer || chests.size() > 1;
    // Cards, camera and canvas all have to go before the next Build, which makes new ones and
    // overwrites the fixture's pointers. The three frames that follow let the destruction take
    // effect.
    view->DestroyCards();
    GameObject::Destroy(cam);
    GameObject::Destroy(canvas);
    Seconds(0.05f);
  }
  EXPECT_TRUE(coinsDiffer) << "every table had one coin count for all its cards";
  EXPECT_TRUE(chestsDiffer) << "every table had one chest count for all its cards";
}

// A tap anywhere on a drawn square hits that square: at its centre and just inside each edge.
TEST_F(TableScene, TapsLandOnTheSquareDrawnUnderThem) {
  Build(3);
  GameCard& card = Card(0);
  Seconds(3.0f);  // landed
  // A square is a fifth of the grid wide, so a tenth is the distance from its centre to its edge.
  // Taking 1.5 off keeps the tap just inside, where the neighbouring square must not claim it.
  const float halfW = tb::content::kGridWidth / 10.0f - 1.5f;
  const float halfH = tb::content::kGridHeight / 10.0f - 1.5f;
  const engine::Vec2 offsets[] = {{0, 0}, {-halfW, 0}, {halfW, 0}, {0, -halfH}, {0, halfH}};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Where the square is drawn: its number quad's centre, in the card's space.
      const Vec3 drawn = card.GridToLocal(G(x, y));
      for (const engine::Vec2& o : offsets) {
        const Vec3 world =
            card.transform().TransformPoint(Vec3(drawn.x + o.x, drawn.y + o.y, 0.0f));
        // The ray starts 50 units in front of the card, on the negative z side, and runs straight
        // along z, so x and y at the hit are those of the point aimed at.
        const engine::Ray ray{Vec3(world.x, world.y, world.z - 50.0f), Vec3(0, 0, 1)};
        const auto hit = engine::Physics::Raycast(ray);
        ASSERT_TRUE(hit) << "square " << x << "," << y << " offset " << o.x << "," << o.y;
        // The collider's owner is checked before the grid position, because a hit on some other
        // object would make the column and row meaningless.
        ASSERT_EQ(hit->collider->gameObject().GetComponent<GameCard>(), &card);
        const Vec3 g = GameCard::RayToGridPos(*hit);
        EXPECT_EQ(static_cast<int>(g.x), x)
            << "square " << x << "," << y << " offset " << o.x << "," << o.y;
        EXPECT_EQ(static_cast<int>(g.y), y)
            << "square " << x << "," << y << " offset " << o.x << "," << o.y;
      }
      // Aiming at the square (the ball, the bot) goes to where it is drawn.
      const Vec3 aim = card.GridToWorld(G(x, y));
      const Vec3 centre = card.transform().TransformPoint(Vec3(drawn.x, drawn.y, 0.0f));
      EXPECT_NEAR(aim.x, centre.x, 1e-3f);
      EXPECT_NEAR(aim.y, centre.y, 1e-3f);
    }
  }
}

// The parameter is a pair: the number of cards dealt and the number of stars expected on the whole
// table.
class StarsTest : public TableScene, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(StarsTest, StarsGoToDistinctCards) {
  const auto [cards, expected] = GetParam();
  for (uint64_t seed : {3u, 17u, 2024u}) {
    Build(cards, seed);
    view->SpawnStars();
    Seconds(2.2f);
    int withStar = 0;
    for (int i = 0; i < cards; ++i) {
      const int stars = CountDecal(Card(i), eDecal::Star);
      // At most one star per card, together with the exact total below, proves that the stars lie
      // on that many different cards.
      EXPECT_LE(stars, 1);
      withStar += stars;
    }
    EXPECT_EQ(withStar, expected) << cards << " cards, seed " << seed;
    view->DestroyCards();
    GameObject::Destroy(cam);
    GameObject::Destroy(canvas);
    Seconds(0.05f);
  }
}

// The counts stand on both sides of each step: 7 cards still give one star, 8 give two, and 9
// already give the four that 10 do.
INSTANTIATE_TEST_SUITE_P(ByCount, StarsTest,
                         ::testing::Values(std::pair{3, 1}, std::pair{7, 1}, std::pair{8, 2},
                                           std::pair{9, 4}, std::pair{10, 4}));

// ---- Queries

TEST_F(TableScene, QueriesOverAllCards) {
  // Without the deal no frame has run and the table is still empty, which is the only time the
  // next two answers can be checked before any card exists.
  Build(3, 7, false);
  EXPECT_TRUE(view->AreAllCardsFinished()) << "an empty table counts as finished";
  EXPECT_EQ(view->GetRandomNoneFullCard(), nullptr);
  // This does by hand what Build does when it deals: one frame for the intro to place the cards,
  // then a stop before it goes on to decorate them.
  engine.RunFrames(1);
  gc->StopAllCoroutines();
  ASSERT_EQ(view->GameCards.size(), 3u);
  EXPECT_FALSE(view->AreAllCardsFinished());
  EXPECT_EQ(view->CountCardsFinished(), 0);
  EXPECT_EQ(view->GetCard(3), nullptr);
  EXPECT_EQ(view->GetCard(-1), nullptr);

  const int number = Card(1).At(0, 0).Number;
  EXPECT_TRUE(view->IsNumberPresentAndAvailable(number));
  view->DaubCard(&Card(1), G(0, 0), false);
  bool elsewhere = false;
  // The same number may also stand on card 0 or 2, so the expected answer is worked out from those
  // cards instead of being taken as false.
  for (int c : {0, 2}) elsewhere |= Card(c).IsNumberPresentAndAvailable(number);
  EXPECT_EQ(view->IsNumberPresentAndAvailable(number), elsewhere);

  // The bingo counts are now 2, 0 and 3: two cards reach at least 2, and one reaches at least 3.
  Card(0).BingoCount = 2;
  Card(2).BingoCount = 3;
  EXPECT_EQ(view->CountMinBingos(2), 2);
  EXPECT_EQ(view->CountMinBingos(3), 1);

  view->DaubAllNumbers(0);
  view->DaubAllNumbers(7);  // no such card: nothing
  EXPECT_TRUE(Card(0).IsCardFull());
  // The pick is random, so a single call could miss the full card by luck; twenty calls make that
  // very unlikely.
  for (int i = 0; i < 20; ++i) EXPECT_NE(view->GetRandomNoneFullCard(), &Card(0));
  view->DaubAllNumbers(1);
  view->DaubAllNumbers(2);
  EXPECT_EQ(view->GetRandomNoneFullCard(), nullptr);

  Card(1).Locked = true;
  EXPECT_TRUE(view->AreAnyCardsLocked());
}

TEST_F(TableScene, DaubHintsAndTheDebugListingNeedPlay) {
  Build(3);
  // The listing is empty here because the round is not in play, although the cards have plenty of
  // open squares. At the end of the test it is empty for the other reason.
  EXPECT_EQ(view->TestDaubs(), "");
  view->ShowDaubHints();
  EXPECT_FALSE(view->AreDaubHintsVisible());

  tb::GamePlayState& play = Play();
  // Calling a number taken from card 2 guarantees that at least this card has an open square to
  // hint at.
  play.CalledNumber = Card(2).At(4, 1).Number;
  view->ShowDaubHints();
  EXPECT_TRUE(view->AreDaubHintsVisible());
  EXPECT_TRUE(Card(2).IsDaubHintVisible());
  view->HideDaubHints();
  EXPECT_FALSE(view->AreDaubHintsVisible());

  for (int c = 0; c < 3; ++c) view->DaubAllNumbers(c);
  view->DaubCard(nullptr, G(0, 0), false);  // no card: nothing happens
  EXPECT_EQ(view->TestDaubs(), "") << "no open square left";
}

TEST_F(TableScene, DebugListingNamesEveryOpenSquare) {
  Build(3);
  Play();
  // Full cards add nothing to the listing, so only card 1 appears in it.
  view->DaubAllNumbers(0);
  view->DaubAllNumbers(2);
  GameCard& card = Card(1);
  std::string expected;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Squares are listed row by row with x running fastest, and daubed ones, the free square
      // included, are left out. An entry reads card-x-y-number, so number 8 in the first square of
      // card 1 gives "1-0-0-8, " with the trailing separator.
      if (card.IsDaubed(x, y)) continue;
      expected += "1-" + std::to_string(x) + "-" + std::to_string(y) + "-" +
                  std::to_string(card.At(x, y).Number) + ", ";
    }
  }
  EXPECT_EQ(view->TestDaubs(), expected);
  // This makes sure the expected text isn't empty, in which case the comparison above would prove
  // nothing.
  EXPECT_NE(expected.find("1-0-0-" + std::to_string(card.At(0, 0).Number) + ", "),
            std::string::npos);
}

// ---- Mega and ultra blackouts, with the card's blackout award

TEST_F(TableScene, NineCardsNeverGiveAMegaBlackout) {
  Build(9);
  Play();
  // Five blackouts, as many as start the mega on a table of ten. Nothing may come of them here,
  // even after a wait well beyond the 2.1 s at which it starts there.
  for (int i = 4; i < 9; ++i) FinishCard(Card(i));
  Seconds(4.0f);
  EXPECT_EQ(Tally().Blackouts, 5);
  EXPECT_EQ(Tally().MegaBlackouts, 0);
  EXPECT_FALSE(view->MegaBlackoutActvated);
  EXPECT_FALSE(gc->MegaBlackoutBingo->activeSelf());
}

TEST_F(TableScene, MegaBlackoutMovesTheFinishedBottomCardsToTheTop) {
  Build(10);
  Seconds(3.0f);  // every card has landed
  Play();
  std::vector<Vec3> landings;
  // Landing spots are kept by slot before anything moves. After the swap each slot's new card is
  // measured against them.
  for (int i = 0; i < 10; ++i) landings.push_back(Card(i).LandingPosition);
  std::vector<GameCard*> bottom;
  // Pointers are kept because the swap changes which card an index refers to; Card(5) afterwards
  // is a different card.
  for (int i = 5; i < 10; ++i) bottom.push_back(&Card(i));
  for (GameCard* c : bottom) FinishCard(*c);
  EXPECT_EQ(view->GetFinishedCardsOnBottomRow(), (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(view->GetNoneFinishedCardsOnTopRow(), (std::vector<int>{0, 1, 2, 3, 4}));

  Seconds(2.1f);  // the blackout animations end; the fifth finished card starts the mega
  EXPECT_EQ(Tally().MegaBlackouts, 1);
  EXPECT_TRUE(view->MegaBlackoutActvated);
  Seconds(1.1f);  // the mega's first second
  EXPECT_TRUE(gc->MegaBlackoutBingo->activeSelf());
  Seconds(0.7f);  // the swap flight
  for (int i = 0; i < 5; ++i) {
    // The order within the row is kept: card 5 goes to slot 0, card 6 to slot 1 and so on. Both
    // the index and the position on screen have to change, since queries and taps would otherwise
    // disagree about a card.
    EXPECT_EQ(view->GetCard(i), bottom[static_cast<size_t>(i)]) << "index " << i;
    EXPECT_EQ(view->GetCard(i)->CardMode, eCardMode::Finished);
    EXPECT_NEAR(
        glm::length(view->GetCard(i)->transform().position() - landings[static_cast<size_t>(i)]),
        0.0f, 1e-4f);
    EXPECT_NE(view->GetCard(i + 5)->CardMode, eCardMode::Finished);
    EXPECT_NEAR(glm::length(view->GetCard(i + 5)->transform().position() -
                            landings[static_cast<size_t>(i + 5)]),
                0.0f, 1e-4f);
  }
  Seconds(2.1f);
  EXPECT_FALSE(gc->MegaBlackoutBingo->activeSelf());
  // The swap itself must not count as a second mega blackout.
  EXPECT_EQ(Tally().MegaBlackouts, 1);
}

TEST_F(TableScene, MegaBlackoutWithTheTopRowFinishedMovesNothing) {
  Build(10);
  Seconds(3.0f);
  Play();
  std::vector<GameCard*> before;
  std::vector<Vec3> positions;
  for (int i = 0; i < 10; ++i) {
    before.push_back(&Card(i));
    positions.push_back(Card(i).transform().position());
  }
  for (int i = 0; i < 5; ++i) FinishCard(Card(i));
  Seconds(2.1f + 1.1f);
  EXPECT_EQ(Tally().MegaBlackouts, 1);
  EXPECT_TRUE(gc->MegaBlackoutBingo->activeSelf()) << "the banner shows all the same";
  // Longer than the 0.7 s allowed for the swap flight, so a card that had set off would be seen
  // away from its place.
  Seconds(1.0f);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(view->GetCard(i), before[static_cast<size_t>(i)]);
    // Exact equality is intended: a card that isn't swapped has no flight and so not even a
    // rounding difference.
    EXPECT_EQ(view->GetCard(i)->transform().position(), positions[static_cast<size_t>(i)]);
  }
}

TEST_F(TableScene, TenFinishedCardsGiveTheUltraBlackoutAndEndTheRound) {
  Build(10);
  Seconds(3.0f);
  tb::GamePlayState& play = Play();
  // All ten are finished without a frame in between, so their blackout animations end together and
  // the count goes past five to ten in one go.
  for (int i = 0; i < 10; ++i) FinishCard(Card(i));
  Seconds(2.1f);
  EXPECT_EQ(Tally().Blackouts, 10);
  EXPECT_EQ(Tally().UltraBlackouts, 1);
  EXPECT_EQ(Tally().MegaBlackouts, 0) << "all ten were counted at once";
  EXPECT_TRUE(view->UltraBlackoutActvated);
  EXPECT_TRUE(gc->UltraBlackoutBingo->activeSelf());
  EXPECT_TRUE(play.IsRoundOver());
  Seconds(2.1f);
  EXPECT_FALSE(gc->UltraBlackoutBingo->activeSelf());
}

// ---- Effects on every card

int Daubed(const GameCard& card) {
  // The free square is included, so a new card already counts 1. The tests therefore compare
  // counts from before and after an effect.
  int n = 0;
  for (const auto& sq : card.Grid().CardNumbers) n += sq.Daubed ? 1 : 0;
  return n;
}

TEST_F(TableScene, FreeDaubsOnEveryCardSkipAFullCard) {
  Build(3);
  view->DaubAllNumbers(0);
  const int before1 = Daubed(Card(1)), before2 = Daubed(Card(2));
  int calls = 0;
  view->DaubAllVisibleCards(3, [&] { ++calls; });
  Seconds(0.5f);
  EXPECT_EQ(Daubed(Card(1)), before1 + 3);
  EXPECT_EQ(Daubed(Card(2)), before2 + 3);
  // Two cards with three daubs each give six calls, and the full card adds none; the seventh
  // reports the end of the whole sequence.
  EXPECT_EQ(calls, 6 + 1) << "once per daub and once at the end";
}

// A bare root with an Animator, built in code. The stampede names its copies "buff", and that is
// the name the tests search for.
engine::Prefab Buffalo() {
  return engine::Prefab::FromCode("buffalo",
                                  [](GameObject& root) { root.AddComponent<engine::Animator>(); });
}

TEST_F(TableScene, TheStampedeDaubsOnlyTheBottomRow) {
  Build(10);
  Seconds(3.0f);
  gc->BuffaloAnimPrefab = Buffalo();
  std::vector<int> before;
  for (int i = 0; i < 10; ++i) before.push_back(Daubed(Card(i)));
  int done = 0;
  view->StampedeCards([&] { ++done; });
  Seconds(1.0f);
  int herd = 0;
  GameObject::ForEachLoaded([&](GameObject& o) {
    // An object already marked for destruction can still be visited, so it has to be left out or
    // the herd would look too large.
    herd += o.name() == "buff" && !o.IsDestroying() ? 1 : 0;
    return true;
  });
  EXPECT_GE(herd, 3);
  // The leaders leave once they are twice the finish line's distance out, while the rest still
  // run: no buffalo is ever found beyond that (plus one frame's run), and the herd thins.
  const float gone = 2.0f * GameCardsView::kStampedeFinishX + GameCardsView::kStampedeSpeed / 60;
  float farthest = -100.0f;
  int fewest = 100;
  // The loop is limited to 7 s, so a stampede that never ends fails the check on done instead of
  // hanging.
  for (int frame = 0; frame < 7 * 60; ++frame) {
    engine.RunFrames(1);
    if (done) break;
    herd = 0;
    GameObject::ForEachLoaded([&](GameObject& o) {
      if (o.name() != "buff" || o.IsDestroying()) return true;
      ++herd;
      farthest = std::max(farthest, o.transform().position().x);
      return true;
    });
    // Counting starts only after 4 s, as the herd is still growing before that and a small early
    // number would pass for thinning. If the run ended sooner, fewest would stay at 100 and the
    // check below would fail.
    if (frame > 4 * 60) fewest = std::min(fewest, herd);  // all 20 are out by then
  }
  EXPECT_LE(farthest, gone);
  EXPECT_GT(farthest, GameCardsView::kStampedeFinishX);
  EXPECT_LT(fewest, GameCardsView::kStampedeBuffalo);
  EXPECT_EQ(done, 1);
  int added = 0;
  for (int i = 0; i < 10; ++i) {
    const int d = Daubed(Card(i)) - before[static_cast<size_t>(i)];
    if (i < 5) {
      EXPECT_EQ(d, 0) << "card " << i << " is not in the buffalo's way";
    }
    added += d;
  }
  // The total for the bottom row is five; how it is spread over the cards is left open.
  EXPECT_EQ(added, 5);
  herd = 0;
  GameObject::ForEachLoaded([&](GameObject& o) {
    herd += o.name() == "buff" && !o.IsDestroying() ? 1 : 0;
    return true;
  });
  EXPECT_EQ(herd, 0);
}

TEST_F(TableScene, FireLookSkipsFinishedCardsButEndsOnAll) {
  Build(3);
  Play();
  FinishCard(Card(1));
  int done = 0;
  view->StartFireMode([&] { ++done; });
  EXPECT_TRUE(Card(0).FireCardsEnabled);
  EXPECT_FALSE(Card(1).FireCardsEnabled);
  EXPECT_TRUE(Card(2).FireCardsEnabled);
  // The look lasts a little over 15 s: still on at 15.0 and gone by 15.6.
  Seconds(15.0f);
  EXPECT_TRUE(Card(0).FireCardsEnabled);
  Seconds(0.6f);
  EXPECT_EQ(done, 1);
  // The end switches the look off on all cards, so one that finishes while burning would not keep
  // it.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(Card(i).FireCardsEnabled);
}

// ---- The bonus round and the end of the round

TEST_F(TableScene, BonusRoundCoinsNeedTheBonusRound) {
  Build(3);
  view->StartBonusRound();  // intro: nothing
  int coins = 0;
  GameObject::ForEachLoaded([&](GameObject& o) {
    coins += o.name() == "bonus_coin" ? 1 : 0;
    return true;
  });
  EXPECT_EQ(coins, 0);
}

TEST_F(TableScene, BonusRoundPutsACoinOnEveryDaubedSquare) {
  Build(3);
  view->DaubCard(&Card(0), G(0, 0), false);
  view->DaubCard(&Card(2), G(4, 4), false);
  gc->GetStateManager().ChangeState("BonusRound");
  ASSERT_NE(gc->GetBonusRoundState(), nullptr);
  view->StartBonusRound();
  std::vector<GameObject*> coins;
  GameObject::ForEachLoaded([&](GameObject& o) {
    if (o.name() == "bonus_coin" && !o.IsDestroying()) coins.push_back(&o);
    return true;
  });
  ASSERT_EQ(coins.size(), 5u);  // three free squares and two daubs
  bool onSquare = false;
  for (GameObject* c : coins) {
    EXPECT_FLOAT_EQ(c->transform().localScale().x, 0.02f);
    // Only one coin is matched to its square here, by world position; any coin within the
    // tolerance will do.
    onSquare |= glm::length(c->transform().position() - Card(2).GridToWorld(G(4, 4))) < 1e-4f;
  }
  EXPECT_TRUE(onSquare);
}

// Coins built ahead of the bonus round (its entry builds them while the title pops) stay out of
// play until it starts; then every daubed square has exactly one hittable coin, whether its coin
// was built ahead or at the start.
TEST_F(TableScene, BonusCoinsBuiltAheadComeOutOnePerDaubedSquare) {
  Build(3);
  view->DaubCard(&Card(0), G(0, 0), false);
  view->DaubCard(&Card(2), G(4, 4), false);
  gc->GetStateManager().ChangeState("BonusRound");
  ASSERT_NE(gc->GetBonusRoundState(), nullptr);
  gc->StopAllCoroutines();  // the entry's first frame has built what it needs; no more frames
  auto named = [](bool activeOnly) {
    std::vector<GameObject*> out;
    GameObject::ForEachLoaded([&](GameObject& o) {
      // The filter on active objects tells coins in play from those built ahead, which exist under
      // the same name but are inactive.
      if (o.name() == "bonus_coin" && !o.IsDestroying() && (!activeOnly || o.activeInHierarchy()))
        out.push_back(&o);
      return true;
    });
    return out;
  };
  EXPECT_TRUE(named(true).empty()) << "a coin came out before the bonus round started";
  // Coins built ahead are not entered in the state's list until the round starts, so nothing that
  // walks this list can reach them early.
  EXPECT_TRUE(gc->GetBonusRoundState()->Coins.empty());
  // Forty is far more than needed. The number built is capped by the five daubed squares, and
  // those already built on entry count towards it.
  view->PrebuildBonusCoins(40);
  EXPECT_EQ(named(false).size(), 5u) << "built beyond the daubed squares";

  // One more square daubed than was built for: its coin is made at the start.
  view->DaubCard(&Card(1), G(3, 1), false);
  // Collected after the extra daub, so that the late square is among those that need a coin.
  std::vector<Vec3> squares;
  for (int i = 0; i < 3; ++i) {
    for (int y = 0; y < GameCard::NUMBER_COUNT_Y; ++y) {
      for (int x = 0; x < GameCard::NUMBER_COUNT_X; ++x) {
        if (Card(i).IsDaubed(x, y)) squares.push_back(Card(i).GridToWorld(G(x, y)));
      }
    }
  }
  ASSERT_EQ(squares.size(), 6u);  // three free squares and three daubs

  view->StartBonusRound();
  const auto out = named(true);
  ASSERT_EQ(out.size(), squares.size());
  // Counting the inactive ones too gives the same number, so no coin built ahead is left over
  // unused.
  EXPECT_EQ(named(false).size(), squares.size());
  ASSERT_EQ(gc->GetBonusRoundState()->Coins.size(), squares.size());
  for (const Vec3& at : squares) {
    int here = 0;
    for (GameObject* coin : out) here += glm::length(coin->transform().position() - at) < 1e-4f;
    // One coin on each of six squares, with six coins in all, leaves none lying elsewhere and none
    // stacked.
    EXPECT_EQ(here, 1);
  }
  for (const auto& coin : gc->GetBonusRoundState()->Coins) {
    ASSERT_TRUE(coin);
    EXPECT_TRUE(tb::BonusRoundState::IsHittable(*coin));
    EXPECT_FLOAT_EQ(coin->transform().localScale().x, 0.02f);
  }
}

// Cards built with the scene are the ones the intro deals: no more are built, and they are dealt
// as a card built in place would be.
TEST_F(TableScene, PrebuiltCardsAreTheOnesDealt) {
  // The deal is held back because cards can only be built ahead before the first frame runs the
  // intro.
  Build(4, 99, false);
  view->PrebuildCards(3);
  auto cards = [] {
    std::vector<GameCard*> out;
    GameObject::ForEachLoaded([&](GameObject& o) {
      if (auto* c = o.GetComponent<GameCard>(); c && !o.IsDestroying()) out.push_back(c);
      return true;
    });
    return out;
  };
  const auto built = cards();
  ASSERT_EQ(built.size(), 3u);
  // Cards built ahead stay inactive, so they are neither drawn nor hit until the intro deals them.
  for (GameCard* c : built) EXPECT_FALSE(c->gameObject().activeInHierarchy());

  engine.RunFrames(1);  // the intro deals four: three built ahead, one now
  gc->StopAllCoroutines();
  ASSERT_EQ(view->GetCardCount(), 4);
  EXPECT_EQ(cards().size(), 4u);
  for (int i = 0; i < 3; ++i) {
    // Which of the three takes which slot is left open; it matters only that each comes from those
    // built ahead.
    EXPECT_NE(std::find(built.begin(), built.end(), &Card(i)), built.end()) << "card " << i;
  }
  for (int i = 0; i < 4; ++i) {
    const GameObject& o = Card(i).gameObject();
    EXPECT_TRUE(o.activeInHierarchy());
    EXPECT_EQ(o.transform().parent(), &view->CardsHolder->transform());
    EXPECT_EQ(o.layer(), view->CardsHolder->layer());
    EXPECT_EQ(o.name(), "card" + std::to_string(i));
    EXPECT_EQ(o.transform().localRotation(), engine::Quat(1, 0, 0, 0));
    EXPECT_TRUE(Card(i).IsDaubed(2, 2)) << "the free square";
    // 24 numbers drawn, none on the free square.
    const tb::QuadBatch* numbers = Card(i).NumbersBatch.Get();
    ASSERT_NE(numbers, nullptr);
    ASSERT_NE(numbers->GetComponent<engine::MeshRenderer>(), nullptr);
    // Each quad is two triangles with six indices, so 25 quads make 150.
    EXPECT_EQ(numbers->GetComponent<engine::MeshRenderer>()->mesh()->indices().size(), 25u * 6u);
  }
  // The prebuilt and the newly built card stand in the same pose relative to their slots.
  EXPECT_FLOAT_EQ(Card(0).transform().localScale().x, Card(3).transform().localScale().x);
}

TEST_F(TableScene, DestroyCardsClearsTheTable) {
  Build(5);
  // Handles are used instead of pointers because a handle turns false once its card is gone, while
  // a plain pointer would dangle.
  std::vector<engine::Handle<GameCard>> cards(view->GameCards.begin(), view->GameCards.end());
  view->DestroyCards();
  EXPECT_TRUE(view->GameCards.empty());
  // The list is emptied at once, but the card objects themselves are only gone after the next
  // frame.
  engine.RunFrames(1);
  for (const auto& h : cards) EXPECT_FALSE(h);
  EXPECT_TRUE(view->AreAllCardsFinished());
}

}  // namespace

// Bingo detection and award: the lines a daub records, showing and awarding bingos frame by
// frame, blackout mode and the blackout award, mega and ultra blackouts, instant specials.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cards/CardUtils.h"
#include "engine/Time.h"
#include "test_card_scene.h"

using namespace cardtest;
using tb::CardChecker;
using tb::GameCard;
using eCardMode = GameCard::eCardMode;
using eSpecial = GameCard::eSpecial;

namespace {

// Column first, row second, as the card counts them. The matching index is x + 5 * y, so G(1, 3)
// is square 16.
Vec3 G(int x, int y) { return Vec3(static_cast<float>(x), static_cast<float>(y), 0); }

// Keeps the order in which the bingo stores its squares, so the comparisons below check that order
// as well as the set.
std::vector<int> Indices(const tb::CardBingo& b) {
  std::vector<int> out;
  for (const auto& n : b.Numbers) out.push_back(n.Index);
  return out;
}

// The tests daub in two ways, and the choice matters. D goes through DaubNumber, which looks for
// completed lines and shows them; card.Daub just sets the square, so it can prepare a nearly
// finished line without any bingo being recorded.
class CheckerTest : public CardScene {
 protected:
  // Daubs through the card without experience or animation.
  void D(GameCard& card, int x, int y) { card.DaubNumber(G(x, y), false, false, false); }
  // Frames until the card unlocks (or `limit`).
  int FramesUntilUnlocked(GameCard& card, int limit = 1000) {
    int frames = 0;
    // An unlocked card gives 0. A card that stays locked gives the limit instead of hanging the
    // test, so callers that ignore the result depend on their later expectations to notice it.
    while (card.Locked && frames < limit) {
      engine.RunFrames(1);
      ++frames;
    }
    return frames;
  }
};

TEST_F(CheckerTest, RowThroughTheFreeSquareIsShownAndPaysFreeLoader) {
  Deal(3);
  tb::GamePlayState& play = Play();
  GameCard& card = Card(0);
  D(card, 0, 2);
  D(card, 1, 2);
  D(card, 3, 2);
  // Columns 0, 1 and 3 plus the free square at column 2 make four of five, so nothing is pending
  // and the edge stays hidden until the next daub.
  EXPECT_FALSE(card.GetCardChecker().HasPendingBingos());
  EXPECT_FALSE(card.CardEdge->gameObject().activeSelf());
  D(card, 4, 2);
  const CardChecker& checker = card.GetCardChecker();
  ASSERT_EQ(checker.Bingos.size(), 1u);
  const tb::CardBingo& bingo = checker.Bingos.front();
  EXPECT_EQ(Indices(bingo), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_TRUE(bingo.IsUsingFreeSpace());
  // Shown as the first ready bingo.
  EXPECT_EQ(card.BingoCount, 1);
  EXPECT_TRUE(card.CardEdge->gameObject().activeSelf());
  EXPECT_EQ(card.CardEdge->material().color(), card.BingoColours[0]);
  EXPECT_TRUE(card.BingoReadyText->gameObject().activeSelf());
  EXPECT_EQ(card.BingoReadyText->material(), card.BingoTextMaterials[0]);
  // The marks of a ready line use the material at the bingo's own number, 1 for the first, because
  // entry 0 is the plain mark. The edge colours and the text materials are counted from 0 instead.
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(card.Look(x, 2).DaubMesh->sharedMaterial(), card.DaubMaterials[1]);
  }
  card.AwardBingos();
  FramesUntilUnlocked(card);
  EXPECT_EQ(Tally().Bingos, 1);
  EXPECT_TRUE(Tally().FreeLoader);
  EXPECT_TRUE(checker.Bingos.front().Cleared);
  EXPECT_FALSE(card.BingoReadyText->gameObject().activeSelf());
  EXPECT_FALSE(card.CardEdge->gameObject().activeSelf());
  // Once paid, the line's marks leave the ready material for entry 5, while the text and the edge
  // are hidden again.
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(card.Look(x, 2).DaubMesh->sharedMaterial(), card.DaubMaterials[5]);
  }
  (void)play;
}

TEST_F(CheckerTest, OneCornerDaubRecordsOnlyThreeBingos) {
  Deal(3);
  GameCard& card = Card(0);
  // Everything of row 0, column 0, the diagonal and the corners except (0, 0).
  const int squares[][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {0, 2},
                            {0, 3}, {0, 4}, {1, 1}, {3, 3}, {4, 4}};
  // Daub does no detection, so the list must still be empty after eleven squares. That leaves the
  // single DaubNumber below to complete all the lines at once.
  for (const auto& s : squares) card.Daub(s[0], s[1]);
  ASSERT_TRUE(card.GetCardChecker().Bingos.empty());
  // This daub completes four lines: row 0, column 0, the diagonal and the four corners. The list
  // stops at three and the corners are looked at last, so they are the ones dropped.
  card.DaubNumber(G(0, 0), false, false, false);
  const CardChecker& checker = card.GetCardChecker();
  ASSERT_EQ(checker.Bingos.size(), 3u);
  auto it = checker.Bingos.begin();
  EXPECT_EQ(Indices(*it++), (std::vector<int>{0, 1, 2, 3, 4}));     // row
  EXPECT_EQ(Indices(*it++), (std::vector<int>{0, 5, 10, 15, 20}));  // column
  EXPECT_EQ(Indices(*it++), (std::vector<int>{0, 6, 12, 18, 24}));  // diagonal
  // Only the first one changed the looks.
  EXPECT_EQ(card.BingoCount, 1);
  EXPECT_EQ(card.Look(0, 1).DaubMesh.Get(), nullptr);  // set by Daub only: no mark
  // Full: every further line is refused.
  tb::CardChecker fresh;
  // AddBingos returns whether it recorded anything. From (4, 4) the diagonal and the corners are
  // complete too, but the list already holds three, so the second call returns false and changes
  // nothing.
  EXPECT_TRUE(fresh.AddBingos(card.Grid(), G(0, 0)));
  EXPECT_EQ(fresh.Bingos.size(), 3u);
  EXPECT_FALSE(fresh.AddBingos(card.Grid(), G(4, 4)));
  EXPECT_EQ(fresh.Bingos.size(), 3u);
}

TEST_F(CheckerTest, FourthCornerAloneRecordsTheFourCorners) {
  Deal(3);
  GameCard& card = Card(0);
  card.Daub(4, 0);
  card.Daub(0, 4);
  card.Daub(4, 4);
  // Row 0, column 0 and the diagonal are all still incomplete here, which leaves the corners as
  // the one match. It is a bingo of four squares, not five, and the free square is no part of it.
  card.DaubNumber(G(0, 0), false, false, false);
  const CardChecker& checker = card.GetCardChecker();
  ASSERT_EQ(checker.Bingos.size(), 1u);
  EXPECT_EQ(Indices(checker.Bingos.front()), (std::vector<int>{0, 4, 20, 24}));
  EXPECT_FALSE(checker.Bingos.front().IsUsingFreeSpace());
}

TEST_F(CheckerTest, AntiDiagonalAndLinesNotThroughTheDaubAreNotExamined) {
  Deal(3);
  GameCard& card = Card(0);
  // Row 4 complete by Daub only (no detection), then a daub elsewhere finds nothing.
  for (int x = 0; x < 5; ++x) card.Daub(x, 4);
  // Row 4 is complete but does not pass through (1, 1), and detection looks just at lines through
  // the daubed square. Row 1, column 1 and the diagonal there all have gaps.
  card.DaubNumber(G(1, 1), false, false, false);
  EXPECT_TRUE(card.GetCardChecker().Bingos.empty());
  // The other diagonal through (1, 3).
  card.Daub(4, 0);
  card.Daub(3, 1);
  // On this diagonal x + y is 4. (4, 0) and (3, 1) were just set, (2, 2) is free and (0, 4) comes
  // from row 4, so (1, 3) is the fifth square. Row 4 itself stays unrecorded.
  card.DaubNumber(G(1, 3), false, false, false);
  ASSERT_EQ(card.GetCardChecker().Bingos.size(), 1u);
  EXPECT_EQ(Indices(card.GetCardChecker().Bingos.front()), (std::vector<int>{4, 8, 12, 16, 20}));
}

TEST_F(CheckerTest, ASecondBingoWhilePendingDoesNotChangeTheLooks) {
  Deal(3);
  GameCard& card = Card(0);
  for (int x = 0; x < 5; ++x) D(card, x, 0);
  ASSERT_EQ(card.BingoCount, 1);
  for (int x = 0; x < 5; ++x) D(card, x, 1);
  EXPECT_EQ(card.GetCardChecker().Bingos.size(), 2u);
  // BingoCount follows the bingos that have been shown, not those recorded: two are in the list,
  // but the second waits with plain marks until the first is awarded.
  EXPECT_EQ(card.BingoCount, 1);
  EXPECT_EQ(card.Look(0, 1).DaubMesh->sharedMaterial(), card.DaubMaterials[0]);
  EXPECT_EQ(card.CardEdge->material().color(), card.BingoColours[0]);
}

TEST_F(CheckerTest, CancellingDropsOnlyPendingBingosWithTheNumber) {
  Deal(3);
  Play();
  GameCard& card = Card(0);
  for (int x = 0; x < 5; ++x) D(card, x, 0);  // row 0
  card.AwardBingos();
  FramesUntilUnlocked(card);
  for (int y = 1; y < 5; ++y) D(card, 0, y);  // column 0 (shares (0, 0) with the awarded row)
  // The last daub, (4, 4), completes the four corners as well as row 4. The awarded row still
  // takes a place in the list, so row 4 fills the third and the corners are refused.
  for (int x = 1; x < 5; ++x) D(card, x, 4);  // row 4
  CardChecker& checker = card.GetCardChecker();
  ASSERT_EQ(checker.Bingos.size(), 3u);
  // The match is by called number, not by index. The number at (0, 0) is in both the awarded row
  // and the pending column, and the Cleared flag is what keeps the row.
  checker.CancelPendingBingosIfContainsNumber(card.At(0, 0).Number);
  ASSERT_EQ(checker.Bingos.size(), 2u);  // the awarded row stays, the column goes
  EXPECT_TRUE(checker.Bingos.front().Cleared);
  EXPECT_EQ(Indices(checker.Bingos.back()), (std::vector<int>{20, 21, 22, 23, 24}));
  checker.CancelPendingBingosIfContainsNumber(12345);
  EXPECT_EQ(checker.Bingos.size(), 2u);
}

TEST_F(CheckerTest, AwardingTwoBingosTakesTwoSpinsAndAPause) {
  Deal(3);
  tb::GamePlayState& play = Play();
  GameCard& card = Card(1);
  for (int x = 0; x < 5; ++x) D(card, x, 0);
  for (int x = 0; x < 5; ++x) D(card, x, 3);
  ASSERT_EQ(card.GetCardChecker().Bingos.size(), 2u);
  const float clockBefore = play.GameTimeLeft;
  int done = 0;
  card.AwardBingos([&] { ++done; });
  EXPECT_TRUE(card.Locked);
  // The 4 s bonus is added when the award starts, not when the spin ends, and one frame's time has
  // already come off before any further frame is run.
  EXPECT_FLOAT_EQ(play.GameTimeLeft, clockBefore + 4.0f - engine::Time::deltaTime());
  ASSERT_TRUE(gc->BingoText->activeSelf());
  EXPECT_NEAR(gc->BingoText->transform().localScale().x, card.transform().localScale().x * 258,
              1e-4);
  // First spin: 720 degrees at 1200 per second, about 0.6 s.
  engine.RunFrames(9);  // 20 degrees a frame: half a turn about x
  // Half a turn about x is a quaternion with x at 1 or -1 and w at 0. After the full turn below w
  // is 1 or -1. Both signs mean the same rotation, hence the absolute values.
  EXPECT_NEAR(std::abs(card.transform().localRotation().x), 1.0f, 1e-3);
  engine.RunFrames(9);
  EXPECT_NEAR(std::abs(card.transform().localRotation().w), 1.0f, 1e-3);
  EXPECT_EQ(Tally().Bingos, 0);
  // This makes 33 frames, short of the 36 that 720 degrees take at 20 a frame. The bingo is
  // counted when the spin ends, so the tally is still 0 here and 1 after four more.
  engine.RunFrames(15);
  EXPECT_EQ(Tally().Bingos, 0);
  engine.RunFrames(4);
  EXPECT_EQ(Tally().Bingos, 1);
  EXPECT_FALSE(gc->BingoText->activeSelf());
  // An exact comparison: the card must be set back to no rotation at the end, not left where the
  // last step of the spin happened to stop.
  EXPECT_EQ(card.transform().localRotation(), engine::Quat(1, 0, 0, 0));
  // The next bingo shows as ready (second colours) and waits 1 s.
  EXPECT_EQ(card.BingoCount, 2);
  EXPECT_EQ(card.Look(0, 3).DaubMesh->sharedMaterial(), card.DaubMaterials[2]);
  EXPECT_EQ(card.BingoReadyText->material(), card.BingoTextMaterials[1]);
  // 55 frames fall short of the 60 in the 1 s pause. The 8 after them make 63, so the second spin
  // has just begun and has some 33 frames left.
  engine.RunFrames(55);
  EXPECT_FALSE(gc->BingoText->activeSelf());
  engine.RunFrames(8);
  EXPECT_TRUE(gc->BingoText->activeSelf());  // second spin under way
  const int rest = FramesUntilUnlocked(card);
  EXPECT_GE(rest, 28);
  EXPECT_LE(rest, 36);
  EXPECT_EQ(Tally().Bingos, 2);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(card.CardMode, eCardMode::Normal);
  // 8 s of bonus against about 2.2 s of play.
  const float elapsed = static_cast<float>(37 + 55 + 8 + rest) / 60.0f;
  EXPECT_NEAR(play.GameTimeLeft, clockBefore + 8.0f - elapsed, 0.05f);
  EXPECT_EQ(clock->text, tb::GamePlayState::ClockText(play.GameTimeLeft));
}

TEST_F(CheckerTest, TheThirdAwardedBingoTurnsTheCardToBlackoutAndLocksASecondLonger) {
  Deal(3);
  Play();
  GameCard& card = Card(0);
  for (int row : {0, 1, 3}) {
    for (int x = 0; x < 5; ++x) D(card, x, row);
  }
  ASSERT_EQ(card.GetCardChecker().Bingos.size(), 3u);
  card.AwardBingos();
  // Three spins (about 35 frames each) and two 1 s pauses.
  int frames = 0;
  // Stops on the very frame the third bingo is counted, so that the extra lock measured below
  // starts from there. The limit keeps a stuck award from looping forever.
  while (Tally().Bingos < 3 && frames < 1000) {
    engine.RunFrames(1);
    ++frames;
  }
  ASSERT_EQ(Tally().Bingos, 3);
  EXPECT_EQ(card.CardMode, eCardMode::Blackout);
  EXPECT_EQ(card.CardFront->material().mainTexture(), card.CardFrontTextures[1]);
  EXPECT_EQ(card.Look(0, 0).DaubMesh->sharedMaterial(), card.DaubMaterials[4]);
  EXPECT_TRUE(card.Locked);
  const int extra = FramesUntilUnlocked(card);
  // About 60 frames: the card stays locked for one more second after the switch to blackout,
  // unlike after the second bingo, where it returned to normal play.
  EXPECT_GE(extra, 59);
  EXPECT_LE(extra, 62);
  // In blackout mode, awarding bingos does nothing, not even the callback.
  bool called = false;
  card.AwardBingos([&] { called = true; });
  EXPECT_FALSE(card.Locked);
  engine.RunFrames(120);
  EXPECT_FALSE(called);
}

TEST_F(CheckerTest, AnAwardThatEndsFullAwardsTheBlackoutToo) {
  Deal(3);
  tb::GamePlayState& play = Play();
  GameCard& card = Card(0);
  // Three bingos recorded by the first daubs, then the card is filled while they wait.
  for (int row : {0, 1, 3}) {
    for (int x = 0; x < 5; ++x) D(card, x, row);
  }
  // Completes further rows and columns, but three bingos are already recorded, so none is added
  // and the tally still ends at 3. The free square is skipped because it is daubed from the start.
  for (int x = 0; x < 5; ++x) {
    if (!card.At(x, 2).Daubed) D(card, x, 2);
    D(card, x, 4);
  }
  ASSERT_TRUE(card.IsCardFull());
  const float clockBefore = play.GameTimeLeft;
  card.AwardBingos();
  const int frames = FramesUntilUnlocked(card);
  EXPECT_EQ(card.CardMode, eCardMode::Finished);
  EXPECT_EQ(Tally().Blackouts, 1);
  EXPECT_EQ(Tally().Bingos, 3);
  // Three bingos at 4 s make 12, the blackout adds 5, and the frames spent spinning and pausing
  // come off.
  EXPECT_NEAR(play.GameTimeLeft, clockBefore + 12 + 5 - static_cast<float>(frames) / 60.0f, 0.1f);
  // A second claim of the same blackout pays nothing.
  card.AwardBlackoutBingo();
  engine.RunFrames(1);
  EXPECT_EQ(Tally().Blackouts, 1);
}

TEST_F(CheckerTest, BlackoutAwardCountsOnceAndOnlyDuringPlay) {
  Deal(3);
  GameCard& card = Card(2);
  card.SetBlackoutMode();
  card.DaubAllAvailableNumbers(false);
  // Filling a card that is in blackout mode makes it Full, which is the state a blackout is
  // claimed from. Finished comes only with the award.
  ASSERT_EQ(card.CardMode, eCardMode::Full);
  // Not in play: nothing at all.
  card.AwardBlackoutBingo();
  EXPECT_EQ(card.CardMode, eCardMode::Full);
  EXPECT_EQ(Tally().Blackouts, 0);

  tb::GamePlayState& play = Play();
  const float clockBefore = play.GameTimeLeft;
  card.AwardBlackoutBingo();
  EXPECT_EQ(card.CardMode, eCardMode::Finished);
  EXPECT_EQ(Tally().Blackouts, 1);
  EXPECT_FLOAT_EQ(play.GameTimeLeft, clockBefore + 5.0f - engine::Time::deltaTime());
  engine::Transform* anim = card.transform().Find("blackout");
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->localPosition(), Vec3(0, 0, -35));
  EXPECT_EQ(anim->localScale(), Vec3(100));
  // The table is checked 2 s after an award, which is 120 frames, so 130 are past that point.
  engine.RunFrames(130);
  EXPECT_FALSE(play.IsRoundOver());  // two cards still open
  EXPECT_EQ(Tally().MegaBlackouts, 0);
}

TEST_F(CheckerTest, FinishingEveryCardEndsTheRoundAsWon) {
  Deal(3);
  tb::GamePlayState& play = Play();
  int done = 0;
  for (int i = 0; i < 3; ++i) {
    GameCard& card = Card(i);
    card.SetBlackoutMode();
    card.DaubAllAvailableNumbers(false);
    card.AwardBlackoutBingo([&] { ++done; });
  }
  // One frame short of the 2 s wait. The awards all began before the first of these frames, so
  // their checks come due together, with all three cards finished.
  engine.RunFrames(119);
  EXPECT_FALSE(play.IsRoundOver());
  engine.RunFrames(3);
  EXPECT_TRUE(play.IsRoundOver());
  EXPECT_EQ(done, 3);  // every award saw the whole table finished
  EXPECT_EQ(Tally().Blackouts, 3);
  // Finishing the whole table wins the round, but with three cards it is not an ultra blackout.
  EXPECT_EQ(Tally().UltraBlackouts, 0);
}

TEST_F(CheckerTest, TenCardsAwardMegaAtFiveAndUltraAtTen) {
  Deal(10);
  tb::GamePlayState& play = Play();
  auto finish = [&](int i) { Card(i).ActivateInstantBlackoutBingo(G(0, 0), true); };
  for (int i = 0; i < 5; ++i) finish(i);
  engine.RunFrames(125);
  // Five awards come due together with five cards finished, yet the mega blackout is counted once.
  EXPECT_EQ(Tally().MegaBlackouts, 1);
  EXPECT_TRUE(view->MegaBlackoutActvated);
  EXPECT_EQ(Tally().Blackouts, 5);
  EXPECT_FALSE(play.IsRoundOver());
  engine.RunFrames(400);  // let the table's mega sequence run
  for (int i = 0; i < 10; ++i) {
    // Cards that are already finished are passed over, so the loop claims no blackout a second
    // time.
    if (view->GetCard(i)->CardMode != eCardMode::Finished) finish(i);
  }
  engine.RunFrames(125);
  EXPECT_EQ(Tally().UltraBlackouts, 1);
  EXPECT_EQ(Tally().MegaBlackouts, 1);
  EXPECT_TRUE(view->UltraBlackoutActvated);
  EXPECT_TRUE(play.IsRoundOver());
}

TEST_F(CheckerTest, MegaNeedsExactlyTenCardsAndExactlyFiveFinishedAtTheCount) {
  Deal(9);
  Play();
  for (int i = 0; i < 5; ++i) Card(i).ActivateInstantBlackoutBingo(G(0, 0), true);
  engine.RunFrames(130);
  // Five cards are finished, as in the test above, but the table has nine cards instead of ten.
  EXPECT_EQ(Tally().MegaBlackouts, 0);
  EXPECT_EQ(Tally().Blackouts, 5);
}

TEST_F(CheckerTest, ASixthBlackoutBeforeTheCountMeansNoMega) {
  Deal(10);
  Play();
  for (int i = 0; i < 4; ++i) Card(i).ActivateInstantBlackoutBingo(G(0, 0), true);
  engine.RunFrames(130);
  Card(4).ActivateInstantBlackoutBingo(G(0, 0), true);
  // The fifth card's check is due 120 frames after its award. The sixth card finishes halfway
  // through that wait, so the check finds six finished cards and the exact count of five is
  // missed.
  engine.RunFrames(60);
  Card(5).ActivateInstantBlackoutBingo(G(0, 0), true);
  engine.RunFrames(130);
  EXPECT_EQ(Tally().Blackouts, 6);
  EXPECT_EQ(Tally().MegaBlackouts, 0);
  EXPECT_FALSE(view->MegaBlackoutActvated);
}

TEST_F(CheckerTest, InstantBlackoutFillsClearsAndFinishesTheCard) {
  Deal(3);
  tb::GamePlayState& play = Play();
  GameCard& card = Card(0);
  card.AddSpecial(G(3, 3), eSpecial::InstantBlackout);
  const float clockBefore = play.GameTimeLeft;
  view->DaubCard(&card, G(3, 3), true);
  EXPECT_TRUE(card.IsCardFull());
  EXPECT_EQ(card.At(3, 3).Special, eSpecial::None);
  EXPECT_EQ(card.CardMode, eCardMode::Finished);
  // The number of lines recorded while the card fills is not fixed here. The test asks for at
  // least one and then holds the tally, the Cleared flags and the clock bonus to that number.
  const int bingos = static_cast<int>(card.GetCardChecker().Bingos.size());
  EXPECT_GE(bingos, 1);
  EXPECT_EQ(Tally().Bingos, bingos);
  for (const auto& b : card.GetCardChecker().Bingos) EXPECT_TRUE(b.Cleared);
  EXPECT_EQ(Tally().Blackouts, 1);
  // The 3 are the free squares of the three dealt cards, and the 24 are this card's other squares,
  // the special's own included.
  EXPECT_EQ(Tally().Daubs, 3 + 24);
  EXPECT_FALSE(card.Locked);  // no spin
  EXPECT_NEAR(play.GameTimeLeft, clockBefore + 4.0f * static_cast<float>(bingos) + 5.0f, 0.1f);
  // The special's object is looked for after a frame has passed, while its value on the grid is
  // gone at once.
  engine.RunFrames(1);
  EXPECT_FALSE(card.Look(3, 3).SpecialObj);
}

TEST_F(CheckerTest, InstantBingoDaubsItsColumnAndAwardsIt) {
  Deal(3);
  Play();
  GameCard& card = Card(0);
  card.AddSpecial(G(1, 3), eSpecial::InstantBingo);
  view->DaubCard(&card, G(1, 3), true);
  for (int y = 0; y < 5; ++y) EXPECT_TRUE(card.At(1, y).Daubed);
  // The column was open, so it was chosen, and row 3 is left alone.
  EXPECT_FALSE(card.At(0, 3).Daubed);
  EXPECT_TRUE(card.Locked);
  FramesUntilUnlocked(card);
  EXPECT_EQ(Tally().Bingos, 1);
  EXPECT_EQ(Indices(card.GetCardChecker().Bingos.front()), (std::vector<int>{1, 6, 11, 16, 21}));
}

TEST_F(CheckerTest, InstantBingoOnACompleteColumnTakesTheRowOrNothing) {
  Deal(3);
  Play();
  GameCard& card = Card(0);
  // Column 1 complete except the special square: the special's own daub completes it.
  for (int y : {0, 1, 2, 4}) card.Daub(1, y);
  card.AddSpecial(G(1, 3), eSpecial::InstantBingo);
  card.DaubNumber(G(1, 3), true, false, false);
  for (int x = 0; x < 5; ++x) EXPECT_TRUE(card.At(x, 3).Daubed);
  // The special's daub at (1, 3) completes and records column 1. With no open square left in that
  // column, the special daubs the rest of row 3, which becomes the second bingo.
  EXPECT_EQ(card.GetCardChecker().Bingos.size(), 2u);  // column, then row
  FramesUntilUnlocked(card);
  EXPECT_EQ(Tally().Bingos, 2);

  // Both lines complete already: nothing to daub, the award still runs.
  GameCard& other = Card(1);
  for (int y : {0, 1, 2, 4}) other.Daub(1, y);
  for (int x : {0, 2, 3, 4}) other.Daub(x, 3);
  other.AddSpecial(G(1, 3), eSpecial::InstantBingo);
  const int daubs = Tally().Daubs;
  other.DaubNumber(G(1, 3), true, false, false);
  EXPECT_EQ(Tally().Daubs, daubs + 1);
  EXPECT_TRUE(other.Locked);
  FramesUntilUnlocked(other);
  // The tally runs on across cards: two bingos from the first card and two from this one, where a
  // single daub completed both the column and the row.
  EXPECT_EQ(Tally().Bingos, 4);
}

TEST_F(CheckerTest, ChainedSpecialsKeepTheirValueAndAChainedBlackoutFinishes) {
  Deal(3);
  Play();
  GameCard& card = Card(0);
  card.AddSpecial(G(2, 0), eSpecial::InstantBingo);
  card.AddSpecial(G(2, 4), eSpecial::InstantBlackout);
  view->DaubCard(&card, G(2, 0), true);
  // The column was daubed past the blackout special, which the chain then fired unawarded.
  EXPECT_EQ(card.At(2, 4).Special, eSpecial::InstantBlackout);
  EXPECT_TRUE(card.Look(2, 4).SpecialObj);
  EXPECT_TRUE(card.IsCardFull());
  EXPECT_EQ(card.CardMode, eCardMode::Finished);
}

TEST_F(CheckerTest, InstantBingoInBlackoutModeFillsTheCard) {
  Deal(3);
  tb::GamePlayState& play = Play();
  GameCard& card = Card(0);
  card.SetBlackoutMode();
  card.AddSpecial(G(0, 0), eSpecial::InstantBingo);
  const float clockBefore = play.GameTimeLeft;
  card.DaubNumber(G(0, 0), false, false, false);
  EXPECT_TRUE(card.IsCardFull());
  EXPECT_EQ(card.CardMode, eCardMode::Finished);
  // No lines are recorded in blackout mode, so the clock gains the 5 s of the blackout and nothing
  // for bingos.
  EXPECT_TRUE(card.GetCardChecker().Bingos.empty());
  EXPECT_EQ(Tally().Blackouts, 1);
  EXPECT_NEAR(play.GameTimeLeft, clockBefore + 5.0f, 0.05f);
}

TEST_F(CheckerTest, CreateBingoPicksTheOpenColumnElseTheOpenRow) {
  Deal(3);
  GameCard& card = Card(0);
  using V = std::vector<Vec3>;
  // The result lists the column's squares that are not daubed. The given square (2, 1) is still
  // open and therefore included; the free square (2, 2) is not.
  EXPECT_EQ(tb::CardUtils::CreateBingo(card.Grid(), 2, 1), (V{G(2, 0), G(2, 1), G(2, 3), G(2, 4)}));
  for (int y = 0; y < 5; ++y) card.Daub(2, y);
  card.Daub(0, 1);
  // Column 2 is now full, so row 1 is used. (0, 1) and (2, 1) are daubed, which leaves three
  // squares.
  EXPECT_EQ(tb::CardUtils::CreateBingo(card.Grid(), 2, 1), (V{G(1, 1), G(3, 1), G(4, 1)}));
  for (int x = 0; x < 5; ++x) card.Daub(x, 1);
  EXPECT_TRUE(tb::CardUtils::CreateBingo(card.Grid(), 2, 1).empty());
}

}  // namespace

// Line detection on the plain grid: which lines a daub completes, in which order, how many.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "cards/CardChecker.h"
#include "cards/CardGrid.h"

using tb::CardChecker;
using tb::CardGrid;

namespace {

using Squares = std::vector<std::pair<int, int>>;
using Line = std::vector<int>;

// One table row: the squares to daub, the daub to check from, and the lines that check must
// record.
struct LineCase {
  const char* name;
  // Each pair is {x, y}, column before row, and its square index is y * 5 + x, so {4, 2} is 14.
  Squares daubed;  // besides the free square, which the deal daubs
  // Also listed in daubed, at any place, because the checker runs after all the daubs. Only lines
  // through this square count: with row 1 full and last at {0, 3}, nothing is recorded.
  std::pair<int, int> last;
  // The order matters, since the test compares whole vectors: row, column, diagonal, other
  // diagonal, corners.
  std::vector<Line> lines;  // square indices, as recorded
};

const Line kRow2{10, 11, 12, 13, 14};
const Line kRow0{0, 1, 2, 3, 4};
const Line kColumn0{0, 5, 10, 15, 20};
const Line kColumn2{2, 7, 12, 17, 22};
const Line kDiagonal{0, 6, 12, 18, 24};
const Line kAntiDiagonal{4, 8, 12, 16, 20};
const Line kCorners{0, 4, 20, 24};

const LineCase kCases[] = {
    {"row through the free square", {{0, 2}, {1, 2}, {3, 2}, {4, 2}}, {4, 2}, {kRow2}},
    {"column", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, {0, 3}, {kColumn0}},
    {"diagonal", {{0, 0}, {1, 1}, {3, 3}, {4, 4}}, {3, 3}, {kDiagonal}},
    {"other diagonal", {{4, 0}, {3, 1}, {1, 3}, {0, 4}}, {1, 3}, {kAntiDiagonal}},
    {"four corners", {{0, 0}, {4, 0}, {0, 4}, {4, 4}}, {4, 4}, {kCorners}},
    {"row then column through the daub",
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 1}, {2, 3}, {2, 4}},
     {2, 0},
     {kRow0, kColumn2}},
    {"other diagonal then corners",
     {{4, 0}, {3, 1}, {1, 3}, {0, 4}, {0, 0}, {4, 4}},
     {4, 0},
     {kAntiDiagonal, kCorners}},
    {"at most three of four",
     {{0, 0},
      {1, 0},
      {2, 0},
      {3, 0},
      {4, 0},
      {0, 1},
      {0, 2},
      {0, 3},
      {0, 4},
      {1, 1},
      {3, 3},
      {4, 4}},
     {0, 0},
     {kRow0, kColumn0, kDiagonal}},
    {"a line missing one square", {{0, 2}, {1, 2}, {3, 2}}, {3, 2}, {}},
    {"a full line not through the daub",
     {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {0, 3}},
     {0, 3},
     {}},
    {"the other diagonal is not looked at off it",
     {{4, 0}, {3, 1}, {1, 3}, {0, 4}, {1, 2}},
     {1, 2},
     {}},
};

TEST(CardGridLines, EachDaubRecordsTheLinesItCompletes) {
  for (const LineCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CardGrid grid;
    CardGrid::Numbers numbers{};
    for (int i = 0; i < CardGrid::NUMBER_COUNT; ++i) {
      // Every square gets its own number, so a copy taken from the wrong square shows up in the
      // check on n.Number below.
      numbers[static_cast<size_t>(i)] = i == CardGrid::FREE_SQUARE_INDEX ? 0 : i + 1;
    }
    grid.SetNumbers(numbers);
    for (const auto& [x, y] : c.daubed) grid.Daub(x, y);
    CardChecker checker;
    // The daub's position carries the column in x and the row in y. A fresh checker for each case
    // keeps earlier lines from using up its room for three.
    const bool added = checker.AddBingos(
        grid, engine::Vec3(static_cast<float>(c.last.first), static_cast<float>(c.last.second), 0));
    // The return value must be true exactly when at least one line was recorded.
    EXPECT_EQ(added, !c.lines.empty());
    std::vector<Line> found;
    for (const auto& bingo : checker.Bingos) {
      Line line;
      for (const auto& n : bingo.Numbers) {
        line.push_back(n.Index);
        // The copy carries the square's number: the free square is 0, the others index + 1.
        EXPECT_EQ(n.Number, n.Index == CardGrid::FREE_SQUARE_INDEX ? 0 : n.Index + 1);
      }
      found.push_back(line);
    }
    EXPECT_EQ(found, c.lines);
  }
}

TEST(CardGridLines, AFullCheckerRefusesFurtherLines) {
  CardGrid grid;
  // Walks the squares row by row: i = 7 gives column 2, row 1. No numbers are dealt here, so the
  // loop daubs the free square too.
  for (int i = 0; i < CardGrid::NUMBER_COUNT; ++i) grid.Daub(i % 5, i / 5);
  CardChecker checker;
  // The corner at (0, 0) completes a row, a column, a diagonal and the four corners, but only the
  // first three fit.
  EXPECT_TRUE(checker.AddBingos(grid, engine::Vec3(0, 0, 0)));
  EXPECT_EQ(checker.Bingos.size(), 3u);
  // Row 4 and column 4 are complete and new, yet a full checker returns false and keeps its three
  // lines.
  EXPECT_FALSE(checker.AddBingos(grid, engine::Vec3(4, 4, 0)));
  EXPECT_EQ(checker.Bingos.size(), 3u);
  EXPECT_FALSE(checker.Bingos.front().IsUsingFreeSpace());                // the top row
  EXPECT_TRUE(std::next(checker.Bingos.begin(), 2)->IsUsingFreeSpace());  // the diagonal
}

}  // namespace

#pragma once
// CardUtils: stateless card arithmetic.

#include <array>
#include <vector>

#include "cards/CardGrid.h"
#include "engine/MathTypes.h"

namespace tb {

class CardChecker;

class CardUtils {
 public:
  // The squares an instant bingo at (x, y) daubs: the open squares of column x top to bottom,
  // or when the column is complete, the open squares of row y left to right (maybe none).
  static std::vector<engine::Vec3> CreateBingo(const CardGrid& card, int x, int y);
  // What the tsunami does to each square (index x + 5 y): -1 its daub leaves, +1 a daub arrives,
  // 0 nothing. In every row the movable daubs end in the rightmost squares that are not fixed;
  // the free square and the squares of the checker's first pending bingo are fixed.
  static std::array<int, CardGrid::NUMBER_COUNT> CalculateTsunamiChanges(
      const CardGrid& card, const CardChecker& checker);
};

}  // namespace tb

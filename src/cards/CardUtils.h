#pragma once
// CardUtils: stateless card arithmetic.

#include <vector>

#include "engine/MathTypes.h"

namespace tb {

class CardGrid;

class CardUtils {
 public:
  // The squares an instant bingo at (x, y) daubs: the open squares of column x top to bottom,
  // or when the column is complete, the open squares of row y left to right (maybe none).
  static std::vector<engine::Vec3> CreateBingo(const CardGrid& card, int x, int y);
};

}  // namespace tb

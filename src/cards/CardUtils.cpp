/*
 * Picks the open squares whose daubing completes a column or, failing that, a row.
 */
#include "cards/CardUtils.h"

#include "cards/CardGrid.h"

namespace tb {

std::vector<engine::Vec3> CardUtils::CreateBingo(const CardGrid& card, int x, int y) {
  std::vector<engine::Vec3> line;
  if (x >= 0 && x < CardGrid::NUMBER_COUNT_X) {
    for (int row = 0; row < CardGrid::NUMBER_COUNT_Y; ++row) {
      if (!card.IsDaubed(x, row)) {
        line.emplace_back(static_cast<float>(x), static_cast<float>(row), 0.0f);
      }
    }
  }
  // The row is used when the column has no open square, and also when x is off the card, since
  // line is empty then too.
  if (!line.empty() || y < 0 || y >= CardGrid::NUMBER_COUNT_Y) return line;
  for (int column = 0; column < CardGrid::NUMBER_COUNT_X; ++column) {
    if (!card.IsDaubed(column, y)) {
      line.emplace_back(static_cast<float>(column), static_cast<float>(y), 0.0f);
    }
  }
  return line;
}

}  // namespace tb

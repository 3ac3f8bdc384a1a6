#include "cards/CardUtils.h"

#include "cards/GameCard.h"

namespace tb {

std::vector<engine::Vec3> CardUtils::CreateBingo(const GameCard& card, int x, int y) {
  std::vector<engine::Vec3> line;
  if (x >= 0 && x < GameCard::NUMBER_COUNT_X) {
    for (int row = 0; row < GameCard::NUMBER_COUNT_Y; ++row) {
      if (!card.IsDaubed(x, row)) {
        line.emplace_back(static_cast<float>(x), static_cast<float>(row), 0.0f);
      }
    }
  }
  if (!line.empty() || y < 0 || y >= GameCard::NUMBER_COUNT_Y) return line;
  for (int column = 0; column < GameCard::NUMBER_COUNT_X; ++column) {
    if (!card.IsDaubed(column, y)) {
      line.emplace_back(static_cast<float>(column), static_cast<float>(y), 0.0f);
    }
  }
  return line;
}

}  // namespace tb

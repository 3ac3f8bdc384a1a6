#include "cards/CardUtils.h"

#include "cards/CardChecker.h"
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
  if (!line.empty() || y < 0 || y >= CardGrid::NUMBER_COUNT_Y) return line;
  for (int column = 0; column < CardGrid::NUMBER_COUNT_X; ++column) {
    if (!card.IsDaubed(column, y)) {
      line.emplace_back(static_cast<float>(column), static_cast<float>(y), 0.0f);
    }
  }
  return line;
}

std::array<int, CardGrid::NUMBER_COUNT> CardUtils::CalculateTsunamiChanges(
    const CardGrid& card, const CardChecker& checker) {
  constexpr int kFree = 0, kMovable = 1, kFixed = 2;
  constexpr int n = CardGrid::NUMBER_COUNT;
  std::array<int, n> state{};
  for (size_t i = 0; i < n; ++i) state[i] = card.CardNumbers[i].Daubed ? kMovable : kFree;
  state[CardGrid::FREE_SQUARE_INDEX] = kFixed;
  if (const auto* bingo = checker.GetFirstPendingBingo()) {
    // Squares are found by number: a card's numbers are unique, and the bingo keeps copies.
    for (const CardGrid::CardNumber& b : bingo->Numbers) {
      for (size_t i = 0; i < n; ++i) {
        if (card.CardNumbers[i].Number == b.Number) state[i] = kFixed;
      }
    }
  }
  for (int row = 0; row < CardGrid::NUMBER_COUNT_Y; ++row) {
    auto at = [&](int column) -> int& { return state[static_cast<size_t>(column + 5 * row)]; };
    for (int column = 3; column >= 0; --column) {
      if (at(column) != kMovable) continue;
      for (int to = 4; to >= 1; --to) {
        if (at(to) != kFree) continue;
        at(column) = kFree;
        at(to) = kMovable;
        break;
      }
    }
  }
  std::array<int, n> changes{};
  for (size_t i = 0; i < n; ++i) {
    const bool was = card.CardNumbers[i].Daubed;
    if (was && state[i] == kFree) changes[i] = -1;
    if (!was && state[i] == kMovable) changes[i] = 1;
  }
  return changes;
}

}  // namespace tb

/*
 * Finds and keeps the completed lines of a card. AddBingos tests the lines that pass through the
 * square just daubed, so that square's flag must already be set in the grid, and copies each
 * complete line into the list as pending. Awarding sets Cleared but leaves the entry in place,
 * while cancelling removes pending entries. Callers that hold a pointer to an entry across such
 * changes can ask Contains before using it.
 */
#include "cards/CardChecker.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tb {

// Relies on AddBingos having rewritten Index: the free square is column 2, row 2, so 2 + 5 * 2 =
// 12.
bool CardBingo::IsUsingFreeSpace() const {
  return std::any_of(Numbers.begin(), Numbers.end(), [](const CardGrid::CardNumber& n) {
    return n.Index == CardGrid::FREE_SQUARE_INDEX;
  });
}

namespace {

using CheckerCell = std::pair<int, int>;

}  // namespace

bool CardChecker::AddBingos(const CardGrid& card, const engine::Vec3& new_daub) {
  // Awarded entries count too: with three in the list, nothing more is recorded.
  if (Bingos.size() > static_cast<size_t>(MAX_BINGOS - 1)) return false;
  const int x = static_cast<int>(new_daub.x);
  const int y = static_cast<int>(new_daub.y);
  bool added = false;

  // Records the line if complete; true when the checker is now full.
  auto check = [&](const auto& squares) {
    for (const auto& [sx, sy] : squares) {
      if (!card.IsDaubed(sx, sy)) return false;
    }
    Bingo bingo;
    for (const auto& [sx, sy] : squares) {
      CardGrid::CardNumber copy = card.At(sx, sy);
      copy.Index = sx + CardGrid::NUMBER_COUNT_X * sy;  // the copy always locates its square
      bingo.Numbers.push_back(std::move(copy));
    }
    Bingos.push_back(std::move(bingo));
    added = true;
    return Bingos.size() >= static_cast<size_t>(MAX_BINGOS);
  };

  const std::array<CheckerCell, 5> row = {{{0, y}, {1, y}, {2, y}, {3, y}, {4, y}}};
  if (check(row)) return true;
  const std::array<CheckerCell, 5> column = {{{x, 0}, {x, 1}, {x, 2}, {x, 3}, {x, 4}}};
  if (check(column)) return true;
  if (x == y) {
    const std::array<CheckerCell, 5> diagonal = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}};
    if (check(diagonal)) return true;
  }
  // The centre (2, 2) passes this test and the one above, so it can complete both diagonals.
  if (x == 4 - y) {
    const std::array<CheckerCell, 5> other = {{{4, 0}, {3, 1}, {2, 2}, {1, 3}, {0, 4}}};
    if (check(other)) return true;
  }
  if ((x == 0 || x == 4) && (y == 0 || y == 4)) {
    const std::array<CheckerCell, 4> corners = {{{0, 0}, {4, 0}, {0, 4}, {4, 4}}};
    if (check(corners)) return true;
  }
  return added;
}

CardChecker::Bingo* CardChecker::GetFirstPendingBingo() {
  for (Bingo& b : Bingos) {
    if (!b.Cleared) return &b;
  }
  return nullptr;
}

const CardChecker::Bingo* CardChecker::GetFirstPendingBingo() const {
  for (const Bingo& b : Bingos) {
    if (!b.Cleared) return &b;
  }
  return nullptr;
}

void CardChecker::CancelPendingBingosIfContainsNumber(int number) {
  Bingos.remove_if([number](const Bingo& b) {
    return !b.Cleared &&
           std::any_of(b.Numbers.begin(), b.Numbers.end(),
                       [number](const CardGrid::CardNumber& n) { return n.Number == number; });
  });
}

bool CardChecker::Contains(const Bingo* bingo) const {
  // Compares addresses without reading through the pointer, so one to a removed entry may be
  // passed.
  return std::any_of(Bingos.begin(), Bingos.end(), [bingo](const Bingo& b) { return &b == bingo; });
}

}  // namespace tb

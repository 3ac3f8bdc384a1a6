/*
 * Answers questions about the 25 squares and changes their numbers and daub flags. SetNumbers
 * deals the card, Daub marks squares, and the searches then skip whatever is daubed, which also
 * hides the free square. Position searches by number report the first match in reading order,
 * while the two random picks first collect the indices that qualify and then draw one of them.
 */
#include "cards/CardGrid.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/Random.h"

namespace tb {

using engine::Vec2;
using engine::Vec3;

CardGrid::CardGrid() {
  for (int i = 0; i < NUMBER_COUNT; ++i) CardNumbers[static_cast<size_t>(i)].Index = i;
}

// Decal, Special and Index keep their old values; just the number and the daub flag change.
void CardGrid::SetNumbers(const Numbers& numbers) {
  for (int i = 0; i < NUMBER_COUNT; ++i) {
    CardNumber& square = CardNumbers[static_cast<size_t>(i)];
    square.Number = numbers[static_cast<size_t>(i)];
    square.Daubed = square.Number == 0;
  }
}

int CardGrid::IndexOf(const Vec3& grid_pos) {
  // There is no range check: (3.7, 2.2) gives 3 + 5 * 2 = 13, but (5, 0) gives 5, which is the
  // square at (0, 1).
  return static_cast<int>(grid_pos.x) + NUMBER_COUNT_X * static_cast<int>(grid_pos.y);
}

bool CardGrid::IsOnCard(const Vec3& grid_pos) {
  // Truncation toward zero would fold -0.5 onto column 0, so test the floats.
  return grid_pos.x >= 0 && grid_pos.x < NUMBER_COUNT_X && grid_pos.y >= 0 &&
         grid_pos.y < NUMBER_COUNT_Y;
}

bool CardGrid::IsDaubed(int x, int y) const {
  // At has no bounds check, so this test is what keeps a stray position from reading outside the
  // array.
  if (x < 0 || x >= NUMBER_COUNT_X || y < 0 || y >= NUMBER_COUNT_Y) return false;
  return At(x, y).Daubed;
}

void CardGrid::Daub(int x, int y) {
  if (x < 0 || x >= NUMBER_COUNT_X || y < 0 || y >= NUMBER_COUNT_Y) return;
  At(x, y).Daubed = true;
}

bool CardGrid::IsNumberPresentAndAvailable(int number) const {
  for (const CardNumber& n : CardNumbers) {
    if (!n.Daubed && n.Number == number) return true;
  }
  return false;
}

bool CardGrid::IsNumberPresentAndAvailable(Vec3& grid_pos, int number) const {
  // Floor, unlike truncation, keeps a tap just left of the card in column -1: x = -0.5 searches
  // columns -2 to 0, of which just column 0 exists, and does not reach column 1.
  const int cx = static_cast<int>(std::floor(grid_pos.x));
  const int cy = static_cast<int>(std::floor(grid_pos.y));
  for (int y = cy - 1; y <= cy + 1; ++y) {
    if (y < 0 || y >= NUMBER_COUNT_Y) continue;
    for (int x = cx - 1; x <= cx + 1; ++x) {
      if (x < 0 || x >= NUMBER_COUNT_X) continue;
      const CardNumber& n = At(x, y);
      if (!n.Daubed && n.Number == number) {
        grid_pos.x = static_cast<float>(x);
        grid_pos.y = static_cast<float>(y);
        return true;
      }
    }
  }
  return false;
}

bool CardGrid::GetGridPosOfAvailableNumber(Vec3& grid_pos, int number) const {
  for (int y = 0; y < NUMBER_COUNT_Y; ++y) {
    for (int x = 0; x < NUMBER_COUNT_X; ++x) {
      const CardNumber& n = At(x, y);
      if (!n.Daubed && n.Number == number) {
        grid_pos.x = static_cast<float>(x);
        grid_pos.y = static_cast<float>(y);
        return true;
      }
    }
  }
  return false;
}

bool CardGrid::IsCardFull() const {
  for (const CardNumber& n : CardNumbers) {
    if (!n.Daubed) return false;
  }
  return true;
}

std::optional<CardGrid::DecalFind> CardGrid::GetRandomDecalIndex(eDecal /*decal*/) const {
  // A card's squares at most, on the stack: this runs for every square a bulk effect decorates.
  std::array<int, NUMBER_COUNT> candidates{};
  int count = 0;
  auto collect = [&](eDecal having) {
    for (int i = 0; i < NUMBER_COUNT; ++i) {
      const CardNumber& n = CardNumbers[static_cast<size_t>(i)];
      if (!n.Daubed && n.Decal == having && n.Special == eSpecial::None)
        candidates[static_cast<size_t>(count++)] = i;
    }
  };
  eDecal having = eDecal::None;
  collect(having);
  // Coin squares are tried when no plain square is open; having is assigned in the call, so the
  // result names the decal that gets replaced.
  if (count == 0) collect(having = eDecal::Coin);
  if (count == 0) return std::nullopt;
  const int i = candidates[static_cast<size_t>(engine::Random::Range(0, count))];
  // Index 13 becomes column 13 % 5 = 3, row 13 / 5 = 2.
  return DecalFind{
      Vec2(static_cast<float>(i % NUMBER_COUNT_X), static_cast<float>(i / NUMBER_COUNT_X)), having};
}

std::optional<Vec3> CardGrid::GetRandomDaubIndex() const {
  std::array<int, NUMBER_COUNT> open{};
  int count = 0;
  for (int i = 0; i < NUMBER_COUNT; ++i) {
    if (!CardNumbers[static_cast<size_t>(i)].Daubed) open[static_cast<size_t>(count++)] = i;
  }
  if (count == 0) return std::nullopt;
  const int i = open[static_cast<size_t>(engine::Random::Range(0, count))];
  return Vec3(static_cast<float>(i % NUMBER_COUNT_X), static_cast<float>(i / NUMBER_COUNT_X), 0.0f);
}

}  // namespace tb

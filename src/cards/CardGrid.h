#pragma once
// CardGrid: the 5 x 5 squares of a bingo card as plain data, with the questions asked of them.
// No engine objects: the line checks, the instant-bingo arithmetic and tests use it on its own;
// GameCard owns one and draws it.
//
// Squares are addressed by grid position (x = column 0..4 from the left, the B..O columns;
// y = row 0..4 from the top), index x + 5 * y. Grid positions travel as float vectors; x and y
// are truncated wherever a square is addressed. The centre (index 12) is the free square:
// number 0, daubed from the deal.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/MathTypes.h"

namespace tb {

class CardGrid {
 public:
  static constexpr int NUMBER_COUNT_X = 5;
  static constexpr int NUMBER_COUNT_Y = 5;
  static constexpr int NUMBER_COUNT = NUMBER_COUNT_X * NUMBER_COUNT_Y;
  static constexpr int FREE_SQUARE_INDEX = 12;

  enum class eDecal : int32_t {
    None = 0,
    Bonus = 1,  // never placed; pays nothing extra
    Coin = 2,
    Chest = 3,
    Star = 4,
    Bonus_B = 5,
    Bonus_O = 6,
    Bonus_N = 7,
    Bonus_U = 8,
    Bonus_S = 9,
    Instant = 10,  // never placed
  };
  enum class eSpecial : int32_t { None = 0, InstantBingo = 1, InstantBlackout = 2 };

  // One square. Bingos keep copies of these; `Index` locates the square on the card.
  struct CardNumber {
    bool Daubed = false;
    int32_t Number = 0;
    eDecal Decal = eDecal::None;
    eSpecial Special = eSpecial::None;
    int32_t Index = 0;
  };

  // A square chosen for a decal and the decal it will replace (None for an empty square).
  struct DecalFind {
    engine::Vec2 Pos{0.0f};
    eDecal Replacement = eDecal::None;
  };

  using Numbers = std::array<int32_t, NUMBER_COUNT>;

  CardGrid();

  std::array<CardNumber, NUMBER_COUNT> CardNumbers{};

  // New numbers in index order; daub flags reset, 0 = the free square (daubed).
  void SetNumbers(const Numbers& numbers);

  static int IndexOf(const engine::Vec3& grid_pos);
  static bool IsOnCard(const engine::Vec3& grid_pos);
  CardNumber& At(int x, int y) { return CardNumbers[static_cast<size_t>(x + NUMBER_COUNT_X * y)]; }
  const CardNumber& At(int x, int y) const {
    return CardNumbers[static_cast<size_t>(x + NUMBER_COUNT_X * y)];
  }

  // False off the card.
  bool IsDaubed(int x, int y) const;
  // Sets the daub flag only (nothing off the card).
  void Daub(int x, int y);
  // Some undaubed square holds the number.
  bool IsNumberPresentAndAvailable(int number) const;
  // Snaps a tap: the first undaubed square with the number in the 3 x 3 block around grid_pos
  // (rows top to bottom, columns left to right). grid_pos is moved there on success, untouched
  // otherwise.
  bool IsNumberPresentAndAvailable(engine::Vec3& grid_pos, int number) const;
  // The first undaubed square holding the number (rows 0..4, columns 0..4); untouched if none.
  bool GetGridPosOfAvailableNumber(engine::Vec3& grid_pos, int number) const;
  bool IsCardFull() const;
  // A random square for a decal (the kind asked for does not change the choice): an empty open
  // square, else an open coin square; none when neither exists.
  std::optional<DecalFind> GetRandomDecalIndex(eDecal decal) const;
  // A uniformly random undaubed square; none when the card is full.
  std::optional<engine::Vec3> GetRandomDaubIndex() const;
};

}  // namespace tb

#pragma once
// BingoNumberGenerator: the order in which a round's 75 balls are called, and the dealing of a
// card's numbers. Every draw goes through the engine's random source.

#include <array>
#include <cstdint>

#include "cards/GameCard.h"

namespace tb {

class BingoNumberGenerator {
 public:
  static constexpr int BALL_COUNT = 75;

  // A new call order (75 random transpositions of 1..75), rewound to before the first ball.
  void GenerateCallingNumbers();
  bool AnyBallsLeft() const { return LastCallIndex < BALL_COUNT; }
  // The next ball, or -1 once the sequence is exhausted (the index still advances).
  int32_t GetNextNumberCall();
  // A number of `column` (0..4) still to come (the current ball included) that is not on that
  // column of the card; -1 when there is none or no ball has been called yet.
  int32_t GetRandomFreeNumber(int column, const GameCard& card) const;

  // A fresh card: column c holds 5 distinct numbers of c*15+1 .. c*15+15 in draw order, and the
  // centre is the free square (0).
  static GameCard::Numbers GenerateCardNumbers();

  std::array<int32_t, BALL_COUNT> Numbers{};
  int32_t LastCallIndex = -1;
};

}  // namespace tb

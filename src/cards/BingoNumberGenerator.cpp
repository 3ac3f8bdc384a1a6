#include "cards/BingoNumberGenerator.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/Random.h"

namespace tb {

void BingoNumberGenerator::GenerateCallingNumbers() {
  LastCallIndex = -1;
  for (int i = 0; i < BALL_COUNT; ++i) Numbers[static_cast<size_t>(i)] = i + 1;
  // 75 random transpositions, not a Fisher-Yates shuffle: the call order keeps this bias.
  for (int i = 0; i < BALL_COUNT; ++i) {
    const int a = engine::Random::Range(0, BALL_COUNT);
    const int b = engine::Random::Range(0, BALL_COUNT);
    std::swap(Numbers[static_cast<size_t>(a)], Numbers[static_cast<size_t>(b)]);
  }
}

int32_t BingoNumberGenerator::GetNextNumberCall() {
  ++LastCallIndex;
  if (LastCallIndex > BALL_COUNT - 1) return -1;
  return Numbers[static_cast<size_t>(LastCallIndex)];
}

int32_t BingoNumberGenerator::GetRandomFreeNumber(int column, const GameCard& card) const {
  // Before the first call there is no current ball to count from.
  if (LastCallIndex < 0 || column < 0 || column >= GameCard::NUMBER_COUNT_X) return -1;
  const int lo = column * 15 + 1;
  const int hi = column * 15 + 15;
  // A column holds 15 numbers: the uncalled ones, in call order, on the stack.
  std::array<int32_t, 15> candidates{};
  int count = 0;
  for (int i = LastCallIndex; i < BALL_COUNT; ++i) {
    const int32_t n = Numbers[static_cast<size_t>(i)];
    if (n >= lo && n <= hi) candidates[static_cast<size_t>(count++)] = n;
  }
  if (count == 0) return -1;
  for (int row = 0; row < GameCard::NUMBER_COUNT_Y; ++row) {
    const int32_t onCard = card.At(column, row).Number;
    int32_t* end = candidates.data() + count;
    int32_t* it = std::find(candidates.data(), end, onCard);
    if (it == end) continue;
    std::copy(it + 1, end, it);
    if (--count == 0) return -1;
  }
  return candidates[static_cast<size_t>(engine::Random::Range(0, count))];
}

GameCard::Numbers BingoNumberGenerator::GenerateCardNumbers() {
  GameCard::Numbers numbers{};
  for (int c = 0; c < GameCard::NUMBER_COUNT_X; ++c) {
    // The column's draws on the stack: a card is dealt in the deal's frame.
    std::array<int, GameCard::NUMBER_COUNT_Y> drawn{};
    size_t count = 0;
    while (count < drawn.size()) {
      const int v = engine::Random::Range(1, 16);
      const auto end = drawn.begin() + static_cast<std::ptrdiff_t>(count);
      if (std::find(drawn.begin(), end, v) == end) drawn[count++] = v;
    }
    for (int k = 0; k < GameCard::NUMBER_COUNT_Y; ++k) {
      numbers[static_cast<size_t>(c + GameCard::NUMBER_COUNT_X * k)] =
          c * 15 + drawn[static_cast<size_t>(k)];
    }
  }
  numbers[GameCard::FREE_SQUARE_INDEX] = 0;
  return numbers;
}

}  // namespace tb

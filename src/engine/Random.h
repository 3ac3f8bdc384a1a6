#pragma once
// Random: the game's one uniform random source. Every random choice of the game goes through it,
// so a seed (command line `--seed`) reproduces a whole run. The generator is our own (PCG32) so
// a seed gives the same sequence with every compiler and standard library.

#include <cstdint>

namespace engine {

class Random {
 public:
  // Restarts the sequence from `seed`.
  static void InitState(uint64_t seed);

  // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive] (both ends can come up).
  static float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1], both ends included.
  static float Value();

  // Raw 32 random bits.
  static uint32_t NextUInt();
};

}  // namespace engine

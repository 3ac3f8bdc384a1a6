/*
 * Produces the random numbers from one PCG32 generator shared by the whole process. Each draw
 * advances the same state, so a result depends on the seed and on the number of draws made before
 * it; adding or removing a draw shifts what follows.
 */
#include "engine/Random.h"

namespace engine {
namespace {
struct Pcg32 {
  uint64_t state = 0x853c49e6748fea9bULL;
  uint64_t inc = 0xda3e39cb94b95bdbULL;

  uint32_t Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
  }
  void Seed(uint64_t seed) {
    state = 0;
    // The increment has to be odd for the generator to reach its full period.
    inc = (seed << 1u) | 1u;
    Next();
    state += seed ^ 0x9e3779b97f4a7c15ULL;
    Next();
  }
};

Pcg32& Generator() {
  static Pcg32 gen;
  return gen;
}
}  // namespace

void Random::InitState(uint64_t seed) { Generator().Seed(seed); }

uint32_t Random::NextUInt() { return Generator().Next(); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, since the difference of two ints can overflow int.
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps every value equally likely.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  do {
    // With span 3, limit is 4294967295, so just the top value is redrawn.
    r = Generator().Next();
  } while (r >= limit);
  return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::Value() {
  // 24 bits over [0, 2^24] inclusive so that 1.0 can come up.
  const uint32_t r = Generator().Next() % ((1u << 24) + 1u);
  return static_cast<float>(r) / static_cast<float>(1u << 24);
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace engine

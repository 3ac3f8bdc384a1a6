#pragma once
// Arithmetic on counts and currencies: a result past the 32-bit range stops at its end instead
// of wrapping, so a reward paid near the top never turns a balance negative.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tb {

constexpr int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

constexpr int32_t SaturatingAdd(int32_t a, int32_t b) {
  return ClampToInt32(int64_t{a} + int64_t{b});
}

constexpr int32_t SaturatingMul(int32_t a, int32_t b) {
  return ClampToInt32(int64_t{a} * int64_t{b});
}

}  // namespace tb

#include <gtest/gtest.h>

#include "root/StaticNames.h"

namespace tb {
namespace {

// Decal sprites by decal value 0..9: the five bonus letters show B, I, N, G, O.
TEST(StaticNames, DecalSpritesByDecalValue) {
  const char* const expected[] = {
      "----",         "00_UIDecalBonus", "00_UIDecalCoin", "00_UIDecalChest", "00_UIDecalStar",
      "BonusLetterB", "BonusLetterI",    "BonusLetterN",   "BonusLetterG",    "BonusLetterO"};
  ASSERT_EQ(StaticNames::PowerupDecalNames.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(StaticNames::PowerupDecalNames[i], expected[i]) << i;
  }
  EXPECT_EQ(StaticNames::BingoNumberSpriteName, "Lvl01Digit_01");
}

}  // namespace
}  // namespace tb

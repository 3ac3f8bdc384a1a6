#pragma once
// Sprite names shared by the card views.

#include <array>
#include <string_view>

namespace tb {

struct StaticNames {
  // Card decal sprites, indexed by the card's decal kind.
  static constexpr std::array<std::string_view, 10> PowerupDecalNames = {
      "----",         "00_UIDecalBonus", "00_UIDecalCoin", "00_UIDecalChest", "00_UIDecalStar",
      "BonusLetterB", "BonusLetterI",    "BonusLetterN",   "BonusLetterG",    "BonusLetterO"};
  // The first digit sprite of the number sheet; number n is n - 1 places after it.
  static constexpr std::string_view BingoNumberSpriteName = "Lvl01Digit_01";
};

}  // namespace tb

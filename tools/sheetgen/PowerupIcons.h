#pragma once
// The powerup icons of the HUD meter and the debug panel: one 128 x 128 badge per powerup, in
// the order of the powerup values 1..32 (sprite i is powerup i + 1).

#include <string>

#include "Raster.h"

namespace sheetgen {

constexpr int kPowerupIconCount = 32;

// The sprite name of icon `index` (0..31): "PowerupIcon_01".."PowerupIcon_32".
std::string PowerupIconName(int index);
// Draws icon `index` (0..31) into the 128 x 128 cell whose top-left is (x, y); false for an
// index outside 0..31.
bool DrawPowerupIcon(Canvas& canvas, const Font& font, int x, int y, int index);

}  // namespace sheetgen

#pragma once
// The pictures of the number sheets: number tiles in the normal and the fire look, and the
// prize decals of a card square.

#include <string>

#include "Raster.h"

namespace sheetgen {

constexpr int kCellSize = 128;

enum class Look { Normal, Fire };

// Draws the tile of bingo number `number` (1..75) into the cell whose top-left is (x, y).
void DrawNumber(Canvas& canvas, const Font& font, int x, int y, int number, Look look);
// Draws the decal sprite called `name` into the cell; false for an unknown name.
bool DrawDecal(Canvas& canvas, const Font& font, int x, int y, const std::string& name);

}  // namespace sheetgen

#pragma once
// The pictures of the number sheets: number tiles in the normal and the fire look, and the
// prize decals of a card square.

#include <string>

#include "Raster.h"

namespace sheetgen {

constexpr int kCellSize = 128;
// A decal is drawn at this size in the top-left corner of its cell, and its sprite is that box:
// the card draws decals 0.34 / 0.275 as large as numbers, so they come out tile-sized.
constexpr int kDecalSize = 76;

enum class Look { Normal, Fire };

// Draws the digits of bingo number `number` (1..75), with their halo, into the cell whose
// top-left is (x, y).
void DrawNumber(Canvas& canvas, const Font& font, int x, int y, int number, Look look);
// Draws the decal sprite called `name` into the cell's kDecalSize box; false for an unknown name.
bool DrawDecal(Canvas& canvas, const Font& font, int x, int y, const std::string& name);

}  // namespace sheetgen

#include "Art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sheetgen {
namespace {

// Cell-local coordinates (0..128, y down) to canvas coordinates.
struct Cell {
  float ox, oy;
  P2 At(float x, float y) const { return {ox + x, oy + y}; }
  Box box() const {
    return {ox, oy, ox + static_cast<float>(kCellSize), oy + static_cast<float>(kCellSize)};
  }
  P2 centre() const { return At(64, 64); }
};

const RGBA kShadow = Hex(0x000000, 0.35f);

// A soft shadow under `shape`, dropped by a few pixels.
void DropShadow(Canvas& c, const Cell& cell, const Shape& shape, RGBA colour = kShadow) {
  c.Fill(cell.box(), Offset(shape, {0, 3}), Solid(colour), 6.0f);
}

// A flame tongue standing on (x, base) with its tip `height` above.
Shape Flame(const Cell& cell, float x, float base, float halfWidth, float height) {
  const Shape bulb = Circle(cell.At(x, base - halfWidth), halfWidth);
  const Shape tip = Polygon({cell.At(x - halfWidth * 0.9f, base - halfWidth),
                             cell.At(x + halfWidth * 0.9f, base - halfWidth),
                             cell.At(x + halfWidth * 0.15f, base - height)});
  return SmoothUnion(bulb, tip, halfWidth * 0.5f);
}

Shape FlameRow(const Cell& cell, float base, float scale) {
  static constexpr float kXs[] = {14, 38, 64, 90, 114};
  static constexpr float kHeights[] = {62, 88, 100, 84, 60};
  Shape row = Flame(cell, kXs[0], base, 13 * scale, kHeights[0] * scale);
  for (int i = 1; i < 5; ++i)
    row = Union(row, Flame(cell, kXs[i], base, 13 * scale, kHeights[i] * scale));
  return row;
}

// Every number of a sheet is drawn at one height: the height at which the widest pair of digits
// still fits the tile. Fitted one by one, a single digit would come out taller than a pair.
float NumberHeight(const Font& font, float maxWidth, float maxHeight) {
  const float aspect = font.InkAspect("88");
  return aspect > 0 ? std::min(maxHeight, maxWidth / aspect) : maxHeight;
}

void DrawNormalNumber(Canvas& c, const Font& font, const Cell& cell, const std::string& digits) {
  const Shape tile = RoundedBox(cell.centre(), {54, 54}, 20);
  DropShadow(c, cell, tile);
  c.Fill(cell.box(), tile,
         VerticalGradient(cell.oy + 10, Hex(0xFFFFFF), cell.oy + 118, Hex(0xD9E1EE)));
  c.Fill(cell.box(), Stroke(Grow(tile, -1.5f), 3), Solid(Hex(0x8593AA)));
  const Shape text = font.Text(digits, cell.At(64, 65), 90, NumberHeight(font, 90, 56));
  c.Fill(cell.box(), text, Solid(Hex(0x17233F)));
}

void DrawFireNumber(Canvas& c, const Font& font, const Cell& cell, const std::string& digits) {
  const Shape tile = RoundedBox(cell.centre(), {54, 54}, 20);
  DropShadow(c, cell, tile, Hex(0x3A0500, 0.5f));
  c.Fill(cell.box(), tile,
         VerticalGradient(cell.oy + 10, Hex(0x9E0C06), cell.oy + 118, Hex(0xFF6A00)));
  c.Fill(cell.box(), Intersect(tile, FlameRow(cell, 122, 1.0f)), Solid(Hex(0xFF9A1A, 0.9f)), 1.5f);
  c.Fill(cell.box(), Intersect(tile, FlameRow(cell, 122, 0.62f)), Solid(Hex(0xFFD84A, 0.9f)), 1.5f);
  c.Fill(cell.box(), Stroke(Grow(tile, -1.5f), 3), Solid(Hex(0x6A0A00)));
  const Shape text = font.Text(digits, cell.At(64, 65), 86, NumberHeight(font, 86, 54));
  c.Fill(cell.box(), Offset(Grow(text, 5), {0, 2}), Solid(Hex(0x2A0300, 0.6f)), 4.0f);
  c.Fill(cell.box(), Grow(text, 4), Solid(Hex(0x4A0600)));
  c.Fill(cell.box(), text,
         VerticalGradient(cell.oy + 36, Hex(0xFFFFFF), cell.oy + 94, Hex(0xFFE066)));
}

void DrawCoin(Canvas& c, const Font& font, const Cell& cell) {
  const P2 centre = cell.centre();
  const Shape rim = Circle(centre, 55);
  DropShadow(c, cell, rim);
  c.Fill(cell.box(), rim, RadialGradient(cell.At(46, 40), 90, Hex(0xFFE36E), Hex(0xC07A00)));
  c.Fill(cell.box(), Stroke(Grow(rim, -1.5f), 3), Solid(Hex(0x8A5200)));
  const Shape face = Circle(centre, 42);
  c.Fill(cell.box(), face, RadialGradient(cell.At(50, 46), 70, Hex(0xFFD23C), Hex(0xD08E00)));
  c.Fill(cell.box(), Stroke(face, 3), Solid(Hex(0xA86A00)));
  // Milled edge: small notches around the rim.
  for (int i = 0; i < 36; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f * 2.0f / 36.0f;
    const P2 p = {centre.x + 49 * std::cos(a), centre.y + 49 * std::sin(a)};
    c.Fill(cell.box(), Circle(p, 1.6f), Solid(Hex(0xB07000, 0.8f)));
  }
  const Shape sign = font.Text("$", cell.At(64, 64), 40, 54);
  c.Fill(cell.box(), Offset(sign, {1.5f, 2}), Solid(Hex(0xFFF3B0, 0.9f)));
  c.Fill(cell.box(), sign, Solid(Hex(0x9A5C00)));
  c.Fill(cell.box(), Intersect(Ellipse(cell.At(44, 34), 22, 11), rim), Solid(Hex(0xFFFFFF, 0.35f)),
         3.0f);
}

void DrawChest(Canvas& c, const Cell& cell) {
  const RGBA outline = Hex(0x3B1E08);
  const RGBA gold = Hex(0xF2C230);
  const RGBA goldDark = Hex(0xA87A10);
  const Shape body = RoundedBox(cell.At(64, 86), {48, 26}, 6);
  // Domed lid: a box with a half-ellipse on top.
  const Shape lid =
      Union(RoundedBox(cell.At(64, 56), {50, 10}, 4),
            Intersect(Ellipse(cell.At(64, 56), 50, 30), RoundedBox(cell.At(64, 38), {50, 18}, 0)));
  const Shape whole = Union(body, lid);
  DropShadow(c, cell, whole);
  c.Fill(cell.box(), Grow(whole, 3), Solid(outline));
  c.Fill(cell.box(), body,
         VerticalGradient(cell.oy + 60, Hex(0xA8592A), cell.oy + 112, Hex(0x6A3212)));
  c.Fill(cell.box(), lid,
         VerticalGradient(cell.oy + 26, Hex(0xC4703A), cell.oy + 66, Hex(0x7C3B16)));
  // Wood planks.
  for (float y : {78.0f, 94.0f}) {
    c.Fill(cell.box(), Intersect(body, RoundedBox(cell.At(64, y), {50, 1}, 0)),
           Solid(Hex(0x4A2308, 0.7f)));
  }
  c.Fill(cell.box(), Intersect(lid, RoundedBox(cell.At(64, 44), {50, 1}, 0)),
         Solid(Hex(0x4A2308, 0.6f)));
  // Gold bands: the rim between lid and body and two straps.
  const Shape bands = Intersect(whole, Union(RoundedBox(cell.At(64, 66), {52, 5}, 1),
                                             Union(RoundedBox(cell.At(32, 70), {5, 50}, 0),
                                                   RoundedBox(cell.At(96, 70), {5, 50}, 0))));
  c.Fill(cell.box(), Grow(bands, 1), Solid(goldDark));
  c.Fill(cell.box(), bands, VerticalGradient(cell.oy + 26, Hex(0xFFE680), cell.oy + 112, gold));
  // Lock plate with a keyhole.
  const Shape plate = RoundedBox(cell.At(64, 72), {11, 13}, 4);
  c.Fill(cell.box(), Grow(plate, 2), Solid(goldDark));
  c.Fill(cell.box(), plate, VerticalGradient(cell.oy + 60, Hex(0xFFEFA0), cell.oy + 86, gold));
  const Shape keyhole =
      Union(Circle(cell.At(64, 69), 3.5f),
            Polygon({cell.At(61, 70), cell.At(67, 70), cell.At(68.5f, 80), cell.At(59.5f, 80)}));
  c.Fill(cell.box(), keyhole, Solid(outline));
  // Studs on the straps.
  for (float x : {32.0f, 96.0f}) {
    for (float y : {48.0f, 84.0f, 102.0f}) {
      c.Fill(cell.box(), Circle(cell.At(x, y), 2.2f), Solid(Hex(0x8A6008)));
    }
  }
}

void DrawStar(Canvas& c, const Cell& cell) {
  const Shape star = Star(cell.At(64, 68), 5, 60, 25);
  const Shape rounded = Grow(Star(cell.At(64, 68), 5, 55, 22), 3);
  DropShadow(c, cell, rounded);
  c.Fill(cell.box(), Grow(rounded, 2), Solid(Hex(0xB35A00)));
  c.Fill(cell.box(), rounded,
         VerticalGradient(cell.oy + 10, Hex(0xFFF27A), cell.oy + 120, Hex(0xFFA800)));
  // Bevel: the upper left faces a little lighter.
  c.Fill(cell.box(),
         Intersect(Grow(star, -10), Polygon({cell.At(0, 0), cell.At(128, 0), cell.At(0, 128)})),
         Solid(Hex(0xFFFFFF, 0.25f)), 2.0f);
}

void DrawBonusLetter(Canvas& c, const Font& font, const Cell& cell, char letter, uint32_t colour,
                     uint32_t dark) {
  const Shape disc = Circle(cell.centre(), 56);
  DropShadow(c, cell, disc);
  c.Fill(cell.box(), disc,
         RadialGradient(cell.At(48, 42), 96, Mix(Hex(colour), Hex(0xFFFFFF), 0.35f), Hex(dark)));
  c.Fill(cell.box(), Stroke(Circle(cell.centre(), 47), 3), Solid(Hex(0xFFFFFF, 0.85f)));
  c.Fill(cell.box(), Stroke(Grow(disc, -1.5f), 3), Solid(Mix(Hex(dark), Hex(0x000000), 0.3f)));
  const Shape text = font.Text(std::string(1, letter), cell.At(64, 65), 60, 56);
  c.Fill(cell.box(), Offset(Grow(text, 4), {0, 2}), Solid(Hex(0x000000, 0.35f)), 3.0f);
  c.Fill(cell.box(), Grow(text, 3), Solid(Mix(Hex(dark), Hex(0x000000), 0.45f)));
  c.Fill(cell.box(), text, Solid(Hex(0xFFFFFF)));
  c.Fill(cell.box(), Intersect(Ellipse(cell.At(46, 32), 26, 12), disc), Solid(Hex(0xFFFFFF, 0.3f)),
         3.0f);
}

void DrawBonusBadge(Canvas& c, const Font& font, const Cell& cell) {
  const Shape burst = Star(cell.centre(), 16, 60, 50);
  DropShadow(c, cell, burst);
  c.Fill(cell.box(), Grow(burst, 2), Solid(Hex(0x4A1070)));
  c.Fill(cell.box(), burst, RadialGradient(cell.At(52, 46), 90, Hex(0xD46CFF), Hex(0x6A1C9A)));
  const Shape inner = Circle(cell.centre(), 40);
  c.Fill(cell.box(), Stroke(inner, 4), Solid(Hex(0xFFD54A)));
  const Shape text = font.Text("BONUS", cell.At(64, 64), 68, 22);
  c.Fill(cell.box(), Grow(text, 2.5f), Solid(Hex(0x3A0A58)));
  c.Fill(cell.box(), text, Solid(Hex(0xFFFFFF)));
  c.Fill(cell.box(), Star(cell.At(64, 40), 5, 8, 3.5f), Solid(Hex(0xFFD54A)));
  c.Fill(cell.box(), Star(cell.At(64, 89), 5, 8, 3.5f), Solid(Hex(0xFFD54A)));
}

}  // namespace

void DrawNumber(Canvas& canvas, const Font& font, int x, int y, int number, Look look) {
  const Cell cell{static_cast<float>(x), static_cast<float>(y)};
  const std::string digits = std::to_string(number);
  if (look == Look::Fire) {
    DrawFireNumber(canvas, font, cell, digits);
  } else {
    DrawNormalNumber(canvas, font, cell, digits);
  }
}

bool DrawDecal(Canvas& canvas, const Font& font, int x, int y, const std::string& name) {
  const Cell cell{static_cast<float>(x), static_cast<float>(y)};
  if (name == "----") return true;  // the "no decal" entry stays blank
  if (name == "00_UIDecalBonus") {
    DrawBonusBadge(canvas, font, cell);
  } else if (name == "00_UIDecalCoin") {
    DrawCoin(canvas, font, cell);
  } else if (name == "00_UIDecalChest") {
    DrawChest(canvas, cell);
  } else if (name == "00_UIDecalStar") {
    DrawStar(canvas, cell);
  } else if (name == "BonusLetterB") {
    DrawBonusLetter(canvas, font, cell, 'B', 0x2F7BEA, 0x0B3C8C);
  } else if (name == "BonusLetterI") {
    DrawBonusLetter(canvas, font, cell, 'I', 0xE8343C, 0x8A0E14);
  } else if (name == "BonusLetterN") {
    DrawBonusLetter(canvas, font, cell, 'N', 0x9A55E0, 0x4A1A86);
  } else if (name == "BonusLetterG") {
    DrawBonusLetter(canvas, font, cell, 'G', 0x2DB85A, 0x0C6428);
  } else if (name == "BonusLetterO") {
    DrawBonusLetter(canvas, font, cell, 'O', 0xF7A21B, 0xA8520A);
  } else {
    return false;
  }
  return true;
}

}  // namespace sheetgen

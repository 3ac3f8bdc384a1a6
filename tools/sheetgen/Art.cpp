/*
 * Paints the cells of the sprite sheets: numbers in a normal or a fire look, and decals such as
 * coin, chest, star and bonus letters. A painter lays its picture out on a 128-pixel cell and
 * stacks fills from back to front, so the order of the Fill calls decides what covers what. The
 * fills pass through a Surface, which scales the art towards the cell's top-left corner for decals
 * and leaves numbers at full size. The two public functions set up cell and surface and pick the
 * painter; DrawDecal returns false for a name it doesn't know.
 */
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sheetgen {
namespace {

// Cell-local coordinates (0..128, y down) to canvas coordinates.
struct Cell {
  // The cell's top-left corner on the canvas.
  float ox, oy;
  // Shapes are built in canvas coordinates at full cell size, so painters pass positions through
  // here, while radii and sizes stay plain numbers.
  P2 At(float x, float y) const { return {ox + x, oy + y}; }
  Box box() const {
    return {ox, oy, ox + static_cast<float>(kCellSize), oy + static_cast<float>(kCellSize)};
  }
  P2 centre() const { return At(64, 64); }
};

const RGBA kShadow = Hex(0x000000, 0.35f);

// Draws a cell's art, laid out on the 128-pixel cell, at `scale` of that size into the canvas,
// keeping the cell's top-left corner: the decals are drawn at their on-card size this way.
class Surface {
 public:
  // Only a reference to the canvas is kept, so the canvas must outlive the surface.
  Surface(Canvas& canvas, const Cell& cell, float scale)
      : canvas_(canvas), ox_(cell.ox), oy_(cell.oy), scale_(scale) {}
  // Maps each canvas pixel back into the unscaled art and asks the shape and paint there. With ox
  // = 100 and a scale of 0.5, canvas x 132 reads art x 164. The clip box goes the other way, from
  // art to canvas. Softness shrinks with the art but never below one canvas pixel: 6 becomes 3,
  // while 1 stays 1 instead of 0.5.
  void Fill(const Box& clip, const Shape& shape, const Paint& paint, float softness = 1.0f) const {
    // With local copies the lambdas capture plain values rather than the this pointer.
    const float ox = ox_, oy = oy_, k = scale_;
    const auto in = [=](float x, float y) { return P2{ox + (x - ox) / k, oy + (y - oy) / k}; };
    const Box box{ox + (clip.x0 - ox) * k, oy + (clip.y0 - oy) * k, ox + (clip.x1 - ox) * k,
                  oy + (clip.y1 - oy) * k};
    canvas_.Fill(
        box,
        [=](float x, float y) {
          const P2 p = in(x, y);
          // The shape's value is a distance in art pixels; the factor turns it into canvas pixels,
          // so edges keep the intended softness at other scales.
          return shape(p.x, p.y) * k;
        },
        [=](float x, float y) {
          // Paint is looked up in art coordinates too, so gradients shrink together with the
          // shapes.
          const P2 p = in(x, y);
          return paint(p.x, p.y);
        },
        std::max(1.0f, softness * k));
  }

 private:
  Canvas& canvas_;
  float ox_, oy_, scale_;
};

// A soft shadow under `shape`, dropped by a few pixels.
void DropShadow(const Surface& c, const Cell& cell, const Shape& shape, RGBA colour = kShadow) {
  // Call this before the other fills of a picture, or the shadow would lie on top of them.
  c.Fill(cell.box(), Offset(shape, {0, 3}), Solid(colour), 6.0f);
}

// Every number of a sheet is drawn at one height: the height at which the widest pair of digits
// still fits the tile. Fitted one by one, a single digit would come out taller than a pair.
float NumberHeight(const Font& font, float maxWidth, float maxHeight) {
  // The aspect is width over height. If "88" were twice as wide as high, a width of 66 would allow
  // a height of 33, below the limit of 44. An aspect of zero or less skips the division and gives
  // the full height.
  const float aspect = font.InkAspect("88");
  return aspect > 0 ? std::min(maxHeight, maxWidth / aspect) : maxHeight;
}

// The card paints the tiles; a number sprite is its digits only, ringed by a halo that keeps them
// readable over a daub mark, a prize decal or the shadow card's picture behind them.
constexpr float kDigitsWidth = 66;
constexpr float kDigitsHeight = 44;

// Three layers: a soft translucent halo, a crisp white ring, then the dark digits. In another
// order the halo would cover the digits.
void DrawNormalNumber(const Surface& c, const Font& font, const Cell& cell,
                      const std::string& digits) {
  const Shape text = font.Text(digits, cell.At(64, 65), kDigitsWidth,
                               NumberHeight(font, kDigitsWidth, kDigitsHeight));
  c.Fill(cell.box(), Grow(text, 6), Solid(Hex(0xFFFFFF, 0.55f)), 3.0f);
  c.Fill(cell.box(), Grow(text, 3.5f), Solid(Hex(0xFFFFFF)));
  c.Fill(cell.box(), text, Solid(Hex(0x17233F)));
}

void DrawFireNumber(const Surface& c, const Font& font, const Cell& cell,
                    const std::string& digits) {
  const Shape text = font.Text(digits, cell.At(64, 65), kDigitsWidth,
                               NumberHeight(font, kDigitsWidth, kDigitsHeight));
  c.Fill(cell.box(), Offset(Grow(text, 5.5f), {0, 2}), Solid(Hex(0x2A0300, 0.7f)), 3.0f);
  c.Fill(cell.box(), Grow(text, 4), Solid(Hex(0x4A0600)));
  // The gradient runs from 42 to 88, 23 pixels to each side of the text's y of 65, which spans the
  // height limit of 44.
  c.Fill(cell.box(), text,
         VerticalGradient(cell.oy + 42, Hex(0xFFFFFF), cell.oy + 88, Hex(0xFFE066)));
}

void DrawCoin(const Surface& c, const Font& font, const Cell& cell) {
  const P2 centre = cell.centre();
  const Shape rim = Circle(centre, 55);
  DropShadow(c, cell, rim);
  c.Fill(cell.box(), rim, RadialGradient(cell.At(46, 40), 90, Hex(0xFFE36E), Hex(0xC07A00)));
  // Shrinking the rim by 1.5, half the line's width, moves the line's path in from the coin's
  // edge.
  c.Fill(cell.box(), Stroke(Grow(rim, -1.5f), 3), Solid(Hex(0x8A5200)));
  const Shape face = Circle(centre, 42);
  c.Fill(cell.box(), face, RadialGradient(cell.At(50, 46), 70, Hex(0xFFD23C), Hex(0xD08E00)));
  c.Fill(cell.box(), Stroke(face, 3), Solid(Hex(0xA86A00)));
  // Milled edge: small notches around the rim.
  for (int i = 0; i < 36; ++i) {
    // The 36 notches stand 10 degrees apart, at radius 49, about halfway between the face at 42
    // and the rim at 55.
    const float a = static_cast<float>(i) * 3.14159265f * 2.0f / 36.0f;
    const P2 p = {centre.x + 49 * std::cos(a), centre.y + 49 * std::sin(a)};
    c.Fill(cell.box(), Circle(p, 1.6f), Solid(Hex(0xB07000, 0.8f)));
  }
  const Shape sign = font.Text("$", cell.At(64, 64), 40, 54);
  // The pale copy is painted first, so only its lower right edge shows beside the sign, like an
  // engraving.
  c.Fill(cell.box(), Offset(sign, {1.5f, 2}), Solid(Hex(0xFFF3B0, 0.9f)));
  c.Fill(cell.box(), sign, Solid(Hex(0x9A5C00)));
  // The intersection keeps the highlight from spilling over the coin's edge.
  c.Fill(cell.box(), Intersect(Ellipse(cell.At(44, 34), 22, 11), rim), Solid(Hex(0xFFFFFF, 0.35f)),
         3.0f);
}

void DrawChest(const Surface& c, const Cell& cell) {
  const RGBA outline = Hex(0x3B1E08);
  const RGBA gold = Hex(0xF2C230);
  const RGBA goldDark = Hex(0xA87A10);
  // Box sizes are half extents: this one covers x 16 to 112 and y 60 to 112, the same range as the
  // body's gradient.
  const Shape body = RoundedBox(cell.At(64, 86), {48, 26}, 6);
  // Domed lid: a box with a half-ellipse on top.
  const Shape lid =
      Union(RoundedBox(cell.At(64, 56), {50, 10}, 4),
            Intersect(Ellipse(cell.At(64, 56), 50, 30), RoundedBox(cell.At(64, 38), {50, 18}, 0)));
  // Body and lid overlap, so their union gives a single silhouette for the shadow and the outline.
  const Shape whole = Union(body, lid);
  DropShadow(c, cell, whole);
  c.Fill(cell.box(), Grow(whole, 3), Solid(outline));
  c.Fill(cell.box(), body,
         VerticalGradient(cell.oy + 60, Hex(0xA8592A), cell.oy + 112, Hex(0x6A3212)));
  c.Fill(cell.box(), lid,
         VerticalGradient(cell.oy + 26, Hex(0xC4703A), cell.oy + 66, Hex(0x7C3B16)));
  // Wood planks.
  for (float y : {78.0f, 94.0f}) {
    // A plank line reaches 50 to each side while the body reaches 48, so it is cut to the body.
    c.Fill(cell.box(), Intersect(body, RoundedBox(cell.At(64, y), {50, 1}, 0)),
           Solid(Hex(0x4A2308, 0.7f)));
  }
  c.Fill(cell.box(), Intersect(lid, RoundedBox(cell.At(64, 44), {50, 1}, 0)),
         Solid(Hex(0x4A2308, 0.6f)));
  // Gold bands: the rim between lid and body and two straps.
  const Shape bands = Intersect(whole, Union(RoundedBox(cell.At(64, 66), {52, 5}, 1),
                                             Union(RoundedBox(cell.At(32, 70), {5, 50}, 0),
                                                   RoundedBox(cell.At(96, 70), {5, 50}, 0))));
  // The darker copy is one pixel larger and goes under the bands, which leaves them a thin edge.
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
    // The stud at 48 sits on the lid, the other two on the body.
    for (float y : {48.0f, 84.0f, 102.0f}) {
      c.Fill(cell.box(), Circle(cell.At(x, y), 2.2f), Solid(Hex(0x8A6008)));
    }
  }
}

void DrawStar(const Surface& c, const Cell& cell) {
  // Used only for the highlight. The visible star is a smaller one grown by 3, which softens its
  // points.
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

void DrawBonusLetter(const Surface& c, const Font& font, const Cell& cell, char letter,
                     uint32_t colour, uint32_t dark) {
  const Shape disc = Circle(cell.centre(), 56);
  DropShadow(c, cell, disc);
  // The light colour sits off centre, up and to the left, and fades to the dark one, so the disc
  // looks domed.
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

void DrawBonusBadge(const Surface& c, const Font& font, const Cell& cell) {
  const Shape burst = Star(cell.centre(), 16, 60, 50);
  DropShadow(c, cell, burst);
  c.Fill(cell.box(), Grow(burst, 2), Solid(Hex(0x4A1070)));
  c.Fill(cell.box(), burst, RadialGradient(cell.At(52, 46), 90, Hex(0xD46CFF), Hex(0x6A1C9A)));
  const Shape inner = Circle(cell.centre(), 40);
  c.Fill(cell.box(), Stroke(inner, 4), Solid(Hex(0xFFD54A)));
  const Shape text = font.Text("BONUS", cell.At(64, 64), 68, 22);
  c.Fill(cell.box(), Grow(text, 2.5f), Solid(Hex(0x3A0A58)));
  c.Fill(cell.box(), text, Solid(Hex(0xFFFFFF)));
  // One small star above the word and one below it, both inside the ring of radius 40.
  c.Fill(cell.box(), Star(cell.At(64, 40), 5, 8, 3.5f), Solid(Hex(0xFFD54A)));
  c.Fill(cell.box(), Star(cell.At(64, 89), 5, 8, 3.5f), Solid(Hex(0xFFD54A)));
}

}  // namespace

// x and y are the cell's top-left pixel. The number is written without leading zeros, so 7 is a
// single digit, and its range is not checked.
void DrawNumber(Canvas& canvas, const Font& font, int x, int y, int number, Look look) {
  const Cell cell{static_cast<float>(x), static_cast<float>(y)};
  const Surface surface(canvas, cell, 1.0f);
  const std::string digits = std::to_string(number);
  if (look == Look::Fire) {
    DrawFireNumber(surface, font, cell, digits);
  } else {
    DrawNormalNumber(surface, font, cell, digits);
  }
}

bool DrawDecal(Canvas& canvas, const Font& font, int x, int y, const std::string& name) {
  const Cell cell{static_cast<float>(x), static_cast<float>(y)};
  // The cast comes before the division; dividing two integers would drop the fraction of the
  // scale.
  const Surface surface(canvas, cell, static_cast<float>(kDecalSize) / kCellSize);
  // Returning true marks the name as known although nothing is painted, unlike the unknown names
  // below.
  if (name == "----") return true;  // the "no decal" entry stays blank
  if (name == "00_UIDecalBonus") {
    DrawBonusBadge(surface, font, cell);
  } else if (name == "00_UIDecalCoin") {
    DrawCoin(surface, font, cell);
  } else if (name == "00_UIDecalChest") {
    DrawChest(surface, cell);
  } else if (name == "00_UIDecalStar") {
    DrawStar(surface, cell);
  } else if (name == "BonusLetterB") {
    DrawBonusLetter(surface, font, cell, 'B', 0x2F7BEA, 0x0B3C8C);
  } else if (name == "BonusLetterI") {
    DrawBonusLetter(surface, font, cell, 'I', 0xE8343C, 0x8A0E14);
  } else if (name == "BonusLetterN") {
    DrawBonusLetter(surface, font, cell, 'N', 0x9A55E0, 0x4A1A86);
  } else if (name == "BonusLetterG") {
    DrawBonusLetter(surface, font, cell, 'G', 0x2DB85A, 0x0C6428);
  } else if (name == "BonusLetterO") {
    DrawBonusLetter(surface, font, cell, 'O', 0xF7A21B, 0xA8520A);
  } else {
    // Nothing has been drawn at this point, so the caller's canvas is unchanged.
    return false;
  }
  return true;
}

}  // namespace sheetgen

/*
 * Paints round powerup icons, one per 128-pixel square cell of a sheet, and turns an icon index
 * into its sprite name. For a valid index the drawing call lays a coloured badge, runs the glyph
 * code chosen by that index and finishes with a sheen. Glyphs are built from shapes, functions of
 * canvas x and y that are negative inside and positive outside. Fills stack in call order, so a
 * glyph usually starts with a grown dark copy of its silhouette as the outline, then paints the
 * body, then the details. Nothing is kept between calls apart from the pixels on the canvas.
 */
#include "PowerupIcons.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace sheetgen {
namespace {

constexpr float kPi = 3.14159265f;

// Holds the canvas position of a cell's top-left corner. Glyph coordinates are written as 0 to 128
// within the cell, and At adds the origin exactly once: with ox = 256, At(64, 64) has x = 320. The
// 128 is written out here, and the glyph coordinates assume it too.
struct Cell {
  float ox, oy;
  P2 At(float x, float y) const { return {ox + x, oy + y}; }
  Box box() const { return {ox, oy, ox + 128.0f, oy + 128.0f}; }
};

// A round-capped line from a to b (cell coordinates already applied).
Shape Capsule(P2 a, P2 b, float r) {
  // Measures the distance to the nearest point of the segment, less r. For a = (0,0), b = (10,0)
  // and the point (13,4), t is 1.3 and is clamped to 1, so the distance is 5 - r from the end b;
  // that clamp is what rounds the ends. The 1e-6 avoids dividing by zero when a equals b, which
  // then gives a plain circle.
  return [=](float x, float y) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float wx = x - a.x, wy = y - a.y;
    float t = (wx * ex + wy * ey) / (ex * ex + ey * ey + 1e-6f);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const float dx = wx - ex * t, dy = wy - ey * t;
    return std::sqrt(dx * dx + dy * dy) - r;
  };
}

// The band between two radii of a circle, cut to the half above its centre.
Shape Arch(P2 c, float r, float width) {
  // Canvas y grows downwards, so y - c.y is negative above the centre and the intersection keeps
  // that half, with the ends cut flat. The centre must already be in canvas coordinates.
  return Intersect(Stroke(Circle(c, r), width), [c](float, float y) { return y - c.y; });
}

// Shortens single-colour fills. The shape must already be placed with cell.At, because the cell
// only supplies the bounds here and does not move anything.
void Fill(Canvas& k, const Cell& cell, const Shape& s, RGBA colour, float soft = 1.0f) {
  k.Fill(cell.box(), s, Solid(colour), soft);
}

// The badge every icon sits on: a glossy disc in the powerup's colour with a light ring.
void Badge(Canvas& k, const Cell& cell, uint32_t colour, uint32_t dark) {
  // The disc leaves a margin of 4 on each side of the cell. Its shadow is pushed 3 down, to 64 + 3
  // + 60 = 127, which still fits the 128 cell before softening.
  const Shape disc = Circle(cell.At(64, 64), 60);
  k.Fill(cell.box(), Offset(disc, {0, 3}), Solid(Hex(0x000000, 0.35f)), 6.0f);
  Fill(k, cell, Grow(disc, 1), Hex(dark));
  // The gradient centre sits up and to the left, as if lit from there. The far edge of the disc is
  // about 32 + 60 = 92 from it, so with a radius of 100 the rim gets close to the dark colour
  // without quite reaching it.
  k.Fill(cell.box(), disc,
         RadialGradient(cell.At(46, 38), 100, Mix(Hex(colour), Hex(0xFFFFFF), 0.3f), Hex(dark)));
  Fill(k, cell, Stroke(Circle(cell.At(64, 64), 54), 3), Hex(0xFFFFFF, 0.55f));
}

// Has to run after the glyph, since the sheen lies over it as well as over the badge. The circle
// of radius 58 trims the ellipse where its upper left would otherwise come too near the edge of
// the disc.
void Gloss(Canvas& k, const Cell& cell) {
  k.Fill(cell.box(), Intersect(Ellipse(cell.At(52, 30), 34, 14), Circle(cell.At(64, 64), 58)),
         Solid(Hex(0xFFFFFF, 0.22f)), 3.0f);
}

// Takes the centre in cell coordinates and applies the cell origin itself, so callers must not
// pass a point that went through At. The grown dark copy goes down first and keeps the text
// readable on any glyph; labels therefore come after what they overlap.
void Label(Canvas& k, const Font& font, const Cell& cell, const char* text, P2 centre, float w,
           float h, RGBA colour = Hex(0xFFFFFF)) {
  const Shape t = font.Text(text, cell.At(centre.x, centre.y), w, h);
  Fill(k, cell, Grow(t, 3.5f), Hex(0x1A1026, 0.9f));
  Fill(k, cell, t, colour);
}

// The centre is in cell coordinates and nearly everything scales with r, but the two line widths
// of 2.5 do not, so small coins look bolder. The sign's box is 0.8r by 1.1r, with a half-diagonal
// of about 0.68r, which keeps it inside the ring at 0.74r.
void CoinGlyph(Canvas& k, const Font& font, const Cell& cell, P2 c, float r) {
  const Shape rim = Circle(cell.At(c.x, c.y), r);
  Fill(k, cell, Grow(rim, 2.5f), Hex(0x5A3300));
  k.Fill(cell.box(), rim,
         RadialGradient(cell.At(c.x - r * 0.3f, c.y - r * 0.4f), r * 1.8f, Hex(0xFFEA80),
                        Hex(0xC88400)));
  Fill(k, cell, Stroke(Circle(cell.At(c.x, c.y), r * 0.74f), 2.5f), Hex(0xA86A00));
  Fill(k, cell, font.Text("$", cell.At(c.x, c.y), r * 0.8f, r * 1.1f), Hex(0x8A5200));
}

// Like the coin, takes its centre in cell coordinates. The outline adds 3 to r, which matters when
// several marks are placed close together.
void DaubGlyph(Canvas& k, const Cell& cell, P2 c, float r) {
  Fill(k, cell, Grow(Circle(cell.At(c.x, c.y), r), 3), Hex(0x1A1026, 0.9f));
  k.Fill(cell.box(), Circle(cell.At(c.x, c.y), r),
         RadialGradient(cell.At(c.x - r * 0.3f, c.y - r * 0.35f), r * 1.6f, Hex(0xFF8AC8),
                        Hex(0xC2186B)));
}

// Growing the star by 2 thickens it before the outline adds 3 more, so r = 50 reaches about 55
// from the centre. The gradient runs from light at c.y - r to deep at c.y + r.
void StarGlyph(Canvas& k, const Cell& cell, P2 c, float r, uint32_t light, uint32_t deep) {
  const Shape s = Grow(Star(cell.At(c.x, c.y), 5, r, r * 0.42f), 2);
  Fill(k, cell, Grow(s, 3), Hex(0x1A1026, 0.9f));
  k.Fill(cell.box(), s,
         VerticalGradient(cell.oy + c.y - r, Hex(light), cell.oy + c.y + r, Hex(deep)));
}

// A numbered free daub: daub marks in a fan with the count in the middle.
void DaubCount(Canvas& k, const Font& font, const Cell& cell, int count) {
  // The half step keeps the spot straight above the centre empty. For a count of 2 the angles are
  // 0 and pi, giving marks at (92, 64) and (36, 64). A single mark has radius 0 and is drawn
  // larger in the middle. With 5 marks neighbours are about 33 apart against a diameter of 30; 6
  // would bring them to 28 and they would overlap.
  for (int i = 0; i < count; ++i) {
    const float a = -kPi / 2 + (static_cast<float>(i) + 0.5f) * 2 * kPi / static_cast<float>(count);
    const float rr = count == 1 ? 0.0f : 28.0f;
    DaubGlyph(k, cell, {64 + rr * std::cos(a), 64 + rr * std::sin(a)}, count == 1 ? 30.0f : 15.0f);
  }
  // Room for seven characters and the terminator; snprintf cuts off anything longer instead of
  // overrunning.
  char text[8];
  std::snprintf(text, sizeof text, "%d", count);
  Label(k, font, cell, text, {64, 66}, 36, 34);
}

void Chest(Canvas& k, const Cell& cell) {
  const Shape body = RoundedBox(cell.At(64, 78), {34, 18}, 4);
  // The box spans y 38 to 62 and so keeps just the upper half of the ellipse centred at 62. The
  // body starts at 60, so lid and body overlap by 2 and leave no gap.
  const Shape lid =
      Intersect(Ellipse(cell.At(64, 62), 35, 22), RoundedBox(cell.At(64, 50), {35, 12}, 0));
  const Shape whole = Union(body, lid);
  Fill(k, cell, Grow(whole, 3), Hex(0x2A1404));
  k.Fill(cell.box(), body,
         VerticalGradient(cell.oy + 60, Hex(0xB0602C), cell.oy + 96, Hex(0x6A3212)));
  k.Fill(cell.box(), lid,
         VerticalGradient(cell.oy + 38, Hex(0xC87A40), cell.oy + 62, Hex(0x7C3B16)));
  // Both metal bands are drawn larger than the chest and cut to its silhouette: the upright one
  // spans y 24 to 104 while the chest ends at 96. The level one, y 58 to 66, hides the joint
  // between lid and body.
  Fill(k, cell, Intersect(whole, RoundedBox(cell.At(64, 62), {36, 4}, 0)), Hex(0xF2C230));
  Fill(k, cell, Intersect(whole, RoundedBox(cell.At(64, 64), {5, 40}, 0)), Hex(0xF2C230));
  Fill(k, cell, RoundedBox(cell.At(64, 68), {7, 8}, 2), Hex(0xFFE680));
  Fill(k, cell, Circle(cell.At(64, 67), 2.5f), Hex(0x2A1404));
}

void Clock(Canvas& k, const Font& font, const Cell& cell) {
  const Shape face = Circle(cell.At(64, 60), 36);
  Fill(k, cell, Grow(face, 5), Hex(0x1A1026, 0.9f));
  Fill(k, cell, Grow(face, 2), Hex(0xD0D8E8));
  Fill(k, cell, face, Hex(0xFFFFFF));
  // Twelve marks, 30 degrees apart, at radius 30 inside the face of radius 36. The first one is at
  // three o'clock, since angle 0 points right.
  for (int i = 0; i < 12; ++i) {
    const float a = static_cast<float>(i) * kPi / 6;
    Fill(k, cell, Circle(cell.At(64 + 30 * std::cos(a), 60 + 30 * std::sin(a)), 2.2f),
         Hex(0x2A2A40));
  }
  Fill(k, cell, Capsule(cell.At(64, 60), cell.At(64, 36), 3), Hex(0x2A2A40));
  Fill(k, cell, Capsule(cell.At(64, 60), cell.At(82, 66), 3), Hex(0x2A2A40));
  // The hub follows the hands to cover the point where they meet, and the label comes last because
  // it overlaps the bottom of the face.
  Fill(k, cell, Circle(cell.At(64, 60), 4), Hex(0xE8343C));
  Label(k, font, cell, "+10", {64, 104}, 54, 24, Hex(0xFFE066));
}

// All parts hang off the ball's centre and scale with r, apart from outline, corner and fuse
// widths. The fuse and spark lie up and to the right, so the caller places the ball low and left:
// with (58, 72) and r = 30 the spark is centred at (88, 28.5) and its points reach y of about 16.
void Bomb(Canvas& k, const Cell& cell, P2 c, float r) {
  const Shape ball = Circle(cell.At(c.x, c.y), r);
  const Shape cap = RoundedBox(cell.At(c.x + r * 0.55f, c.y - r * 0.85f), {r * 0.28f, r * 0.2f}, 2);
  Fill(k, cell, Grow(Union(ball, cap), 3), Hex(0x0A0A12));
  k.Fill(cell.box(), ball,
         RadialGradient(cell.At(c.x - r * 0.35f, c.y - r * 0.4f), r * 1.7f, Hex(0x6A6A80),
                        Hex(0x101018)));
  Fill(k, cell, cap, Hex(0x8A8AA0));
  Fill(k, cell,
       Capsule(cell.At(c.x + r * 0.65f, c.y - r * 1.0f), cell.At(c.x + r * 0.95f, c.y - r * 1.35f),
               2.5f),
       Hex(0xC8A060));
  const P2 spark = cell.At(c.x + r * 1.0f, c.y - r * 1.45f);
  Fill(k, cell, Star(spark, 8, r * 0.42f, r * 0.16f), Hex(0xFFD23C));
  Fill(k, cell, Circle(spark, r * 0.1f), Hex(0xFFFFFF));
  Fill(k, cell, Ellipse(cell.At(c.x - r * 0.38f, c.y - r * 0.4f), r * 0.22f, r * 0.14f),
       Hex(0xFFFFFF, 0.45f), 2.0f);
}

// Unites a hub with six arms and four barbs per arm, 1 + 6 * 5 = 31 pieces, before filling. Doing
// the outline on the united shape gives one continuous edge; outlining piece by piece would draw
// dark lines across the arms.
void Snowflake(Canvas& k, const Cell& cell, float r, RGBA colour) {
  Shape flake = Circle(cell.At(64, 64), 6);
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * kPi / 3 - kPi / 2;
    const float ca = std::cos(a), sa = std::sin(a);
    const P2 tip = cell.At(64 + r * ca, 64 + r * sa);
    flake = Union(flake, Capsule(cell.At(64, 64), tip, 4));
    // Barbs leave the arm at half and three quarters of its length, 0.8 radians to either side.
    // For r = 44 they start 22 and 33 from the centre and are 11 long.
    for (float f : {0.5f, 0.75f}) {
      const P2 base = cell.At(64 + r * f * ca, 64 + r * f * sa);
      for (float side : {-1.0f, 1.0f}) {
        const float b = a + side * 0.8f;
        // The base has already been through At, so the barb's end is computed by plain addition; a
        // second At would add the cell origin twice.
        flake = Union(
            flake,
            Capsule(base, {base.x + r * 0.25f * std::cos(b), base.y + r * 0.25f * std::sin(b)}, 3));
      }
    }
  }
  Fill(k, cell, Grow(flake, 3), Hex(0x103060, 0.9f));
  Fill(k, cell, flake, colour);
}

// The centre is in cell coordinates and s scales the whole flame, except for the outline, which
// stays 3 wide. At s = 1 the flame runs from c.y - 44 to c.y + 40.
void FlameGlyph(Canvas& k, const Cell& cell, P2 c, float s) {
  // Builds one flame silhouette shrunk towards c by the given scale, so the three layers share a
  // form. The blend widths scale too, otherwise the small layers would lose their shape.
  auto tongue = [&](float scale) {
    const Shape bulb = Circle(cell.At(c.x, c.y + 16 * s * scale), 24 * s * scale);
    const Shape tip = Polygon({cell.At(c.x - 23 * s * scale, c.y + 12 * s * scale),
                               cell.At(c.x + 23 * s * scale, c.y + 12 * s * scale),
                               cell.At(c.x + 6 * s * scale, c.y - 44 * s * scale)});
    const Shape side = Polygon({cell.At(c.x - 24 * s * scale, c.y + 14 * s * scale),
                                cell.At(c.x - 6 * s * scale, c.y + 4 * s * scale),
                                cell.At(c.x - 26 * s * scale, c.y - 22 * s * scale)});
    return SmoothUnion(SmoothUnion(bulb, tip, 10 * s * scale), side, 8 * s * scale);
  };
  Fill(k, cell, Grow(tongue(1.0f), 3), Hex(0x3A0500));
  k.Fill(cell.box(), tongue(1.0f),
         VerticalGradient(cell.oy + c.y - 40 * s, Hex(0xFF5A00), cell.oy + c.y + 40 * s,
                          Hex(0xC81000)));
  // Shrinking towards c lifts the base of the inner layers, so each is pushed down again. At s = 1
  // the bottoms lie 40, 36.8 and 34 below c, and the tips at -44, about -15 and about 9, which
  // nests each layer in the one before.
  k.Fill(cell.box(), Offset(tongue(0.62f), {0, 12 * s}),
         VerticalGradient(cell.oy + c.y - 20 * s, Hex(0xFFD84A), cell.oy + c.y + 40 * s,
                          Hex(0xFF9A1A)));
  Fill(k, cell, Offset(tongue(0.3f), {0, 22 * s}), Hex(0xFFF6C0));
}

void Wave(Canvas& k, const Cell& cell) {
  // A curling crest: a big disc with a bite taken out of its lower right, above a band of water.
  const Shape crest = Subtract(Circle(cell.At(58, 62), 34), Circle(cell.At(74, 70), 20));
  // Negative below a rippled surface that swings between y 77 and 87. Subtracting cell.ox makes
  // the ripple the same in every cell; with plain canvas x its phase would depend on the column.
  const Shape water = [cell](float x, float y) {
    const float lx = x - cell.ox;
    return (cell.oy + 82 + 5 * std::sin(lx * 0.16f)) - y;
  };
  // The circle of radius 56 keeps the water within the badge disc of radius 60. The crest is cut
  // off at y 90, below the deepest ripple at 87, so its flat edge is hidden in the water.
  const Shape sea = Intersect(water, Circle(cell.At(64, 64), 56));
  const Shape wave =
      Union(Intersect(crest, [cell](float, float y) { return y - (cell.oy + 90); }), sea);
  Fill(k, cell, Grow(wave, 3), Hex(0x04204A));
  k.Fill(cell.box(), wave,
         VerticalGradient(cell.oy + 28, Hex(0x5AD0FF), cell.oy + 110, Hex(0x0A58B8)));
  // The larger of the two terms is negative just where x is below 70 and y below 66, so this
  // leaves the upper-left arc of the ring as foam.
  Fill(k, cell,
       Intersect(
           Stroke(Circle(cell.At(58, 62), 30), 4),
           [cell](float x, float y) { return std::max(x - (cell.ox + 70), y - (cell.oy + 66)); }),
       Hex(0xE8FBFF, 0.9f));
  // The remainder of i makes the drops zigzag: (84, 36), (92, 42), (84, 48), (92, 54).
  for (int i = 0; i < 4; ++i) {
    Fill(k, cell,
         Circle(cell.At(84.0f + static_cast<float>(i % 2) * 8, 36.0f + static_cast<float>(i) * 6),
                3.5f),
         Hex(0xFFFFFF));
  }
}

void Buffalo(Canvas& k, const Cell& cell) {
  const RGBA fur = Hex(0x5A3418), dark = Hex(0x2A1408);
  const Shape head =
      SmoothUnion(Ellipse(cell.At(64, 66), 26, 30), Ellipse(cell.At(64, 48), 34, 16), 10);
  // The horns mirror each other about x = 64, so the x values of matching points add up to 128, as
  // with 34 and 94. Change both sides together.
  const Shape hornL = Polygon({cell.At(34, 46), cell.At(22, 24), cell.At(14, 30), cell.At(26, 54)});
  const Shape hornR =
      Polygon({cell.At(94, 46), cell.At(106, 24), cell.At(114, 30), cell.At(102, 54)});
  const Shape horns = Union(SmoothUnion(hornL, Circle(cell.At(20, 26), 6), 4),
                            SmoothUnion(hornR, Circle(cell.At(108, 26), 6), 4));
  Fill(k, cell, Grow(Union(head, horns), 3), Hex(0x100804));
  // Horns go before the head so that the fur covers their roots.
  Fill(k, cell, horns, Hex(0xF0E6C8));
  Fill(k, cell, head, fur);
  Fill(k, cell, Ellipse(cell.At(64, 40), 28, 12), dark);  // mane
  Fill(k, cell, Ellipse(cell.At(64, 86), 18, 12), Hex(0x8A5A38));
  Fill(k, cell, Circle(cell.At(57, 86), 3.5f), dark);
  Fill(k, cell, Circle(cell.At(71, 86), 3.5f), dark);
  Fill(k, cell, Circle(cell.At(52, 60), 4.5f), Hex(0xFFFFFF));
  Fill(k, cell, Circle(cell.At(76, 60), 4.5f), Hex(0xFFFFFF));
  // Pupils sit 1 nearer the middle than the whites, and 1 lower.
  Fill(k, cell, Circle(cell.At(53, 61), 2.3f), dark);
  Fill(k, cell, Circle(cell.At(75, 61), 2.3f), dark);
}

void MineCart(Canvas& k, const Cell& cell) {
  const Shape tub = Polygon({cell.At(26, 52), cell.At(102, 52), cell.At(92, 88), cell.At(36, 88)});
  Shape nuggets = Circle(cell.At(48, 50), 10);
  nuggets = Union(nuggets, Circle(cell.At(64, 44), 12));
  nuggets = Union(nuggets, Circle(cell.At(80, 50), 10));
  // The nuggets are finished before the tub is painted. They reach down to y 60 while the tub
  // starts at 52, so the tub hides their lower part and they appear to lie inside it.
  Fill(k, cell, Grow(nuggets, 3), Hex(0x5A3300));
  k.Fill(cell.box(), nuggets, RadialGradient(cell.At(58, 38), 40, Hex(0xFFF08A), Hex(0xD09000)));
  Fill(k, cell, Grow(tub, 3), Hex(0x101018));
  k.Fill(cell.box(), tub,
         VerticalGradient(cell.oy + 52, Hex(0x9AA0B0), cell.oy + 88, Hex(0x4A5060)));
  Fill(k, cell, RoundedBox(cell.At(64, 56), {40, 3}, 1), Hex(0x3A3E4A));
  Fill(k, cell, Capsule(cell.At(16, 104), cell.At(112, 104), 2.5f), Hex(0x6A4A2A));
  // The wheels reach y 94 + 11 = 105 and stand on the rail at 104, which is drawn before them.
  for (float x : {46.0f, 82.0f}) {
    Fill(k, cell, Circle(cell.At(x, 94), 11), Hex(0x101018));
    Fill(k, cell, Circle(cell.At(x, 94), 7), Hex(0x7A808E));
    Fill(k, cell, Circle(cell.At(x, 94), 2.5f), Hex(0x101018));
  }
}

void Blob(Canvas& k, const Cell& cell) {
  // Each smooth union pulls a soft neck between the main body and a lobe; the last argument sets
  // how wide the blend is. The two loose drops are filled separately below, so they get neither a
  // neck nor an outline.
  Shape blob = Circle(cell.At(62, 66), 28);
  blob = SmoothUnion(blob, Circle(cell.At(88, 50), 12), 12);
  blob = SmoothUnion(blob, Circle(cell.At(38, 84), 11), 12);
  blob = SmoothUnion(blob, Circle(cell.At(84, 88), 9), 10);
  blob = SmoothUnion(blob, Circle(cell.At(44, 42), 8), 10);
  Fill(k, cell, Grow(blob, 3), Hex(0x0A3A10));
  k.Fill(cell.box(), blob, RadialGradient(cell.At(52, 52), 60, Hex(0xA8FF5A), Hex(0x2A9A1A)));
  Fill(k, cell, Circle(cell.At(100, 32), 6), Hex(0x6AE03A));
  Fill(k, cell, Circle(cell.At(24, 100), 5), Hex(0x6AE03A));
  Fill(k, cell, Ellipse(cell.At(54, 54), 10, 6), Hex(0xFFFFFF, 0.5f), 2.0f);
  Fill(k, cell, Circle(cell.At(54, 68), 4), Hex(0x0A3A10));
  Fill(k, cell, Circle(cell.At(72, 68), 4), Hex(0x0A3A10));
}

void Rainbow(Canvas& k, const Font& font, const Cell& cell) {
  const uint32_t bands[] = {0xE8343C, 0xF7A21B, 0xFFE03A, 0x3DC85A, 0x2F7BEA, 0x9A55E0};
  const P2 c = cell.At(64, 84);
  // The backing covers radii 11 to 53, grown by 2, so it shows as an edge around the whole set of
  // bands.
  Fill(k, cell, Grow(Arch(c, 32, 42), 2), Hex(0x1A1026, 0.8f));
  // Band radii go 50, 43, 36, 29, 22, 15. Each band is 7.5 wide on a step of 7, and the half-pixel
  // overlap keeps the backing from showing between colours. The loop limit must match the number
  // of entries in bands.
  for (int i = 0; i < 6; ++i) {
    Fill(k, cell, Arch(c, 50.0f - static_cast<float>(i) * 7.0f, 7.5f), Hex(bands[i]));
  }
  CoinGlyph(k, font, cell, {22, 92}, 13);
  CoinGlyph(k, font, cell, {106, 92}, 13);
  CoinGlyph(k, font, cell, {64, 98}, 11);
}

void BlackHole(Canvas& k, const Cell& cell) {
  // Rings are flattened to 0.55 of their width and drawn from the outside in, with radii 44 down
  // to 12. Dividing i by 4 takes the colour all the way from the light to the deep end over five
  // rings.
  for (int i = 0; i < 5; ++i) {
    const float r = 44.0f - static_cast<float>(i) * 8.0f;
    k.Fill(cell.box(), Stroke(Ellipse(cell.At(64, 64), r, r * 0.55f), 4),
           Solid(Mix(Hex(0xE070FF), Hex(0x3A0A70), static_cast<float>(i) / 4.0f)), 2.0f);
  }
  // Must follow the rings, because it blacks out their middle.
  Fill(k, cell, Circle(cell.At(64, 64), 14), Hex(0x000000));
  Fill(k, cell, Stroke(Circle(cell.At(64, 64), 15), 2), Hex(0xFFD0FF));
}

void IceCream(Canvas& k, const Cell& cell) {
  const Shape cone = Polygon({cell.At(42, 62), cell.At(86, 62), cell.At(64, 116)});
  Fill(k, cell, Grow(cone, 3), Hex(0x3A2008));
  Fill(k, cell, cone, Hex(0xE0A050));
  // The slanted lines run past the sides of the cone, and the intersection trims them flush.
  for (float d : {0.0f, 12.0f, 24.0f}) {
    Fill(k, cell, Intersect(cone, Capsule(cell.At(40 + d, 62), cell.At(72 + d, 110), 1.2f)),
         Hex(0xA06A28));
  }
  // Filled after the cone so that the scoops, which reach down to y 70, cover its straight top
  // edge at 62.
  Shape scoop = SmoothUnion(Circle(cell.At(52, 52), 18), Circle(cell.At(76, 52), 18), 8);
  scoop = SmoothUnion(scoop, Circle(cell.At(64, 34), 17), 8);
  Fill(k, cell, Grow(scoop, 3), Hex(0x5A1030));
  Fill(k, cell, scoop, Hex(0xFF9AC8));
  Fill(k, cell, Circle(cell.At(64, 16), 7), Hex(0xE8141C));
}

void Wheel(Canvas& k, const Cell& cell) {
  // The two tracks come first so that the tyre sits on top of them.
  Fill(k, cell, Capsule(cell.At(18, 100), cell.At(110, 74), 6), Hex(0x202020, 0.8f));
  Fill(k, cell, Capsule(cell.At(18, 112), cell.At(110, 86), 6), Hex(0x202020, 0.8f));
  Fill(k, cell, Circle(cell.At(60, 56), 34), Hex(0x101010));
  Fill(k, cell, Circle(cell.At(60, 56), 20), Hex(0xB0B8C8));
  // Five spokes, 72 degrees apart. They end at 17 + 2.5 = 19.5, just within the rim of radius 20.
  for (int i = 0; i < 5; ++i) {
    const float a = static_cast<float>(i) * 2 * kPi / 5;
    Fill(k, cell,
         Capsule(cell.At(60, 56), cell.At(60 + 17 * std::cos(a), 56 + 17 * std::sin(a)), 2.5f),
         Hex(0x505868));
  }
  FlameGlyph(k, cell, {100, 40}, 0.35f);
}

void Crayon(Canvas& k, const Cell& cell) {
  // Body and tip share the edge from (76, 40) to (92, 56); move those points in both polygons or a
  // gap opens.
  const Shape body = Polygon({cell.At(28, 88), cell.At(76, 40), cell.At(92, 56), cell.At(44, 104)});
  const Shape tip = Polygon({cell.At(76, 40), cell.At(104, 24), cell.At(92, 56)});
  Fill(k, cell, Grow(Union(body, tip), 3), Hex(0x1A1026));
  Fill(k, cell, body, Hex(0xE8343C));
  Fill(k, cell, tip, Hex(0xF0C8A0));
  Fill(k, cell, Intersect(tip, Circle(cell.At(104, 24), 10)), Hex(0xE8343C));
  // The stripes start and end outside the body, and cutting them to it gives clean ends along both
  // long sides.
  Fill(k, cell, Intersect(body, Capsule(cell.At(36, 72), cell.At(60, 96), 3)), Hex(0x8A0E14));
  Fill(k, cell, Intersect(body, Capsule(cell.At(60, 48), cell.At(84, 72), 3)), Hex(0x8A0E14));
}

void Gopher(Canvas& k, const Cell& cell) {
  Fill(k, cell, Ellipse(cell.At(64, 104), 42, 10), Hex(0x3A2210));
  // The ears are joined to each other by a plain union, then blended into the head in one step,
  // which leaves a single silhouette to outline.
  const Shape head = SmoothUnion(Ellipse(cell.At(64, 66), 30, 34),
                                 Union(Circle(cell.At(38, 40), 9), Circle(cell.At(90, 40), 9)), 6);
  Fill(k, cell, Grow(head, 3), Hex(0x2A1408));
  Fill(k, cell, head, Hex(0xA8703A));
  Fill(k, cell, Ellipse(cell.At(64, 82), 16, 12), Hex(0xE0B888));
  Fill(k, cell, Circle(cell.At(52, 58), 5), Hex(0x101010));
  Fill(k, cell, Circle(cell.At(76, 58), 5), Hex(0x101010));
  Fill(k, cell, Circle(cell.At(64, 74), 5), Hex(0x3A1A0A));
  Fill(k, cell, RoundedBox(cell.At(64, 90), {7, 6}, 1), Hex(0xFFFFFF));
  Fill(k, cell, RoundedBox(cell.At(64, 90), {0.8f, 6}, 0), Hex(0x808080));
}

void Ufo(Canvas& k, const Cell& cell) {
  // The half-transparent beam is drawn first, so the saucer, reaching down to y 80, hides its flat
  // top at 70.
  Fill(k, cell, Polygon({cell.At(50, 70), cell.At(78, 70), cell.At(98, 116), cell.At(30, 116)}),
       Hex(0xFFF6A0, 0.5f), 3.0f);
  const Shape dome = Ellipse(cell.At(64, 54), 20, 18);
  const Shape saucer = Ellipse(cell.At(64, 66), 46, 14);
  Fill(k, cell, Grow(Union(dome, saucer), 3), Hex(0x101828));
  // Keeps the part of the dome above y 64. The saucer painted next covers that cut, as it spans y
  // 52 to 80.
  Fill(k, cell, Intersect(dome, [cell](float, float y) { return y - (cell.oy + 64); }),
       Hex(0x8AF0FF));
  k.Fill(cell.box(), saucer,
         VerticalGradient(cell.oy + 52, Hex(0xD0D8E8), cell.oy + 80, Hex(0x6A7488)));
  for (float x : {34.0f, 52.0f, 76.0f, 94.0f})
    Fill(k, cell, Circle(cell.At(x, 68), 3.5f), Hex(0xFFE03A));
}

void InstantStar(Canvas& k, const Font& font, const Cell& cell, bool blackout) {
  if (blackout) {
    StarGlyph(k, cell, {64, 66}, 50, 0xE8D0FF, 0x7A2AD8);
    // The second word's dark edge starts at about 80 - 7 - 3.5 = 69.5, just under the first word,
    // which ends at 69. Moving them closer would let it paint over the letters above.
    Label(k, font, cell, "BLACK", {64, 62}, 50, 14);
    Label(k, font, cell, "OUT", {64, 80}, 34, 14);
  } else {
    StarGlyph(k, cell, {64, 66}, 50, 0xFFF27A, 0xFF8A00);
    Label(k, font, cell, "BINGO", {64, 70}, 52, 18);
  }
}

void Quake(Canvas& k, const Cell& cell) {
  const Shape ground = RoundedBox(cell.At(64, 76), {46, 28}, 6);
  Fill(k, cell, Grow(ground, 3), Hex(0x1A1006));
  k.Fill(cell.box(), ground,
         VerticalGradient(cell.oy + 48, Hex(0xB08A5A), cell.oy + 104, Hex(0x5A3A1A)));
  // Successive segments share an end point, and their round caps of equal width close the corners.
  // The thinner branch starts from the bend at (70, 64).
  Shape crack = Capsule(cell.At(60, 48), cell.At(70, 64), 3);
  crack = Union(crack, Capsule(cell.At(70, 64), cell.At(56, 80), 3));
  crack = Union(crack, Capsule(cell.At(56, 80), cell.At(68, 104), 3));
  crack = Union(crack, Capsule(cell.At(70, 64), cell.At(92, 70), 2));
  Fill(k, cell, crack, Hex(0x100800));
  for (float x : {30.0f, 98.0f}) {
    Fill(k, cell, Capsule(cell.At(x - 6, 30), cell.At(x + 6, 24), 2.5f), Hex(0xFFFFFF));
    Fill(k, cell, Capsule(cell.At(x - 8, 40), cell.At(x + 8, 34), 2.5f), Hex(0xFFFFFF));
  }
}

void Cat(Canvas& k, const Cell& cell) {
  const Shape ears = Union(Polygon({cell.At(30, 50), cell.At(34, 18), cell.At(58, 40)}),
                           Polygon({cell.At(98, 50), cell.At(94, 18), cell.At(70, 40)}));
  // Blending the ears into the head first gives one outline around both. The pink inner ears are
  // painted after the fur, or they would be covered.
  const Shape head = SmoothUnion(Ellipse(cell.At(64, 68), 38, 32), ears, 6);
  Fill(k, cell, Grow(head, 3), Hex(0x1A1026));
  Fill(k, cell, head, Hex(0xF7A040));
  Fill(k, cell, Polygon({cell.At(36, 44), cell.At(38, 26), cell.At(52, 40)}), Hex(0xFFC8D8));
  Fill(k, cell, Polygon({cell.At(92, 44), cell.At(90, 26), cell.At(76, 40)}), Hex(0xFFC8D8));
  for (float x : {50.0f, 78.0f}) {
    Fill(k, cell, Ellipse(cell.At(x, 62), 8, 10), Hex(0xFFFFFF));
    Fill(k, cell, Ellipse(cell.At(x, 63), 3, 8), Hex(0x101010));
  }
  Fill(k, cell, Polygon({cell.At(58, 76), cell.At(70, 76), cell.At(64, 82)}), Hex(0xE04868));
  // The sign mirrors the whiskers about x = 64: the upper ones run from 50 to 24 and from 78 to
  // 104.
  for (float s : {-1.0f, 1.0f}) {
    Fill(k, cell, Capsule(cell.At(64 + s * 14, 82), cell.At(64 + s * 40, 76), 1.2f), Hex(0x1A1026));
    Fill(k, cell, Capsule(cell.At(64 + s * 14, 86), cell.At(64 + s * 40, 90), 1.2f), Hex(0x1A1026));
  }
}

void Slot(Canvas& k, const Font& font, const Cell& cell) {
  // Centred at x 60 instead of 64 to leave room for the lever. The outlined cabinet ends at 60 +
  // 38 + 3 = 101, exactly where the lever's left side begins.
  const Shape cabinet = RoundedBox(cell.At(60, 66), {38, 40}, 8);
  Fill(k, cell, Grow(cabinet, 3), Hex(0x1A1026));
  k.Fill(cell.box(), cabinet,
         VerticalGradient(cell.oy + 26, Hex(0xFF5A5A), cell.oy + 106, Hex(0xA8101C)));
  Fill(k, cell, RoundedBox(cell.At(60, 64), {30, 16}, 3), Hex(0xFFFFFF));
  for (float x : {42.0f, 60.0f, 78.0f}) {
    Fill(k, cell, font.Text("7", cell.At(x, 64), 14, 24), Hex(0xE8141C));
  }
  Fill(k, cell, Capsule(cell.At(104, 70), cell.At(104, 36), 3), Hex(0x8A8A9A));
  Fill(k, cell, Circle(cell.At(104, 32), 7), Hex(0xFFE03A));
}

void Zombie(Canvas& k, const Cell& cell) {
  Shape hand = RoundedBox(cell.At(64, 82), {20, 22}, 8);
  // Fingers start at x 50, 59.5, 69 and 78.5. The middle two end at y 26 and the outer two at 34,
  // and the first one also leans 2 to the left.
  for (int i = 0; i < 4; ++i) {
    const float x = 50.0f + static_cast<float>(i) * 9.5f;
    hand = SmoothUnion(
        hand,
        Capsule(cell.At(x, 64),
                cell.At(x + (i == 0 ? -2.0f : 0.0f), 30.0f + (i == 1 || i == 2 ? -4.0f : 4.0f)),
                4.5f),
        3);
  }
  hand = SmoothUnion(hand, Capsule(cell.At(44, 84), cell.At(30, 66), 5), 3);
  Fill(k, cell, Grow(hand, 3), Hex(0x0A2A0A));
  Fill(k, cell, hand, Hex(0x7AC85A));
  // The soil goes over the hand, so the wrist, which ends at y 104, seems to come out of the
  // ground.
  Fill(k, cell, Ellipse(cell.At(64, 110), 34, 8), Hex(0x3A2210));
  Fill(k, cell, Circle(cell.At(70, 84), 4), Hex(0x4A8A3A));
}

void Shuriken(Canvas& k, const Cell& cell) {
  // With the outline the points reach 48 + 3 = 51 from the centre, short of the badge's light ring
  // at 54.
  const Shape star = Star(cell.At(64, 64), 4, 48, 14, 45);
  Fill(k, cell, Grow(star, 3), Hex(0x0A0A12));
  k.Fill(cell.box(), star, RadialGradient(cell.At(54, 54), 60, Hex(0xE0E4EC), Hex(0x4A5060)));
  Fill(k, cell, Circle(cell.At(64, 64), 8), Hex(0x0A0A12));
  Fill(k, cell, Circle(cell.At(64, 64), 4), Hex(0x6A7080));
}

// The table of these is indexed from zero in icon order, so an icon's colours and its case in the
// switch must move together. The name is also that of the enum in Art.h, in the enclosing
// namespace; if both are visible, using it unqualified after the unnamed namespace closes would be
// ambiguous.
struct Look {
  uint32_t colour, dark;
};

// Badge colours by icon: basic powerups warm, elite ones cool, coming-soon ones grey-violet.
constexpr Look kLooks[kPowerupIconCount] = {
    {0xFF6AB4, 0x9A1A5A}, {0xFFC83A, 0xA86A00}, {0x3DC85A, 0x0C6428}, {0x4AC8FF, 0x0A5A9A},
    {0xFFB020, 0x9A5A00}, {0x7A6AFF, 0x2A1A9A}, {0x9A55E0, 0x4A1A86}, {0xFF7A3A, 0x9A2A00},
    {0x5AD0FF, 0x1A6AB0}, {0x8AE060, 0x2A7A1A}, {0x6A4A9A, 0x1A0A3A}, {0xFFB0D0, 0xA04A70},
    {0xFF8A3A, 0x8A2A0A}, {0xFF7A7A, 0x9A1A1A}, {0xA8D070, 0x4A7A1A}, {0x6AA0FF, 0x1A3A8A},
    {0xFFD23C, 0xB06A00}, {0xFF6AB4, 0x9A1A5A}, {0xFF6AB4, 0x9A1A5A}, {0xA8E8FF, 0x3A8AC8},
    {0xFF6AB4, 0x9A1A5A}, {0xB080FF, 0x3A0A8A}, {0xFFB03A, 0xB02A00}, {0xFFF0C0, 0xD0A050},
    {0xD0A060, 0x6A3A10}, {0x8A6A4A, 0x3A2410}, {0xFF6AB4, 0x9A1A5A}, {0xC09A6A, 0x5A3A1A},
    {0xFFD0A0, 0xA05A2A}, {0xFF5A6A, 0x8A0A1A}, {0x8AC06A, 0x2A5A1A}, {0x7A8090, 0x2A2E3A},
};

}  // namespace

// Names count from one with at least two digits: index 0 gives "PowerupIcon_01" and 31 gives
// "PowerupIcon_32". The index is not range-checked here, unlike in the drawing call.
std::string PowerupIconName(int index) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "PowerupIcon_%02d", index + 1);
  return buf;
}

// The point (x, y) is the top-left corner of the cell. An index out of range returns false before
// anything is painted, which also protects the colour lookup.
bool DrawPowerupIcon(Canvas& canvas, const Font& font, int x, int y, int index) {
  if (index < 0 || index >= kPowerupIconCount) return false;
  const Cell cell{static_cast<float>(x), static_cast<float>(y)};
  Badge(canvas, cell, kLooks[index].colour, kLooks[index].dark);
  Canvas& k = canvas;
  // Cases count from one to match the numbers in the sprite names, while the colour table uses the
  // plain index: index 4 takes kLooks[4], runs case 5 and is named "PowerupIcon_05".
  switch (index + 1) {
    case 1:
      DaubCount(k, font, cell, 1);
      break;  // SingleDaub
    case 2:   // CoinSquare
      Fill(k, cell, Grow(RoundedBox(cell.At(64, 64), {34, 34}, 6), 3), Hex(0x1A1026, 0.9f));
      Fill(k, cell, RoundedBox(cell.At(64, 64), {34, 34}, 6), Hex(0xFFFFFF));
      CoinGlyph(k, font, cell, {64, 64}, 26);
      break;
    case 3:
      Chest(k, cell);
      break;  // TreasureChests
    case 4:   // DoubleXP
      Label(k, font, cell, "XP", {64, 52}, 70, 40, Hex(0x9AF0FF));
      Label(k, font, cell, "x2", {64, 94}, 44, 28, Hex(0xFFE066));
      break;
    case 5:  // DoubleCoins
      // The coin sits up and to the left so that the multiplier, drawn over its lower right,
      // leaves most of it in view.
      CoinGlyph(k, font, cell, {54, 56}, 30);
      Label(k, font, cell, "x2", {84, 94}, 44, 28, Hex(0xFFE066));
      break;
    case 6:
      Clock(k, font, cell);
      break;  // TimeWarp
    case 7:
      StarGlyph(k, cell, {64, 66}, 50, 0xFFF27A, 0xFFA800);
      break;  // SuperStar
    case 8:   // DaubsAway
      Bomb(k, cell, {58, 72}, 30);
      break;
    case 9:
      Rainbow(k, font, cell);
      break;  // Coinbow
    case 10:
      Blob(k, cell);
      break;  // BlobDaub
    case 11:
      BlackHole(k, cell);
      break;
    case 12:
      IceCream(k, cell);
      break;
    case 13:
      Wheel(k, cell);
      break;  // Burnout
    case 14:
      Crayon(k, cell);
      break;
    case 15:
      Gopher(k, cell);
      break;
    case 16:
      Ufo(k, cell);
      break;
    case 17:
      InstantStar(k, font, cell, false);
      break;  // InstantBingo
    case 18:
      // The counted daubs are spread over cases 1, 18, 19, 21 and 27, for 1 to 5 marks. Their
      // entries in kLooks are identical, so recolouring the family means changing all five.
      DaubCount(k, font, cell, 2);
      break;
    case 19:
      DaubCount(k, font, cell, 3);
      break;
    case 20:
      Snowflake(k, cell, 44, Hex(0xF0FCFF));
      break;  // IceCards
    case 21:
      DaubCount(k, font, cell, 4);
      break;
    case 22:
      InstantStar(k, font, cell, true);
      break;  // InstantBlackout
    case 23:
      FlameGlyph(k, cell, {64, 62}, 1.0f);
      break;  // FireCards
    case 24:
      Wave(k, cell);
      break;  // Tsunami
    case 25:
      Buffalo(k, cell);
      break;  // Stampede
    case 26:
      MineCart(k, cell);
      break;  // GoldMine
    case 27:
      DaubCount(k, font, cell, 5);
      break;
    case 28:
      Quake(k, cell);
      break;
    case 29:
      Cat(k, cell);
      break;  // KittenAttack
    case 30:
      Slot(k, font, cell);
      break;
    case 31:
      Zombie(k, cell);
      break;
    case 32:
      Shuriken(k, cell);
      break;  // Ninjas
    // An index that passes the range check but has no case ends up as a bare badge with sheen, and
    // the call still returns true. A new icon therefore needs its own case as well as a higher
    // count.
    default:
      break;
  }
  Gloss(canvas, cell);
  return true;
}

}  // namespace sheetgen

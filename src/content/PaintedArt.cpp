/*
 * Computes the game's cards, rock wall, icons, reward pictures and rounded buttons by arithmetic,
 * one pixel at a time. A painter maps (u, v) to a colour; both run from 0 to 1 and v grows towards
 * the top. MakeBook pairs each painter with a name, a size and a recipe hash, and Book keeps that
 * list from the first call on. Find picks an entry by name, and PaintedPixel turns one of its
 * pixels into bytes. Painters that measure in pixels hold their picture's size as a constant,
 * which has to match the size in MakeBook.
 */
#include "content/PaintedArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <glm/geometric.hpp>

#include "content/PaintKit.h"
#include "content/Palette.h"
#include "content/ProceduralArt.h"
#include "engine/PixelFile.h"

namespace tb::content::painted {

namespace {

// Eases from 0 at e0 to 1 at e1, flat at both ends and 0.5 halfway. The two edges must differ, as
// their difference is the divisor.
float SmoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Signed distance to a rounded box of half size h and corner radius r (negative inside).
float RoundedBoxDistance(Vec2 p, Vec2 h, float r) {
  // Folds the point into one quadrant and measures from the centre of that corner's arc, so one
  // formula serves all four corners.
  const Vec2 q = glm::abs(p) - h + Vec2(r);
  // The length counts outside the inner box and the min term inside it. With h = (10, 10) and r =
  // 2, the centre gives 0 - 8 - 2 = -10 and the point (13, 0) gives 5 + 0 - 2 = 3.
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// ---- The cards

// The grid face: one rounded tile per square, tinted by column, on a darker ground; the tiles
// are the only grid a card shows (the number sprites are digits only).
struct FaceLook {
  // Floats only, because Face hashes the raw bytes of this struct. The tint is the share of the
  // column's colour mixed into tileBase.
  Color ground, tileBase;
  float tint = 0;
  Color rim;
};
constexpr float kFacePixelsPerUnit = 2.0f;  // sharp tile edges on a full-height card

// Finds the square the pixel is in, measures its distance to that square's tile, then layers
// ground, lit tile and rim by that distance.
Color FacePixel(const FaceLook& look, float u, float v) {
  const float cellW = kGridWidth / 5.0f, cellH = kGridHeight / 5.0f;
  // The clamp keeps u = 1 in the last column, where 5 would run past the five column colours. For
  // example u = 0.5 gives 2.5, so column 2.
  const int col = std::clamp(static_cast<int>(u * 5.0f), 0, 4);
  const int row = std::clamp(static_cast<int>(v * 5.0f), 0, 4);
  const float fy = v * 5.0f - static_cast<float>(row);
  // The offset from the square's centre, in the same units as the tile size, so the corners stay
  // round whatever the grid's proportions.
  const Vec2 local((u * 5.0f - static_cast<float>(col) - 0.5f) * cellW, (fy - 0.5f) * cellH);
  const float d =
      RoundedBoxDistance(local, Vec2(kTileWidth, kTileHeight) * 0.5f, kTileHeight * 0.18f);
  const Color tile =
      art::Mix(look.tileBase, palette::kColumns[static_cast<size_t>(col)], look.tint);
  // Lights the tile from above: fy is 0 at the bottom of the square, where it is slightly
  // darkened, and 1 at the top, where it is mixed towards white.
  const Color lit = art::Mix(art::Shade(tile, 0.93f), art::Mix(tile, Color::White(), 0.3f),
                             std::clamp(fy, 0.0f, 1.0f));
  // 1 inside the tile and 0 outside, with a soft edge 1.2 units wide centred on the outline.
  const float inTile = 1.0f - SmoothStep(-0.6f, 0.6f, d);
  // The rim begins 3 units inside the outline and is full from 1.6 units. Multiplying by inTile
  // fades it out with the tile, so it does not spill onto the ground.
  const float rimAmount = SmoothStep(-3.0f, -1.6f, d) * inTile;
  Color c = art::Mix(look.ground, lit, inTile);
  c = art::Mix(c, look.rim, rimAmount);
  c.a = 1.0f;
  return c;
}

// The card's body: a gradient panel with a bright border and a glossy header band.
struct BodyLook {
  Color bottom, top, border;
};

// Distances are in card units, so the border keeps one width on all sides even though the picture
// is square.
Color BodyPixel(const BodyLook& look, float u, float v) {
  const Vec2 p((u - 0.5f) * kCardWidth, (v - 0.5f) * kCardHeight);
  const float d = RoundedBoxDistance(p, Vec2(kCardWidth, kCardHeight) * 0.5f, 14.0f);
  Color c = art::Mix(look.bottom, look.top, v);
  if (p.y > kGridCentreY + kGridHeight * 0.5f) c = art::Shade(c, 1.25f);  // header band
  // Full border colour from 5 units inside the edge outwards. The corners beyond the rounding get
  // it too, and as alpha is forced to 1 the rounding shows only on the border's inner side.
  const float b = SmoothStep(-7.0f, -5.0f, d);
  c = art::Mix(c, look.border, b);
  c.a = 1.0f;
  return c;
}

// ---- The gold mine's rock wall

float NoiseHash(int x, int y) {
  // Unsigned arithmetic makes negative coordinates and overflow wrap in a defined way, so a
  // lattice point gives the same value on each run. The result lies from 0 to 1.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h ^ (h >> 16)) / 4294967295.0f;
}

// Blends the hashes of the four lattice points around (x, y). The eased weights have zero slope at
// the lattice lines, which hides the creases plain linear blending would show.
float ValueNoise(float x, float y) {
  // Floor rather than a cast, which rounds towards zero: -0.3 belongs to cell -1 with tx = 0.7, so
  // the noise stays continuous across zero.
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = x - fx, ty = y - fy;
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = NoiseHash(ix, iy), b = NoiseHash(ix + 1, iy), c = NoiseHash(ix, iy + 1),
              d = NoiseHash(ix + 1, iy + 1);
  // Blends along x on the lower and upper lattice rows, then between the two rows along y.
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Sums four layers of noise, each about twice as fine and half as strong as the one before. The
// weights add up to 0.9375, so the result stays below 1.
float Fbm(float x, float y) {
  float sum = 0, amp = 0.5f;
  for (int i = 0; i < 4; ++i) {
    sum += amp * ValueNoise(x, y);
    // Slightly more than double, so the lattices of successive layers do not keep falling on the
    // same lines.
    x *= 2.03f;
    y *= 2.03f;
    amp *= 0.5f;
  }
  return sum;
}

// Builds the rock in layers: base colour, cracks, stones, gold, then light. The light comes last
// so that it dims and brightens the gold along with the stone.
Color RockPixel(float u, float v) {
  using namespace mine;
  // The noise and the lanterns are sampled in the wall's own coordinates, not in u and v, so the
  // glows land at the lantern positions and resizing the wall does not stretch the stones.
  const float wx = kWallCentre.x + (u - 0.5f) * kWallSize.x;
  const float wy = kWallCentre.y + (v - 0.5f) * kWallSize.y;
  const float n = Fbm(wx * 0.55f, wy * 0.55f);
  Color c = art::Mix(art::Shade(kRock, 0.55f), art::Shade(kRock, 1.35f), n);
  // Cracks, and knobbly stones catching the light from above.
  const float crack = std::abs(ValueNoise(wx * 1.1f + 7.0f, wy * 1.1f) - 0.5f);
  // Darkens only where the noise is within 0.012 of its middle value, which traces thin winding
  // contour lines instead of patches.
  if (crack < 0.012f) c = art::Shade(c, 0.6f);
  const float lump = Fbm(wx * 2.2f + 3.0f, wy * 2.2f - 5.0f);
  c = art::Shade(c, 0.85f + 0.35f * lump);
  // Veins and flecks of gold.
  const float vein = 1.0f - std::abs(ValueNoise(wx * 0.3f - 2.0f, wy * 0.7f) - 0.5f) * 2.0f;
  // A vein is the contour where the noise lies within 0.0075 of 0.5. The lower x frequency draws
  // it out sideways, and the test on lump breaks it into pieces.
  if (vein > 0.985f && lump > 0.55f) c = art::Mix(c, kGoldColour, 0.55f);
  // Hashes cells a sixteenth of a unit wide and gilds those above 0.996, about one in 250.
  if (NoiseHash(static_cast<int>(wx * 16.0f), static_cast<int>(wy * 16.0f)) > 0.996f)
    c = art::Mix(c, Color(1, 0.92f, 0.55f, 1), 0.85f);
  // Warm light round the lanterns, darkness at the edges.
  float light = 0.35f;
  for (const Vec2& l : kLanterns) {
    const float dx = (wx - l.x) / 5.5f, dy = (wy - l.y) / 4.0f;
    // Each lantern adds a bell-shaped glow, wider than it is tall. Right at one lantern the light
    // is 0.35 + 0.85 = 1.2, plus whatever the others still reach.
    light += 0.85f * std::exp(-(dx * dx + dy * dy));
  }
  const float ex = (u - 0.5f) * 2.0f, ey = (v - 0.55f) * 2.0f;
  // The min limits the darkening to 35 percent, so the far corners keep at least 0.65 of their
  // light.
  light *= 1.0f - 0.35f * std::min(1.0f, ex * ex * 0.6f + ey * ey);
  c = art::Shade(c, std::min(1.4f, light));
  // Adds a warm cast on top of the brightness: red rises with the square of the light and green
  // more slowly, while blue is left alone.
  return Color(c.r + 0.05f * light * light, c.g + 0.02f * light, c.b, 1.0f);
}

// ---- Reward icons

// A fanned stack of three bingo cards: the credits that buy cards.
const std::array<Color, 3> kCreditFaces = {Color(0.2f, 0.75f, 0.95f, 1),
                                           Color(0.95f, 0.3f, 0.6f, 1), Color(1.0f, 0.8f, 0.2f, 1)};

// Draws the cards back to front, each turned about a point 40 pixels below the centre. The first
// leans right and lies at the back; the last leans left and lies on top.
Color CreditsPixel(float u, float v) {
  using namespace paintkit;
  constexpr float S = 128;
  const float x = (u - 0.5f) * S, y = (v - 0.5f) * S;
  Color c(0, 0, 0, 0);
  for (int k = 0; k < 3; ++k) {
    const float a = (static_cast<float>(k) - 1.0f) * 0.28f;
    // Turns the pixel back into the card's own upright frame, so that the box, header and dots
    // below need no rotation of their own.
    const float rx = std::cos(a) * x + std::sin(a) * (y + 40);
    const float ry = -std::sin(a) * x + std::cos(a) * (y + 40) - 40;
    const float card = RoundBox(rx, ry - 4, 30, 40, 7);
    Color face = kCreditFaces[static_cast<size_t>(k)];
    // Header strip and a grid of dots.
    if (ry > 24) face = art::Shade(face, 0.7f);
    // Adding 100 keeps the value positive over the whole picture, so the remainder repeats evenly.
    // The result runs from -7 to 7 and is 0 at a dot's centre, giving dots 14 pixels apart.
    const float gx = std::fmod(std::abs(rx + 100.0f), 14.0f) - 7.0f;
    const float gy = std::fmod(std::abs(ry + 100.0f), 14.0f) - 7.0f;
    if (ry < 20 && ry > -36 && gx * gx + gy * gy < 10.0f) face = Color(1, 1, 1, 1);
    // The dark shape goes down first and is 2.5 pixels larger, so it shows as an outline that
    // parts a card from the one behind.
    c = Over(c, WithAlpha(Color(0.1f, 0.05f, 0.2f, 1), Cover(card - 2.5f)));
    c = Over(c, WithAlpha(face, Cover(card)));
  }
  return c;
}

// The gold star of a level.
Color LevelStarPixel(float u, float v) {
  using namespace paintkit;
  constexpr float N = 256;
  // Static, so the star's points are computed once and not again for each pixel.
  static const auto outer = StarPoints(0.5f, 0.47f, 0.49f, 0.27f, 5);
  static const auto inner = StarPoints(0.5f, 0.47f, 0.43f, 0.235f, 5);
  const float rim = Coverage(u, v, N, [](float a, float b) { return InPolygon(a, b, outer); });
  if (rim <= 0.0f) return Color(0, 0, 0, 0);
  const float face = Coverage(u, v, N, [](float a, float b) { return InPolygon(a, b, inner); });
  const float dx = u - 0.42f, dy = v - 0.62f;
  const float hl = 1.0f - Smooth(0.0f, 0.45f, std::sqrt(dx * dx + dy * dy));
  Color c = art::Mix(kGoldDark, kGoldLight, 0.35f + 0.65f * hl);
  // Where the smaller star covers the pixel the gold shows; between the two stars the dark rim
  // colour is left.
  c = art::Mix(Color(0.75f, 0.4f, 0.05f, 1), c, face);
  return WithAlpha(c, rim);
}

// A round icon in `colour`, lit from the upper left, with a white star or bolt on it (coins,
// stars, daubs and the powerups).
struct DiscLook {
  // The flags are floats, not bools, so the struct is six floats without padding and Disc can hash
  // it whole. Any value other than 0 switches the symbol on.
  Color colour;
  float star = 0, bolt = 0;
};

Color DiscPixel(const DiscLook& look, float u, float v) {
  using namespace paintkit;
  using art::Mix;
  using art::Shade;
  constexpr float N = 128;
  const Color colour = look.colour;
  const float dx = u - 0.5f, dy = v - 0.5f;
  const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
  // r is 1 at the middle of each side, so N / 2 turns the difference into pixels, the unit Cover
  // expects. The disc's radius is 0.96 * 64, about 61 pixels.
  const float edge = Cover((r - 0.96f) * N * 0.5f);
  if (edge <= 0.0f) return Color(0, 0, 0, 0);
  const float lx = u - 0.38f, ly = v - 0.66f;
  const float hl = 1.0f - Smooth(0.0f, 0.4f, std::sqrt(lx * lx + ly * ly));
  Color c = Mix(Shade(colour, 0.55f), colour, 1.0f - Smooth(0.4f, 1.0f, r));
  c = Mix(c, Shade(colour, 1.5f), hl * 0.5f);
  // Replaces the shading with a flat dark ring. It comes before the symbols, which stay inside r =
  // 0.86 and so do not touch it.
  if (r > 0.86f) c = Shade(colour, 0.45f);
  if (look.star != 0) {
    static const auto pts = StarPoints(0.5f, 0.48f, 0.36f, 0.15f, 5);
    const float s = Coverage(u, v, N, [](float a, float b) { return InPolygon(a, b, pts); });
    c = Mix(c, Color(1, 1, 1, 1), s);
  }
  if (look.bolt != 0) {
    // The corners are listed in order round the outline; InPolygon joins the last back to the
    // first.
    static const std::vector<Vec2> pts = {{0.56f, 0.86f}, {0.3f, 0.46f},  {0.48f, 0.46f},
                                          {0.42f, 0.14f}, {0.72f, 0.56f}, {0.53f, 0.56f}};
    const float s = Coverage(u, v, N, [](float a, float b) { return InPolygon(a, b, pts); });
    c = Mix(c, Color(1, 1, 1, 1), s);
  }
  return WithAlpha(c, edge);
}

// Three cosines a third of a turn apart, repeating for each whole step of h. At h = 1 it gives
// about (1, 0.25, 0.25), a red; at h = 0.5 about (0, 0.75, 0.75), a teal.
Color DiscHue(float h) {
  using paintkit::kPi;
  return Color(0.5f + 0.5f * std::cos(2 * kPi * h), 0.5f + 0.5f * std::cos(2 * kPi * (h - 0.333f)),
               0.5f + 0.5f * std::cos(2 * kPi * (h - 0.667f)), 1.0f);
}

// ---- The rewards

const Color kChestWood{0.55f, 0.27f, 0.12f, 1.0f};
const Color kChestWoodDark{0.33f, 0.15f, 0.07f, 1.0f};

// The chest: a wooden box with gold bands and lock; `open` lifts the lid and fills the box with
// golden light.
Color ChestPixel(bool open, float u, float v) {
  using namespace paintkit;
  using art::Mix;
  using art::Shade;
  const Color kWood = kChestWood, kWoodDark = kChestWoodDark;
  // The size given in MakeBook, so x and y are pixels from the centre and the Cover edges come out
  // one pixel soft.
  constexpr int W = 256, H = 224;
  const float x = (u - 0.5f) * W, y = (v - 0.5f) * H;
  Color c(0, 0, 0, 0);
  // Body: lower part.
  const float body = RoundBox(x, y + 40, 110, 60, 14);
  if (open) {
    // The lid stands up behind the box, seen from inside.
    const float lid = RoundBox(x, y - 62, 104, 34, 16);
    // The lid, light and coins are drawn before the body, which then hides whatever of them lies
    // below its top edge at y = 20.
    c = Over(c, WithAlpha(Mix(kWoodDark, kWood, v), Cover(lid)));
    const float lidBand = RoundBox(x, y - 62, 108, 8, 4);
    c = Over(c, WithAlpha(kGoldDark, Cover(lidBand)));
    // Light pouring out of the open box, and the gold heaped in it.
    const float gy = (y + 10) / 70.0f, gx = x / 110.0f;
    const float glow = std::exp(-(gx * gx * 1.4f + gy * gy * 2.5f));
    // The factor 1.3 with the cap gives the glow a solid core before it starts to fade.
    c = Over(c, WithAlpha(kGoldLight, std::min(1.0f, 1.3f * glow)));
    for (const Vec2& coin : {Vec2(-60, -8), Vec2(-28, 4), Vec2(8, -2), Vec2(44, 6), Vec2(74, -8),
                             Vec2(-8, 18), Vec2(26, 22)}) {
      // Distance scaled to a flattened coin 20 pixels by 14 in radius, so d = 1 is its edge.
      const float dx = (x - coin.x) / 20.0f, dy = (y - coin.y) / 14.0f;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d < 1.0f)
        c = Over(c, WithAlpha(Mix(kGoldDark, kGoldLight, 1.0f - d), Cover((d - 1.0f) * 14.0f)));
    }
  } else {
    // Closed lid: a rounded top over the box.
    const float lid = RoundBox(x, y - 24, 112, 34, 30);
    c = Over(c, WithAlpha(Mix(kWood, Shade(kWood, 1.3f), (y - 0) / 60.0f), Cover(lid)));
  }
  Color wood = Mix(kWoodDark, kWood, std::clamp((y + 100) / 120.0f, 0.0f, 1.0f));
  // Planks.
  if (std::fmod(std::abs(y + 200), 30.0f) < 2.0f) wood = Shade(wood, 0.75f);
  c = Over(c, WithAlpha(wood, Cover(body)));
  // Gold bands and corners.
  for (float bx : {-70.0f, 70.0f}) {
    // Open, the bands cover just the body, from y = -100 to 20. Closed, they reach up to y = 60
    // and so run over the lid as well.
    const float band = RoundBox(x - bx, y + (open ? 40 : 20), 10, open ? 60 : 80, 3);
    c = Over(c, WithAlpha(Mix(kGoldDark, kGoldLight, v), Cover(band)));
  }
  const float rim = RoundBox(x, y + (open ? -18 : -2), 114, 7, 3);
  c = Over(c, WithAlpha(Mix(kGoldDark, kGoldLight, 0.6f), Cover(rim)));
  // The lock.
  const float lock = RoundBox(x, y + (open ? 30 : 4), 16, 20, 5);
  c = Over(c, WithAlpha(kGoldLight, Cover(lock)));
  const float hole = RoundBox(x, y + (open ? 32 : 6), 3, 7, 2);
  c = Over(c, WithAlpha(kWoodDark, Cover(hole)));
  // Outline.
  const float shape = std::min(body, open ? 1e9f : RoundBox(x, y - 24, 112, 34, 30));
  if (shape > -4.0f && shape < 0.5f) c = Over(c, WithAlpha(kWoodDark, 0.8f * Cover(shape)));
  return c;
}

// Golden rays.
Color BurstPixel(float u, float v) {
  using paintkit::Smooth;
  const float dx = u - 0.5f, dy = v - 0.5f;
  const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
  const float a = std::atan2(dy, dx);
  // Twelve rays, one for each period of the cosine; the cube makes them narrower. As 12 is whole,
  // the jump of atan2 from pi to -pi leaves no seam.
  const float rays = std::pow(0.5f + 0.5f * std::cos(a * 12.0f), 3.0f);
  const float fall = 1.0f - Smooth(0.1f, 1.0f, r);
  const float core = 1.0f - Smooth(0.0f, 0.45f, r);
  // Only the alpha varies. MakeBook repeats this gold as kBurstGold for the recipe, so the two
  // need to change together.
  return Color(1.0f, 0.88f, 0.4f, std::clamp(rays * fall * 0.8f + core * 0.9f, 0.0f, 1.0f));
}

Color TrophyPixel(float u, float v) {
  using namespace paintkit;
  using art::Mix;
  constexpr float N = 256;
  const float x = u - 0.5f;
  // Tests whether a point lies in any part of the trophy. Coverage calls it four times a pixel,
  // which gives the joined shape one soft edge without seams between parts.
  auto cup = [](float uu, float vv) {
    const float xx = uu - 0.5f;
    // Bowl: a half ellipse opening up.
    const float bx = xx / 0.3f, by = (vv - 0.78f) / 0.36f;
    const bool bowl = vv <= 0.84f && vv >= 0.42f && bx * bx + by * by <= 1.0f;
    const bool lip = vv > 0.8f && vv < 0.86f && std::abs(xx) < 0.31f;
    // Handles: rings at the sides.
    auto ring = [&](float cx) {
      const float hx = (uu - cx) / 0.1f, hy = (vv - 0.68f) / 0.11f;
      const float d = hx * hx + hy * hy;
      // Compares squared distances, so the hole reaches to the square root of 0.45, about 0.67 of
      // the ring's radius.
      return d <= 1.0f && d >= 0.45f;
    };
    const bool handles = ring(0.21f) || ring(0.79f);
    // Widens downwards, from a half width of 0.04 at the top to 0.08 where it meets the base.
    const bool stem = vv >= 0.24f && vv < 0.44f && std::abs(xx) < 0.04f + (0.44f - vv) * 0.2f;
    const bool base = vv >= 0.12f && vv < 0.24f && std::abs(xx) < 0.2f;
    const bool plinth = vv >= 0.06f && vv < 0.13f && std::abs(xx) < 0.25f;
    return bowl || lip || handles || stem || base || plinth;
  };
  const float cover = Coverage(u, v, N, cup);
  if (cover <= 0.0f) return Color(0, 0, 0, 0);
  // Shine: a light band left of the centre.
  const float shine = std::exp(-std::pow((x + 0.1f) / 0.06f, 2.0f));
  Color c = Mix(kGoldDark, kGoldLight, std::clamp(0.4f + v * 0.6f - std::abs(x), 0.0f, 1.0f));
  c = Mix(c, Color(1, 1, 0.9f, 1), shine * 0.7f);
  // Recolours by height alone, over the gold and the shine, so these limits must stay equal to
  // those of the plinth above.
  if (v >= 0.06f && v < 0.13f) c = Color(0.35f, 0.18f, 0.45f, 1.0f);
  return WithAlpha(c, cover);
}

// The results screen's night sky with a soft glow behind the rewards.
Color ResultsBackdropPixel(float u, float v) {
  using art::Mix;
  // The picture is wider than it is tall, so x is stretched to make the glow come out nearly
  // round.
  const float dx = (u - 0.5f) * 1.6f, dy = v - 0.62f;
  const float glow = std::exp(-(dx * dx + dy * dy) * 4.0f);
  Color c = Mix(Color(0.05f, 0.03f, 0.16f, 1), Color(0.2f, 0.07f, 0.38f, 1), v);
  return Mix(c, Color(0.55f, 0.2f, 0.6f, 1), glow * 0.45f);
}

// ---- The book

// The recipe: the picture's name, size and the bytes of every value its painter takes.
uint64_t Recipe(const std::string& name, int width, int height, const void* inputs,
                size_t inputSize) {
  // Only these bytes count: changing a literal inside a painter leaves the hash as it was. The
  // inputs must hold no padding, whose bytes are not defined and could change the hash between
  // runs.
  std::string bytes = name;
  // Ends the name, so its last characters cannot run together with the bytes of the width.
  bytes.push_back('\0');
  bytes.append(reinterpret_cast<const char*>(&width), sizeof width);
  bytes.append(reinterpret_cast<const char*>(&height), sizeof height);
  bytes.append(static_cast<const char*>(inputs), inputSize);
  return engine::pixelfile::Hash(bytes);
}

template <class PixelFn>
Picture Entry(std::string name, int width, int height, uint64_t recipe, PixelFn pixel) {
  Picture p;
  p.name = std::move(name);
  p.width = width;
  p.height = height;
  p.recipe = recipe;
  // Captures the size and the painter by value, so it does not depend on p or on this call's
  // arguments. It has to come before the next line, which moves the painter away.
  p.paint = [width, height, pixel] { return art::PaintPixels(width, height, pixel); };
  p.pixel = std::move(pixel);
  return p;
}

Picture Face(std::string name, const FaceLook& look) {
  const int w = static_cast<int>(kGridWidth * kFacePixelsPerUnit);
  const int h = static_cast<int>(kGridHeight * kFacePixelsPerUnit);
  // The column tints are painted in too.
  struct Inputs {
    // Holds what FacePixel reads from outside itself: the look, the column colours and the grid's
    // measures. The last value repeats its corner factor, 0.18, and has to follow it.
    FaceLook look;
    std::array<Color, 5> columns;
    float grid[5];
  } inputs{look, palette::kColumns, {kGridWidth, kGridHeight, kTileWidth, kTileHeight, 0.18f}};
  // 13 floats for the look, 20 for the five columns and 5 for the grid make 38.
  static_assert(sizeof(Inputs) == 38 * sizeof(float), "no padding in the hashed bytes");
  const uint64_t recipe = Recipe(name, w, h, &inputs, sizeof inputs);
  // The recipe is worked out in its own statement because this call moves the name away, and the
  // order in which arguments are evaluated is not fixed.
  return Entry(std::move(name), w, h, recipe,
               [look](float u, float v) { return FacePixel(look, u, v); });
}

Picture Body(std::string name, const BodyLook& look) {
  struct Inputs {
    BodyLook look;
    float card[4];
  } inputs{look, {kCardWidth, kCardHeight, kGridCentreY, kGridHeight}};
  static_assert(sizeof(Inputs) == 16 * sizeof(float), "no padding in the hashed bytes");
  const uint64_t recipe = Recipe(name, 150, 150, &inputs, sizeof inputs);
  return Entry(std::move(name), 150, 150, recipe,
               [look](float u, float v) { return BodyPixel(look, u, v); });
}

Picture Rock() {
  using namespace mine;
  struct Inputs {
    Color rock, gold;
    Vec3 centre;
    Vec2 size;
    std::array<Vec2, 3> lanterns;
  } inputs{kRock, kGoldColour, kWallCentre, kWallSize, kLanterns};
  // Two colours, one Vec3, one Vec2 and three lanterns: 8 + 3 + 2 + 6 = 19 floats.
  static_assert(sizeof(Inputs) == 19 * sizeof(float), "no padding in the hashed bytes");
  const uint64_t recipe = Recipe("mine_rock", 576, 320, &inputs, sizeof inputs);
  return Entry("mine_rock", 576, 320, recipe, RockPixel);
}

Picture Disc(std::string name, const DiscLook& look) {
  static_assert(sizeof(DiscLook) == 6 * sizeof(float), "no padding in the hashed bytes");
  const uint64_t recipe = Recipe(name, 128, 128, &look, sizeof look);
  return Entry(std::move(name), 128, 128, recipe,
               [look](float u, float v) { return DiscPixel(look, u, v); });
}

Picture RoundedButton(int w, int h, float r, bool lip) {
  // The width and height are left out here because Recipe adds them itself.
  const float inputs[2] = {r, lip ? 1.0f : 0.0f};
  std::string name = RoundedButtonName(w, h, r, lip);
  const uint64_t recipe = Recipe(name, w, h, inputs, sizeof inputs);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  return Entry(std::move(name), w, h, recipe, [fw, fh, r, lip](float u, float v) {
    return paintkit::RoundedButtonPixel(fw, fh, r, lip, u, v);
  });
}

std::vector<Picture> MakeBook() {
  const Color gold = palette::kGold;
  std::vector<Picture> book;
  book.push_back(
      Face("card_front", {Color(0.62f, 0.52f, 0.74f, 1.0f), Color(0.99f, 0.98f, 1.0f, 1.0f), 0.18f,
                          Color(0.55f, 0.58f, 0.72f, 1.0f)}));
  book.push_back(Face("card_front_blackout", {Color(0.14f, 0.06f, 0.26f, 1.0f),
                                              Color(0.30f, 0.14f, 0.48f, 1.0f), 0.25f, gold}));
  book.push_back(Body("card_back",
                      {Color(0.55f, 0.10f, 0.62f, 1.0f), Color(0.92f, 0.16f, 0.50f, 1.0f), gold}));
  book.push_back(Body("card_back_blackout",
                      {Color(0.08f, 0.04f, 0.18f, 1.0f), Color(0.25f, 0.08f, 0.36f, 1.0f), gold}));
  book.push_back(
      Face("fire_front", {Color(0.30f, 0.03f, 0.02f, 1.0f), Color(0.80f, 0.16f, 0.04f, 1.0f), 0.1f,
                          Color(1.0f, 0.62f, 0.12f, 1.0f)}));
  book.push_back(
      Body("fire_back", {Color(0.75f, 0.12f, 0.02f, 1.0f), Color(1.0f, 0.55f, 0.05f, 1.0f),
                         Color(1.0f, 0.9f, 0.4f, 1.0f)}));
  book.push_back(Rock());
  const std::array<Color, 3> credits = kCreditFaces;
  book.push_back(Entry("credits_icon", 128, 128,
                       Recipe("credits_icon", 128, 128, &credits, sizeof credits), CreditsPixel));
  const std::array<Color, 2> starGold = {paintkit::kGoldDark, paintkit::kGoldLight};
  book.push_back(Entry("level_star", 256, 256,
                       Recipe("level_star", 256, 256, &starGold, sizeof starGold), LevelStarPixel));
  // Pictures whose painters take no values still hash a byte.
  const Color kBurstGold(1.0f, 0.88f, 0.4f, 1.0f);
  const float kNoInputs = 0;
  // The open flag is a float for the same reason as in DiscLook: a bool would leave padding in the
  // hashed bytes.
  struct ChestInputs {
    Color wood, woodDark, goldDark, goldLight;
    float open;
  };
  for (const bool open : {false, true}) {
    const ChestInputs in{kChestWood, kChestWoodDark, paintkit::kGoldDark, paintkit::kGoldLight,
                         open ? 1.0f : 0.0f};
    const char* name = open ? "chest_open" : "chest_closed";
    book.push_back(Entry(name, 256, 224, Recipe(name, 256, 224, &in, sizeof in),
                         [open](float u, float v) { return ChestPixel(open, u, v); }));
  }
  book.push_back(Entry("reward_burst", 256, 256,
                       Recipe("reward_burst", 256, 256, &kBurstGold, sizeof kBurstGold),
                       BurstPixel));
  book.push_back(Entry("trophy", 256, 256, Recipe("trophy", 256, 256, &starGold, sizeof starGold),
                       TrophyPixel));
  book.push_back(Entry("results_backdrop", 96, 54,
                       Recipe("results_backdrop", 96, 54, &kNoInputs, sizeof kNoInputs),
                       ResultsBackdropPixel));
  book.push_back(Disc("coin_icon", {Color(1.0f, 0.78f, 0.15f, 1), 0, 0}));
  book.push_back(Disc("star_icon", {Color(0.55f, 0.25f, 0.9f, 1), 1, 0}));
  book.push_back(Disc("daub_icon", {Color(0.92f, 0.2f, 0.55f, 1), 0, 0}));
  book.push_back(Disc("bolt_icon", {Color(0.1f, 0.7f, 0.75f, 1), 0, 1}));
  // The powerups: basic ones carry a bolt, elite ones a star on a gold-tinted hue.
  for (int p = 1; p <= 32; ++p) {
    // 1 to 16 are basic and 17 to 32 elite. The hue repeats after 16, so number 20 starts from the
    // hue of number 4 before the gold is mixed in.
    const bool elite = p > 16;
    const Color hue = DiscHue(static_cast<float>(p) / 16.0f);
    const Color c = elite ? art::Mix(hue, Color(1, 0.8f, 0.2f, 1), 0.35f) : hue;
    book.push_back(
        Disc("powerup_" + std::to_string(p), {c, elite ? 1.0f : 0.0f, elite ? 0.0f : 1.0f}));
  }
  // The menu's rounded buttons and panels (FrontEndUI's RoundedSprite, in its pixels).
  struct RoundedSize {
    int w, h;
    float r;
    bool lip;
  };
  // Each row becomes a picture named after its exact size, radius and lip, so a button of other
  // measures needs its own row for Find to return it.
  for (const RoundedSize& b : std::initializer_list<RoundedSize>{{330, 125, 18, false},
                                                                 {280, 45, 15, false},
                                                                 {500, 280, 18, false},
                                                                 {450, 240, 18, false},
                                                                 {560, 400, 18, false},
                                                                 {60, 60, 24, true},
                                                                 {300, 85, 24, true},
                                                                 {165, 70, 24, true},
                                                                 {180, 60, 24, true},
                                                                 {200, 65, 24, true},
                                                                 {170, 60, 24, true},
                                                                 {160, 60, 24, true},
                                                                 {240, 60, 24, true},
                                                                 {160, 55, 22, true},
                                                                 {240, 55, 22, true}}) {
    book.push_back(RoundedButton(b.w, b.h, b.r, b.lip));
  }
  return book;
}

}  // namespace

// Built on the first call, which C++ makes safe across threads, and not changed after that, so
// references and pointers into it stay good.
const std::vector<Picture>& Book() {
  static const std::vector<Picture> book = MakeBook();
  return book;
}

// Walks the list in order and returns null for an unknown name. The pointer belongs to the book
// and must not be deleted.
const Picture* Find(std::string_view name) {
  for (const Picture& p : Book()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Samples the middle of the pixel: in a picture 128 wide, x = 0 gives u = 0.5 / 128. Row 0 is the
// bottom one, and x and y are not checked against the size.
std::array<uint8_t, 4> PaintedPixel(const Picture& picture, int x, int y) {
  const Color c =
      picture.pixel((static_cast<float>(x) + 0.5f) / static_cast<float>(picture.width),
                    (static_cast<float>(y) + 0.5f) / static_cast<float>(picture.height));
  return {art::PixelByte(c.r), art::PixelByte(c.g), art::PixelByte(c.b), art::PixelByte(c.a)};
}

std::string RoundedButtonName(int width, int height, float radius, bool lip) {
  char text[64];
  // %g drops trailing zeros, so 330 by 125 with radius 18 and no lip gives "rounded_330x125_r18".
  // This text is the key for Find, so a change of format renames the pictures.
  std::snprintf(text, sizeof text, "rounded_%dx%d_r%g%s", width, height,
                static_cast<double>(radius), lip ? "_lip" : "");
  return text;
}

std::string FileName(const Picture& picture) { return picture.name + ".pixels"; }

}  // namespace tb::content::painted

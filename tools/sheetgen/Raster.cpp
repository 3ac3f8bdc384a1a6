/*
 * Builds pictures from distance functions. Each shape builder returns a closure giving a signed
 * distance, and combinators wrap those closures in new ones, so nothing is computed until
 * Canvas::Fill calls the outermost closure once per pixel. Fill turns that distance into coverage,
 * asks the paint for a colour and blends it into premultiplied pixels, which At and ToRGBA8
 * convert back to straight alpha. Font needs a successful Load first; its Text measures a line,
 * renders a distance field per glyph and returns a shape that combines and fills like the others.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <stb_truetype.h>

namespace sheetgen {
namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Length(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

// Takes 0xRRGGBB, so 0xFF8000 becomes r = 1, g = 128 / 255 (about 0.502) and b = 0.
RGBA Hex(uint32_t rgb, float alpha) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
          alpha};
}

// The clamp on t is what makes both gradients hold their end colours beyond their range.
RGBA Mix(const RGBA& a, const RGBA& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// ---- Shapes ---------------------------------------------------------------------------------

Shape Circle(P2 c, float r) {
  return [=](float x, float y) { return Length(x - c.x, y - c.y) - r; };
}

// An estimate, exact on the edge and close near it: k0 is the point's radius with the ellipse
// scaled to a unit circle, and k1 turns the excess back into pixels. With rx 10 and ry 5, a point
// 20 to the right has k0 = 2 and k1 = 0.2, giving 2 * 1 / 0.2 = 10 pixels.
Shape Ellipse(P2 c, float rx, float ry) {
  return [=](float x, float y) {
    const float px = x - c.x, py = y - c.y;
    const float k0 = Length(px / rx, py / ry);
    const float k1 = Length(px / (rx * rx), py / (ry * ry));
    // At the centre k0 and k1 are both zero and the division has no value; the nearest edge there
    // is the shorter radius away.
    if (k1 < 1e-6f) return -std::min(rx, ry);
    return k0 * (k0 - 1.0f) / k1;
  };
}

// Measures to a box shrunk by the radius, then subtracts the radius, which rounds the corners. For
// half (10, 6) and radius 2, a point 13 to the right gives qx = 5, qy = -4 and a distance of 5 - 2
// = 3. The min term supplies the negative depth when both q values are below zero.
Shape RoundedBox(P2 c, P2 half, float radius) {
  return [=](float x, float y) {
    const float qx = std::abs(x - c.x) - half.x + radius;
    const float qy = std::abs(y - c.y) - half.y + radius;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           radius;
  };
}

Shape Polygon(std::vector<P2> points) {
  // Shapes are copied whenever they are combined, so the copies share one immutable point list
  // instead of duplicating it.
  auto v = std::make_shared<const std::vector<P2>>(std::move(points));
  return [v](float x, float y) {
    const std::vector<P2>& p = *v;
    const size_t n = p.size();
    // With no area to enclose, every point is reported as far outside, and Fill paints nothing.
    if (n < 3) return 1e9f;
    float d = (x - p[0].x) * (x - p[0].x) + (y - p[0].y) * (y - p[0].y);
    float sign = 1.0f;
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
      const float ex = p[j].x - p[i].x, ey = p[j].y - p[i].y;
      const float wx = x - p[i].x, wy = y - p[i].y;
      // Position of the closest point along the edge, from 0 at p[i] to 1 at p[j]; the clamp makes
      // the end points count for positions past either end.
      const float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
      const float bx = wx - ex * t, by = wy - ey * t;
      d = std::min(d, bx * bx + by * by);
      // Even-odd test: the sign flips for each edge that a horizontal ray from the point crosses,
      // whether the edge runs up or down. Using >= at one end and < at the other counts a vertex
      // shared by two edges once, not twice.
      const bool c1 = y >= p[i].y, c2 = y<p[j].y, c3 = ex * wy> ey * wx;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    // The loop compares squared distances, so one square root at the end is enough.
    return sign * std::sqrt(d);
  };
}

// Alternates outer and inner vertices at steps of 180 / points degrees. Five points give ten
// vertices 36 degrees apart, and the -0.5 * pi term puts vertex 0 at (c.x, c.y - outer), which is
// up because y grows downward.
Shape Star(P2 c, int points, float outer, float inner, float rotationDegrees) {
  std::vector<P2> v;
  const float pi = 3.14159265f;
  for (int i = 0; i < points * 2; ++i) {
    const float a = (rotationDegrees / 180.0f - 0.5f) * pi +
                    static_cast<float>(i) * pi / static_cast<float>(points);
    const float r = (i % 2 == 0) ? outer : inner;
    v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return Polygon(std::move(v));
}

Shape Union(Shape a, Shape b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

// Here h is the weight of `a`. Where the distances differ by k or more it is 0 or 1 and the result
// is the plain minimum. Where they are equal it is 0.5 and the result drops by k / 4, so k = 8
// fills the joint by 2 pixels. k must be above zero.
Shape SmoothUnion(Shape a, Shape b, float k) {
  return [=](float x, float y) {
    const float da = a(x, y), db = b(x, y);
    const float h = Clamp01(0.5f + 0.5f * (db - da) / k);
    return db + (da - db) * h - k * h * (1.0f - h);
  };
}

Shape Intersect(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// Negating b swaps its inside and outside, so this is the intersection of `a` with everything
// outside b.
Shape Subtract(Shape a, Shape b) {
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// Taking the absolute value makes both sides of the edge positive; a width of 4 then leaves the
// points within 2 pixels of it negative.
Shape Stroke(Shape s, float width) {
  return [=](float x, float y) { return std::abs(s(x, y)) - width * 0.5f; };
}

Shape Grow(Shape s, float amount) {
  return [=](float x, float y) { return s(x, y) - amount; };
}

// Moves the shape by sampling the original at the point shifted back the other way.
Shape Offset(Shape s, P2 by) {
  return [=](float x, float y) { return s(x - by.x, y - by.y); };
}

// ---- Paints ---------------------------------------------------------------------------------

Paint Solid(RGBA c) {
  return [=](float, float) { return c; };
}

// y0 and y1 must differ, as their difference is the divisor.
Paint VerticalGradient(float y0, RGBA a, float y1, RGBA b) {
  return [=](float, float y) { return Mix(a, b, (y - y0) / (y1 - y0)); };
}

Paint RadialGradient(P2 c, float r, RGBA inner, RGBA outer) {
  return [=](float x, float y) { return Mix(inner, outer, Length(x - c.x, y - c.y) / r); };
}

// ---- Canvas ---------------------------------------------------------------------------------

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), RGBA{0, 0, 0, 0}) {}

// Coverage falls linearly from 1 to 0 across `soft` pixels centred on the edge. At softness 1 it
// goes from full at distance -0.5 to none at +0.5; at softness 8 it runs from -4 to +4, so the
// clip box must reach 4 pixels past the shape or the blur is cut off.
void Canvas::Fill(const Box& clip, const Shape& shape, const Paint& paint, float softness) {
  const float soft = std::max(softness, 1.0f);
  // The clip box is rounded outward to whole pixels and then limited to the canvas, so shapes may
  // hang over the border.
  const int x0 = std::max(0, static_cast<int>(std::floor(clip.x0)));
  const int y0 = std::max(0, static_cast<int>(std::floor(clip.y0)));
  const int x1 = std::min(width_, static_cast<int>(std::ceil(clip.x1)));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(clip.y1)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      const float coverage = Clamp01(0.5f - shape(cx, cy) / soft);
      if (coverage <= 0.0f) continue;
      const RGBA c = paint(cx, cy);
      const float a = Clamp01(c.a) * coverage;
      RGBA& d =
          pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      // Source-over blending in premultiplied form. White at a = 0.5 on an empty canvas stores 0.5
      // in all four channels, and At divides that back to white at half alpha.
      d.r = c.r * a + d.r * (1.0f - a);
      d.g = c.g * a + d.g * (1.0f - a);
      d.b = c.b * a + d.b * (1.0f - a);
      d.a = a + d.a * (1.0f - a);
    }
  }
}

// x and y must lie inside the canvas.
RGBA Canvas::At(int x, int y) const {
  const RGBA& p =
      pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  // An untouched pixel has no colour to recover, and dividing by its alpha would be a division by
  // zero.
  if (p.a <= 0.0f) return {0, 0, 0, 0};
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

std::vector<uint8_t> Canvas::ToRGBA8() const {
  std::vector<uint8_t> out(pixels_.size() * 4);
  // Rounds to nearest, so 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const RGBA c = At(x, y);
      uint8_t* o =
          &out[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
      o[0] = byte(c.r);
      o[1] = byte(c.g);
      o[2] = byte(c.b);
      o[3] = byte(c.a);
    }
  }
  return out;
}

// ---- Font -----------------------------------------------------------------------------------

struct Font::Impl {
  // stbtt_fontinfo keeps a pointer into these bytes, so they must live as long as `info` and must
  // not be resized after stbtt_InitFont.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

namespace {

constexpr int kSdfPadding = 16;
constexpr unsigned char kSdfEdge = 128;
// 127 / 16 is 7.9375 steps per pixel, so the byte range spans the padding: 16 pixels inside is
// 255, the edge is 128 and 16 pixels outside is 1.
constexpr float kSdfScale = 127.0f / static_cast<float>(kSdfPadding);  // values per pixel

// Distance field of one placed glyph, with one sample per canvas pixel.
struct GlyphField {
  float originX = 0, originY = 0;  // canvas position of sample (0, 0)
  int w = 0, h = 0;
  std::vector<float> dist;  // pixels, negative inside

  // Interpolates between the four surrounding samples. The point is first clamped into the field,
  // and the second neighbours to its last row and column, so no read leaves `dist`.
  float Sample(float x, float y) const {
    const float u = x - originX, v = y - originY;
    const float maxU = static_cast<float>(w - 1), maxV = static_cast<float>(h - 1);
    const float cu = std::clamp(u, 0.0f, maxU), cv = std::clamp(v, 0.0f, maxV);
    const int i0 = static_cast<int>(cu), j0 = static_cast<int>(cv);
    const int i1 = std::min(i0 + 1, w - 1), j1 = std::min(j0 + 1, h - 1);
    const float fu = cu - static_cast<float>(i0), fv = cv - static_cast<float>(j0);
    auto at = [&](int i, int j) {
      return dist[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)];
    };
    const float top = at(i0, j0) + (at(i1, j0) - at(i0, j0)) * fu;
    const float bottom = at(i0, j1) + (at(i1, j1) - at(i0, j1)) * fu;
    // Outside the field the distance keeps growing with the distance to its box.
    return top + (bottom - top) * fv + Length(u - cu, v - cv);
  }
};

}  // namespace

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open font " + path;
    return nullptr;
  }
  // The constructor is private, which std::make_unique cannot call.
  std::unique_ptr<Font> font(new Font());
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // A failed tellg gives -1, which is refused here along with empty files and files above 64 MiB.
  if (size <= 0 || size > (64 << 20)) {
    error = "unusable font file " + path;
    return nullptr;
  }
  font->impl_->data.resize(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(font->impl_->data.data()), static_cast<std::streamsize>(size));
  if (!in) {
    error = "cannot read font " + path;
    return nullptr;
  }
  const unsigned char* bytes = font->impl_->data.data();
  // The header must be there before stb_truetype looks at it.
  const int offset = font->impl_->data.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
  // The offset is tested first, so stbtt_InitFont never runs on a negative one.
  if (offset < 0 || !stbtt_InitFont(&font->impl_->info, bytes, offset)) {
    error = "not a TrueType font: " + path;
    return nullptr;
  }
  return font;
}

// Walks the pen as Text does but stays in font units, since scaling cancels out of a ratio. Keep
// the two loops alike, or the aspect no longer matches the drawn text. Text without ink gives 0.
float Font::InkAspect(const std::string& text) const {
  const stbtt_fontinfo& info = impl_->info;
  float pen = 0;
  float inkX0 = 1e9f, inkY0 = 1e9f, inkX1 = -1e9f, inkY1 = -1e9f;
  int previous = 0;
  for (char ch : text) {
    const int glyph = stbtt_FindGlyphIndex(&info, static_cast<unsigned char>(ch));
    // Kerning depends on the glyph pair. Glyph 0 is the font's missing glyph, so no kerning
    // follows a character the font lacks.
    if (previous) pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&info, previous, glyph));
    int x0, y0, x1, y1;
    // When there is no box, the ink bounds stay as they are but the pen still advances below.
    if (stbtt_GetGlyphBox(&info, glyph, &x0, &y0, &x1, &y1)) {
      inkX0 = std::min(inkX0, pen + static_cast<float>(x0));
      inkX1 = std::max(inkX1, pen + static_cast<float>(x1));
      inkY0 = std::min(inkY0, static_cast<float>(y0));
      inkY1 = std::max(inkY1, static_cast<float>(y1));
    }
    int advance, bearing;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    pen += static_cast<float>(advance);
    previous = glyph;
  }
  if (inkX1 <= inkX0 || inkY1 <= inkY0) return 0.0f;
  return (inkX1 - inkX0) / (inkY1 - inkY0);
}

// Works in two passes: the first places the glyphs and finds the ink box in font units, the second
// renders each glyph at the scale that box allows.
Shape Font::Text(const std::string& text, P2 centre, float maxWidth, float maxHeight) const {
  const stbtt_fontinfo& info = impl_->info;
  struct Placed {
    int glyph;
    float pen;  // font units
  };
  std::vector<Placed> placed;
  float pen = 0;
  float inkX0 = 1e9f, inkY0 = 1e9f, inkX1 = -1e9f, inkY1 = -1e9f;  // font units, y up
  int previous = 0;
  for (char ch : text) {
    const int glyph = stbtt_FindGlyphIndex(&info, static_cast<unsigned char>(ch));
    if (previous) pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&info, previous, glyph));
    int x0, y0, x1, y1;
    if (stbtt_GetGlyphBox(&info, glyph, &x0, &y0, &x1, &y1)) {
      inkX0 = std::min(inkX0, pen + static_cast<float>(x0));
      inkX1 = std::max(inkX1, pen + static_cast<float>(x1));
      inkY0 = std::min(inkY0, static_cast<float>(y0));
      inkY1 = std::max(inkY1, static_cast<float>(y1));
    }
    placed.push_back({glyph, pen});
    int advance, bearing;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    pen += static_cast<float>(advance);
    previous = glyph;
  }
  if (inkX1 <= inkX0 || inkY1 <= inkY0) return [](float, float) { return 1e9f; };

  // The tighter limit wins. Ink of 2000 x 1000 units in 100 x 40 pixels allows 0.05 and 0.04, so
  // 0.04 is used and the ink becomes 80 x 40.
  const float scale = std::min(maxWidth / (inkX1 - inkX0), maxHeight / (inkY1 - inkY0));
  // Canvas position of the baseline start, so that the ink box is centred.
  const float originX = centre.x - (inkX0 + inkX1) * 0.5f * scale;
  // Added, not subtracted, because font y points up and canvas y down. Ink from 0 to 1000 at scale
  // 0.04 around y = 50 puts the baseline at 70 and the top at 30.
  const float originY = centre.y + (inkY0 + inkY1) * 0.5f * scale;

  auto fields = std::make_shared<std::vector<GlyphField>>();
  for (const Placed& p : placed) {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, p.glyph, kSdfPadding, kSdfEdge, kSdfScale,
                                           &w, &h, &xoff, &yoff);
    if (!sdf) continue;  // blank glyph
    GlyphField f;
    f.w = w;
    f.h = h;
    // Sample i of the field lies at pen + xoff + i + 0.5; canvas points are pixel centres.
    f.originX = originX + p.pen * scale + static_cast<float>(xoff) + 0.5f;
    f.originY = originY + static_cast<float>(yoff) + 0.5f;
    f.dist.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < f.dist.size(); ++i) {
      // Undoes the byte encoding and flips the sign, since the library stores larger values
      // inside: 255 becomes -16 and 1 becomes +16.
      f.dist[i] = -(static_cast<float>(sdf[i]) - static_cast<float>(kSdfEdge)) / kSdfScale;
    }
    stbtt_FreeSDF(sdf, nullptr);
    fields->push_back(std::move(f));
  }
  // The closure owns the fields and does not refer to the Font, so the shape can outlive it. The
  // minimum joins the glyphs as Union would.
  return [fields](float x, float y) {
    float d = 1e9f;
    for (const GlyphField& f : *fields) d = std::min(d, f.Sample(x, y));
    return d;
  };
}

}  // namespace sheetgen

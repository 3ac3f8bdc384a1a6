#pragma once
// A small anti-aliased 2D painter for the generated sprite sheets.
//
// Shapes are signed distance functions in pixels (negative inside), so one evaluation per pixel
// gives exact-looking edges, outlines and soft shadows. Coordinates are image pixels with y down;
// pixel (x, y) covers [x, x + 1) x [y, y + 1) and is sampled at its centre.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sheetgen {

struct RGBA {
  float r = 0, g = 0, b = 0, a = 1;
};
RGBA Hex(uint32_t rgb, float alpha = 1.0f);
RGBA Mix(const RGBA& a, const RGBA& b, float t);

struct P2 {
  float x = 0, y = 0;
};

// Signed distance in pixels at a point; negative inside.
using Shape = std::function<float(float x, float y)>;
// Colour at a point (straight alpha).
using Paint = std::function<RGBA(float x, float y)>;

struct Box {
  float x0, y0, x1, y1;
};

// ---- Shapes
Shape Circle(P2 c, float r);
Shape Ellipse(P2 c, float rx, float ry);
Shape RoundedBox(P2 c, P2 half, float radius);
// Closed polygon (either winding).
Shape Polygon(std::vector<P2> points);
// Star with `points` tips, first tip straight up.
Shape Star(P2 c, int points, float outer, float inner, float rotationDegrees = 0.0f);
Shape Union(Shape a, Shape b);
Shape SmoothUnion(Shape a, Shape b, float k);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
// The band of width `width` centred on the shape's edge.
Shape Stroke(Shape s, float width);
// The shape grown (positive) or shrunk (negative) by `amount` pixels.
Shape Grow(Shape s, float amount);
Shape Offset(Shape s, P2 by);

// ---- Paints
Paint Solid(RGBA c);
// From `a` at y0 to `b` at y1.
Paint VerticalGradient(float y0, RGBA a, float y1, RGBA b);
// From `inner` at the centre to `outer` at radius r.
Paint RadialGradient(P2 c, float r, RGBA inner, RGBA outer);

class Canvas {
 public:
  Canvas(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  // Paints the inside of `shape` within `clip` (pixels) with `paint`. `softness` > 1 blurs the
  // edge over that many pixels (shadows and glows).
  void Fill(const Box& clip, const Shape& shape, const Paint& paint, float softness = 1.0f);
  // Straight-alpha RGBA8, top row first (PNG order).
  std::vector<uint8_t> ToRGBA8() const;
  RGBA At(int x, int y) const;

 private:
  int width_, height_;
  std::vector<RGBA> pixels_;  // premultiplied
};

// Glyph outlines of one TrueType font as distance fields, for text shapes.
class Font {
 public:
  // Loads the font file; nullptr (with `error` set) when it cannot be read or parsed.
  static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // `text` (ASCII) laid out on one line and scaled so its ink fits `maxWidth` x `maxHeight`,
  // with the ink's box centred on `centre`.
  Shape Text(const std::string& text, P2 centre, float maxWidth, float maxHeight) const;
  // Width over height of the ink of `text` on one line.
  float InkAspect(const std::string& text) const;

 private:
  Font();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sheetgen

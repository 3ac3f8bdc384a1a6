#pragma once
// What the world and canvas passes share about texts: the pixel size an atlas is baked at for a
// text seen at a given size, and the layout parameters of a Text.

#include <array>
#include <cmath>

#include "engine/UI.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/QuadStream.h"
#include "platform/gl/TextLayout.h"

namespace engine::gl {

// The atlas size for a text `pixels` tall on screen. Snapped, so a text that zooms does not
// bake a new atlas every frame; the glyphs are drawn at their true size from it.
int AtlasPixelSize(float pixels);

// Alignment, wrapping and spacing of `text` in a rectangle of `width` x `height` layout pixels.
TextLayoutParams LayoutParamsOf(const Text& text, float width, float height);

class FontLibrary;

// A text laid out in `layout`: the atlas its glyphs come from and `k`, layout pixels per unit of
// the text's rect (divide a layout position by k to get rect units).
struct LaidOutText {
  const FontAtlas* atlas = nullptr;
  float k = 1.0f;
};

// Lays `text` out in its `width` x `height` rect (units), seen at `screenPixelsPerUnit`; a
// shrink-to-fit text that overflows is laid out again at the size that fits. No atlas: nothing
// to draw.
LaidOutText LayOutText(FontLibrary& fonts, TextLayout& layout, const Text& text, float width,
                       float height, float screenPixelsPerUnit);

// Emits the quads of the laid-out glyphs: the outline's copies first, then the faces.
// `place(px, py)` maps layout pixels to the stream's space; `snap(corners, penX, penY)` may move
// a glyph's corners (whole-pixel placement).
template <class Place, class Snap>
void EmitGlyphs(QuadStream& quads, const TextLayout& layout, const LaidOutText& laid,
                const Text& text, Place place, Snap snap) {
  const FontAtlas& atlas = *laid.atlas;
  auto emit = [&](float dx, float dy, const Color& color) {
    for (const PlacedGlyph& pg : layout.glyphs()) {
      const BakedGlyph& g = atlas.Glyph(pg.codepoint);
      if (g.x1 <= g.x0) continue;
      const float x = pg.x + dx, y = pg.baseline + dy;
      Vec3 corners[4] = {place(x + g.x0, y + g.y0), place(x + g.x0, y + g.y1),
                         place(x + g.x1, y + g.y1), place(x + g.x1, y + g.y0)};
      snap(corners, x, y);
      const Vec2 uvs[4] = {{g.u0, g.v0}, {g.u0, g.v1}, {g.u1, g.v1}, {g.u1, g.v0}};
      quads.Add(corners, uvs, color);
    }
  };
  const Color face = text.drawColor();
  const float rim = text.outlineWidth * laid.k;
  if (rim > 0.0f && text.outlineColor.a > 0.0f) {
    Color outline = text.outlineColor;
    outline.a *= face.a;
    // Eight copies close a thin rim; a wide one needs more to stay round at the corners.
    const int steps = rim > 3.0f ? 16 : 8;
    for (int i = 0; i < steps; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(steps);
      emit(rim * std::cos(a), rim * std::sin(a), outline);
    }
  }
  emit(0.0f, 0.0f, face);
}

}  // namespace engine::gl

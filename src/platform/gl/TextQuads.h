#pragma once
// What the world and canvas passes share about texts: the pixel size an atlas is baked at for a
// text seen at a given size, and the layout parameters of a Text.

#include <array>
#include <cmath>
#include <span>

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

// The rim radius, in whole atlas pixels, of a text laid out at `laid`; 0 for none. Whole
// pixels, so a text that scales uses a few rim images, not one per size.
int RimRadius(const LaidOutText& laid, const Text& text);

// The alpha of a text's rim, before the text's own alpha: as dense as the overlapping offset
// copies the rims replace (at least two over any rim pixel near the glyph).
inline float RimDensity(const Color& outline) {
  const float clear = 1.0f - outline.a;
  return 1.0f - clear * clear;
}

// Whether `text` laid out at `laid` draws its shadow: it has one, and its outline (of
// `rimRadius` atlas pixels) does not hide it, being see-through or not reaching a pixel past it.
bool DrawsShadow(const LaidOutText& laid, const Text& text, int rimRadius);

// What EmitGlyphs wrote: first the shadow's quads (sampling the atlas), then the glyphs'. With
// an outline the glyphs are `rimQuads`, a few per glyph (its rim's bands) sampling `rims`
// (TextureMode::Outlined, in the face's colour over `outline`); without, the faces sampling the
// atlas, one quad each.
struct EmittedGlyphs {
  GlyphRims* rims = nullptr;
  int shadowQuads = 0;
  int rimQuads = 0;
  Color outline = Color::Clear();
};

// Emits the quads of the laid-out glyphs: the shadow's first, then the glyphs (outlined or
// plain). `place(px, py)` maps layout pixels to the stream's space; `snap(corners, penX, penY)`
// may move a glyph's corners (whole-pixel placement).
template <class Place, class Snap>
EmittedGlyphs EmitGlyphs(QuadStream& quads, const TextLayout& layout, const LaidOutText& laid,
                         const Text& text, Place place, Snap snap) {
  const FontAtlas& atlas = *laid.atlas;
  // dx, dy: layout pixels the copy is moved by.
  auto emit = [&](GlyphRims* rims, const Color& color, float dx, float dy) {
    if (rims) {
      // Every rim first: making one may grow the rims and move the v's of those made before.
      for (const PlacedGlyph& pg : layout.glyphs()) rims->Glyph(atlas.Glyph(pg.codepoint));
    }
    int n = 0;
    for (const PlacedGlyph& pg : layout.glyphs()) {
      const BakedGlyph& face = atlas.Glyph(pg.codepoint);
      if (face.x1 <= face.x0) continue;
      const BakedGlyph& g = rims ? rims->Glyph(face) : face;
      if (g.x1 <= g.x0) continue;
      const float x = pg.x + dx, y = pg.baseline + dy;
      // yt, vt: the top of the quad; v runs down the bitmap.
      auto add = [&](float x0, float x1, float yt, float yb, float u0, float u1, float vt,
                     float vb) {
        Vec3 corners[4] = {place(x + x0, y + yb), place(x + x0, y + yt), place(x + x1, y + yt),
                           place(x + x1, y + yb)};
        snap(corners, x, y);
        const Vec2 uvs[4] = {{u0, vb}, {u0, vt}, {u1, vt}, {u1, vb}};
        quads.Add(corners, uvs, color);
        ++n;
      };
      if (!rims) {
        add(g.x0, g.x1, g.y1, g.y0, g.u0, g.u1, g.v1, g.v0);
        continue;
      }
      // Rims go band by band, trimmed to their ink: a big message's empty corners are a good
      // part of its fill. The bands' fractions run down from the box's top (y1, v1).
      for (const RimBand& b : rims->Bands(face)) {
        add(g.x0 + b.x0 * (g.x1 - g.x0), g.x0 + b.x1 * (g.x1 - g.x0), g.y1 - b.y0 * (g.y1 - g.y0),
            g.y1 - b.y1 * (g.y1 - g.y0), g.u0 + b.x0 * (g.u1 - g.u0), g.u0 + b.x1 * (g.u1 - g.u0),
            g.v1 + b.y0 * (g.v0 - g.v1), g.v1 + b.y1 * (g.v0 - g.v1));
      }
    }
    return n;
  };
  EmittedGlyphs out;
  const Color face = text.drawColor();
  const int radius = RimRadius(laid, text);
  if (DrawsShadow(laid, text, radius)) {
    Color shadow = text.shadowColor;
    shadow.a *= face.a;
    out.shadowQuads =
        emit(nullptr, shadow, text.shadowOffset.x * laid.k, text.shadowOffset.y * laid.k);
  }
  if (radius > 0) {
    // The face is drawn from the rims too: one quad per glyph covers both.
    out.outline = text.outlineColor;
    out.outline.a = RimDensity(out.outline) * face.a;
    out.rims = &atlas.Rims(radius);
    out.rimQuads = emit(out.rims, face, 0, 0);
  } else {
    emit(nullptr, face, 0, 0);
  }
  return out;
}

}  // namespace engine::gl

/*
 * Chooses the atlas size for a text, lays the text out in that atlas's pixels, and decides whether
 * its rim and shadow are drawn. LayOutText returns the atlas and the scale k, while the glyph
 * positions stay in the caller's TextLayout, so they must be used before that object lays out
 * another text. RimRadius and DrawsShadow take the returned pair and convert the text's own units
 * to atlas pixels through k.
 */
#include "platform/gl/TextQuads.h"

#include <algorithm>
#include <cmath>

#include "platform/gl/FontLibrary.h"

namespace engine::gl {
namespace {

HorizontalAlign HorizontalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return HorizontalAlign::Left;
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
      return HorizontalAlign::Center;
    default:
      return HorizontalAlign::Right;
  }
}

VerticalAlign VerticalOf(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return VerticalAlign::Top;
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      return VerticalAlign::Middle;
    default:
      return VerticalAlign::Bottom;
  }
}

}  // namespace

int AtlasPixelSize(float pixels) {
  int p = static_cast<int>(std::lround(pixels));
  // Above 48, sizes go to the nearest multiple of 4: 53 becomes 55 / 4 * 4 = 52, and 54 becomes
  // 56.
  if (p > 48) p = (p + 2) / 4 * 4;
  return std::clamp(p, FontLibrary::kMinPixelSize, FontLibrary::kMaxPixelSize);
}

LaidOutText LayOutText(FontLibrary& fonts, TextLayout& layout, const Text& text, float width,
                       float height, float screenPixelsPerUnit) {
  LaidOutText out;
  if (text.text.empty() || text.fontSize <= 0 || screenPixelsPerUnit <= 0) return out;
  auto layOut = [&](float fontSize) {
    const FontLibrary::RimWish rims{text.outlineColor.a > 0.0f ? text.outlineWidth : 0.0f, fontSize,
                                    text.text};
    out.atlas = fonts.Get(text.bold, AtlasPixelSize(fontSize * screenPixelsPerUnit), &rims);
    if (!out.atlas) return false;
    // Taken from the atlas's real size, so dividing by k undoes the snapping: font size 10 at 5.3
    // pixels per unit asks for 52 pixels, limits permitting, and k is then 5.2.
    out.k = static_cast<float>(out.atlas->pixelSize()) / fontSize;
    layout.Layout(text.text, *out.atlas, LayoutParamsOf(text, width * out.k, height * out.k));
    return true;
  };
  if (!layOut(text.fontSize)) return out;
  if (text.shrinkToFit && !layout.glyphs().empty()) {
    const float w = width * out.k, h = height * out.k;
    // The tighter direction wins: a layout 200 wide in a 150 wide rect gives 0.75, so font size 40
    // is laid out once more at 40 * 0.75 * 0.97 = 29.1.
    const float fit = std::min(layout.width() > w ? w / layout.width() : 1.0f,
                               layout.height() > h ? h / layout.height() : 1.0f);
    // A little under the exact fit: the smaller size rounds its advances on its own.
    if (fit < 1.0f && !layOut(text.fontSize * fit * 0.97f)) out.atlas = nullptr;
  }
  return out;
}

int RimRadius(const LaidOutText& laid, const Text& text) {
  if (!laid.atlas || text.outlineWidth <= 0.0f || text.outlineColor.a <= 0.0f) return 0;
  return FontAtlas::RimRadiusOf(text.outlineWidth * laid.k);
}

bool DrawsShadow(const LaidOutText& laid, const Text& text, int rimRadius) {
  if (!laid.atlas || text.shadowColor.a <= 0.0f) return false;
  const float reach = std::hypot(text.shadowOffset.x, text.shadowOffset.y) * laid.k;
  if (reach <= 0.0f) return false;
  // A rim at least a pixel wider than the move covers the copy's every pixel, its soft edge
  // included; only an opaque one hides it (1 % of the shadow's alpha at most shows through).
  const float rimAlpha = RimDensity(text.outlineColor) * text.drawColor().a;
  // An outline alpha of 0.9 has density 0.99, enough to hide an opaque text's shadow; with a text
  // alpha of 0.9 the product is 0.891 and the shadow is drawn.
  return rimRadius <= 0 || rimAlpha < 0.98f || static_cast<float>(rimRadius) < reach + 1.0f;
}

TextLayoutParams LayoutParamsOf(const Text& text, float width, float height) {
  TextLayoutParams params;
  params.width = width;
  params.height = height;
  params.horizontal = HorizontalOf(text.alignment);
  params.vertical = VerticalOf(text.alignment);
  params.wrap = text.wrap;
  // A ratio, so it is not scaled by k as the rect is.
  params.lineSpacing = text.lineSpacing;
  return params;
}

}  // namespace engine::gl

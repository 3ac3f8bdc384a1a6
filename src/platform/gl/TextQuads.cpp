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
  if (p > 48) p = (p + 2) / 4 * 4;
  return std::clamp(p, FontLibrary::kMinPixelSize, FontLibrary::kMaxPixelSize);
}

TextLayoutParams LayoutParamsOf(const Text& text, float width, float height) {
  TextLayoutParams params;
  params.width = width;
  params.height = height;
  params.horizontal = HorizontalOf(text.alignment);
  params.vertical = VerticalOf(text.alignment);
  params.wrap = text.wrap;
  params.lineSpacing = text.lineSpacing;
  return params;
}

}  // namespace engine::gl

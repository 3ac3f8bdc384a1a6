#pragma once
// What the world and canvas passes share about texts: the pixel size an atlas is baked at for a
// text seen at a given size, and the layout parameters of a Text.

#include "engine/UI.h"
#include "platform/gl/TextLayout.h"

namespace engine::gl {

// The atlas size for a text `pixels` tall on screen. Snapped, so a text that zooms does not
// bake a new atlas every frame; the glyphs are drawn at their true size from it.
int AtlasPixelSize(float pixels);

// Alignment, wrapping and spacing of `text` in a rectangle of `width` x `height` layout pixels.
TextLayoutParams LayoutParamsOf(const Text& text, float width, float height);

}  // namespace engine::gl

#pragma once
// "Showcase": the presentation layer on its own, without a round. A 5 x 5 grid of numbers and
// every prize decal and bonus letter cut from the number sheet through quad batches, a row of the
// fire look, headings and body texts, buttons, and the motion helpers (a spinner, a riser, a
// swipe) running side by side, so the look of each can be checked and photographed.
//
// The world camera is orthographic with one world unit per canvas unit, so the world-space parts
// (batches, panels, the spinner) and the canvas share one 1920 x 1080 layout centred on (0, 0).

#include "engine/MathTypes.h"

namespace tb::content {

void BuildShowcaseScene();

// Where things are, in canvas units from the centre of the 1920 x 1080 layout (tests look here).
namespace showcase {
// Centre of grid square (column, row), row 0 at the top; and the size of its quad.
engine::Vec2 GridSquareCentre(int column, int row);
inline constexpr float kSquareSize = 108.0f;
// Centre of the title line.
inline constexpr engine::Vec2 kTitleCentre{0.0f, 478.0f};
}  // namespace showcase

}  // namespace tb::content

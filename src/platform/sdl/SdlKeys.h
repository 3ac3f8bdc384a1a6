#pragma once
// Translation of SDL key codes and pointer coordinates into the engine's terms.

#include "engine/Input.h"
#include "engine/MathTypes.h"

namespace engine {

// The engine key for an SDL keycode (SDL_Keycode), Key::Unknown for keys the game has no use for.
Key KeyFromSdl(int sdlKeycode);

// A window position from SDL (top-left origin, window units) as screen pixels (bottom-left
// origin, y up) of a drawable that may be larger than the window (high-DPI displays).
Vec2 WindowToScreenPixels(Vec2 window, Vec2 windowSize, Vec2 drawableSize);
// A normalised touch position from SDL (0..1, top-left origin) as screen pixels.
Vec2 TouchToScreenPixels(Vec2 normalised, Vec2 drawableSize);

}  // namespace engine

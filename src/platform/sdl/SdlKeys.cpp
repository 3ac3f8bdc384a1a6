/*
 * Maps SDL key codes to engine keys and converts top-left pointer positions into screen pixels
 * counted from the bottom left.
 */
#include "platform/sdl/SdlKeys.h"

#include <SDL2/SDL.h>

namespace engine {

Key KeyFromSdl(int sdlKeycode) {
  const auto k = static_cast<SDL_Keycode>(sdlKeycode);
  // The three ranges need consecutive values in Key as well as in SDL: SDLK_c becomes Key::A + 2.
  if (k >= SDLK_a && k <= SDLK_z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  }
  if (k >= SDLK_0 && k <= SDLK_9) {
    return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  }
  if (k >= SDLK_F1 && k <= SDLK_F10) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  }
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;  // the phone's back button
    case SDLK_F11:
      return Key::F11;
    case SDLK_F12:
      return Key::F12;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    default:
      return Key::Unknown;
  }
}

Vec2 WindowToScreenPixels(Vec2 window, Vec2 windowSize, Vec2 drawableSize) {
  // Avoids dividing by a zero window size.
  if (windowSize.x <= 0 || windowSize.y <= 0) return {0.0f, 0.0f};
  // For a 1280x720 window with a 2560x1440 drawable the scale is 2, so (100, 0) becomes (200,
  // 1438) and row 719 becomes 0.
  const Vec2 scale = drawableSize / windowSize;
  // Window row 0 is the top row; screen row 0 is the bottom one.
  return {window.x * scale.x, (windowSize.y - 1.0f - window.y) * scale.y};
}

// At a height of 720, a touch at y 0.25 lands at 540.
Vec2 TouchToScreenPixels(Vec2 normalised, Vec2 drawableSize) {
  return {normalised.x * drawableSize.x, (1.0f - normalised.y) * drawableSize.y};
}

}  // namespace engine

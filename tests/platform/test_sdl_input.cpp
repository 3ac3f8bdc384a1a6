// The SDL backend's input: events as SDL delivers them, turned into the engine's input state
// (bottom-left origin, left button as the primary pointer, touches with small ids, keys).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "platform/sanitizer_options.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlPlatform.h"

using namespace engine;

namespace {

// Checks the path from SDL's codes, positions and events to the engine's input state. The SdlKeys
// tests call the conversion functions directly and need no window. The platform test opens a
// hidden window, pushes events into SDL's queue and reads them back through BeginFrame, then
// PollEvents, once for each frame it plays. Its three frames build on each other: the button, key
// and finger pressed in the first are released in the second, and the third needs the finger's id
// to be free.
TEST(SdlKeys, MapsTheGameKeysAndIgnoresTheRest) {
  const std::pair<int, Key> cases[] = {
      {SDLK_ESCAPE, Key::Escape},
      {SDLK_AC_BACK, Key::Escape},
      {SDLK_F11, Key::F11},
      {SDLK_F1, Key::F1},
      {SDLK_F10, Key::F10},
      {SDLK_F12, Key::F12},
      {SDLK_a, Key::A},
      {SDLK_z, Key::Z},
      {SDLK_0, Key::Num0},
      {SDLK_9, Key::Num9},
      {SDLK_SPACE, Key::Space},
      {SDLK_RETURN, Key::Return},
      {SDLK_KP_ENTER, Key::Return},
      {SDLK_BACKSPACE, Key::Backspace},
      {SDLK_TAB, Key::Tab},
      {SDLK_LEFT, Key::Left},
      {SDLK_UP, Key::Up},
      {SDLK_CAPSLOCK, Key::Unknown},
      {SDLK_F13, Key::Unknown},
      {0, Key::Unknown},
  };
  for (const auto& [sdl, key] : cases) EXPECT_EQ(KeyFromSdl(sdl), key) << sdl;
}

// The row is flipped first and scaled after: in the high-DPI case y is (360 - 1 - 59) * 2 = 600,
// where scaling first would give 719 - 118 = 601.
TEST(SdlKeys, PointerPositionsTurnBottomLeftAndScaleToTheDrawable) {
  // Window row 0 is the top row of the screen.
  EXPECT_EQ(WindowToScreenPixels({0, 0}, {640, 360}, {640, 360}), Vec2(0, 359));
  EXPECT_EQ(WindowToScreenPixels({639, 359}, {640, 360}, {640, 360}), Vec2(639, 0));
  // A high-DPI drawable twice the window size.
  EXPECT_EQ(WindowToScreenPixels({100, 59}, {640, 360}, {1280, 720}), Vec2(200, 600));
  // A window of no size yields the origin instead of a division by zero.
  EXPECT_EQ(WindowToScreenPixels({10, 10}, {0, 0}, {1280, 720}), Vec2(0, 0));
  // Touches come as fractions from the top left and lose no pixel in the flip: 0.25 * 640 = 160,
  // (1 - 0.25) * 360 = 270.
  EXPECT_EQ(TouchToScreenPixels({0.25f, 0.25f}, {640, 360}), Vec2(160, 270));
  EXPECT_EQ(TouchToScreenPixels({1, 1}, {640, 360}), Vec2(640, 0));
}

TEST(SdlPlatformInput, EventsReachTheInputStateAndCloseRequestsQuit) {
  // Must be set before Create, as SDL reads the driver's name when its video starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  Engine engine;
  SdlPlatform::Options options;
  options.width = 640;
  options.height = 360;
  options.hidden = true;
  std::string error;
  auto platform = SdlPlatform::Create(options, &error);
  KeepGlDriversLoaded();
  ASSERT_NE(platform, nullptr) << error;
  EXPECT_EQ(platform->ScreenSize(), Vec2(640, 360));
  InputState& input = engine.input();

  // SDL copies the event into its queue, so e can be reused at once. It is a union, hence the
  // reset to {} before each new kind.
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 100;
  e.button.y = 50;
  push(e);
  e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_ESCAPE;
  e.key.state = SDL_PRESSED;
  push(e);
  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 987654321;
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.25f;
  push(e);
  // A mouse event SDL made up from a touch is not a second pointer.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.which = SDL_TOUCH_MOUSEID;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 1;
  e.button.y = 1;
  push(e);

  input.BeginFrame();
  platform->PollEvents(input);
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_FALSE(input.GetMouseButton(1));
  // 360 - 1 - 50 = 309. The made-up event came last, so obeying it would have left the pointer at
  // (1, 358).
  EXPECT_EQ(input.mousePosition(), Vec2(100, 309));
  EXPECT_TRUE(input.GetKeyDown(Key::Escape));
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(160, 270));
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FALSE(platform->QuitRequested());

  // Release, lift the finger (its id is free again), key up, then the window closes.
  e = {};
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 120;
  e.button.y = 60;
  push(e);
  e = {};
  e.type = SDL_FINGERUP;
  e.tfinger.fingerId = 987654321;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  push(e);
  e = {};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_ESCAPE;
  push(e);
  e = {};
  e.type = SDL_QUIT;
  push(e);
  input.BeginFrame();
  platform->PollEvents(input);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_EQ(input.mousePosition(), Vec2(120, 299));
  EXPECT_TRUE(input.GetKeyUp(Key::Escape));
  // A lifted finger is still listed for the frame in which it ends.
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).position, Vec2(320, 180));
  EXPECT_TRUE(platform->QuitRequested());

  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 5;
  push(e);
  input.BeginFrame();
  platform->PollEvents(input);
  ASSERT_EQ(input.touchCount(), 1);
  // Id 0 again for another SDL finger, and a count of 1: the ended touch is gone and its id was
  // given back.
  EXPECT_EQ(input.GetTouch(0).fingerId, 0);
}

}  // namespace

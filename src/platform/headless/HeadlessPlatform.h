#pragma once
// HeadlessPlatform: no window, no input events, no drawing; a fixed screen size so cameras and
// canvases compute the same layout as on a 1280x720 window.

#include "engine/Engine.h"

namespace tb::platform {

class HeadlessPlatform final : public engine::Platform {
 public:
  explicit HeadlessPlatform(engine::Vec2 screen = {1280.0f, 720.0f}) : screen_(screen) {}
  void PollEvents(engine::InputState&) override {}
  bool QuitRequested() const override { return false; }
  void Render(engine::Engine&) override {}
  engine::Vec2 ScreenSize() const override { return screen_; }

 private:
  engine::Vec2 screen_;
};

}  // namespace tb::platform

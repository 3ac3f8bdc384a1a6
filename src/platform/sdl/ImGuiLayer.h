#pragma once
// ImGuiLayer: Dear ImGui on the desktop window, for the engine's overlays (engine/Overlay.h).
// It turns SDL events into ImGui input and, on each rendered frame with a visible overlay, runs
// one ImGui frame around the overlays' drawing and draws it over the game with OpenGL 3 (or ES
// 3.0). While no overlay is visible it costs nothing and takes no input from the game.

#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

class Engine;

class ImGuiLayer {
 public:
  // Null (with `error` set) when the ImGui backends cannot start on this context.
  static std::unique_ptr<ImGuiLayer> Create(SDL_Window* window, void* glContext, bool gles,
                                            std::string* error);
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  // Feeds one event to ImGui. True when the event is ImGui's alone (the pointer or the keyboard
  // is on a visible overlay) and the game must not see it.
  bool ProcessEvent(const SDL_Event& event, const Engine& engine);
  // Draws the visible overlays over the current frame (call after the game's frame is drawn).
  void Render(Engine& engine);

 private:
  ImGuiLayer() = default;
  bool started_ = false;
  bool sdlStarted_ = false;
  bool glStarted_ = false;
};

}  // namespace engine

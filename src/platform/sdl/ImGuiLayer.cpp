/*
 * Connects Dear ImGui to the SDL window and its OpenGL context, and withholds input from the game
 * only while an overlay is visible. Create starts the ImGui context and then the two backends,
 * noting each success in a flag so that the destructor undoes just what was started. ProcessEvent
 * passes events to ImGui first, and Render wraps the visible overlays in one ImGui frame.
 */
#include "platform/sdl/ImGuiLayer.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "engine/Engine.h"
#include "engine/Overlay.h"

namespace engine {
namespace {

bool AnyOverlayVisible(const Engine& engine) {
  // The cast is there to reach the registry; the list is only read.
  auto& overlays = const_cast<Engine&>(engine).Registry<Overlay>();
  for (const Overlay* o : overlays) {
    if (o->OverlayVisible()) return true;
  }
  return false;
}

bool IsPointerEvent(const SDL_Event& e) {
  return e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN ||
         e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL || e.type == SDL_FINGERDOWN ||
         e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION;
}

bool IsKeyEvent(const SDL_Event& e) {
  return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
}

}  // namespace

std::unique_ptr<ImGuiLayer> ImGuiLayer::Create(SDL_Window* window, void* glContext, bool gles,
                                               std::string* error) {
  std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer());
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  layer->started_ = true;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the panel's layout is not worth a file in the player's folders
  ImGui::StyleColorsDark();
  layer->sdlStarted_ = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
  if (layer->sdlStarted_) {
    layer->glStarted_ = ImGui_ImplOpenGL3_Init(gles ? "#version 300 es" : "#version 330 core");
  }
  // Returning null destroys layer, which shuts down whatever did start.
  if (!layer->sdlStarted_ || !layer->glStarted_) {
    if (error) *error = layer->sdlStarted_ ? "ImGui OpenGL backend" : "ImGui SDL backend";
    return nullptr;
  }
  return layer;
}

ImGuiLayer::~ImGuiLayer() {
  // Reverse order of Create: the backends need the ImGui context to shut down.
  if (glStarted_) ImGui_ImplOpenGL3_Shutdown();
  if (sdlStarted_) ImGui_ImplSDL2_Shutdown();
  if (started_) ImGui::DestroyContext();
}

bool ImGuiLayer::ProcessEvent(const SDL_Event& event, const Engine& engine) {
  // Comes before the visibility test, so ImGui's mouse and key state is current when an overlay
  // appears.
  ImGui_ImplSDL2_ProcessEvent(&event);
  if (!AnyOverlayVisible(engine)) return false;
  const ImGuiIO& io = ImGui::GetIO();
  // A release always reaches the game once the press did, so a shot is never left half done.
  if (event.type == SDL_MOUSEBUTTONUP) return false;
  if (IsPointerEvent(event)) return io.WantCaptureMouse;
  if (IsKeyEvent(event)) return io.WantCaptureKeyboard;
  return false;
}

void ImGuiLayer::Render(Engine& engine) {
  if (!AnyOverlayVisible(engine)) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Overlays leave the registry only when destroyed, which waits for the end of a frame.
  const std::vector<Overlay*>& overlays = engine.Registry<Overlay>();
  // An index stays usable if drawing an overlay adds another to the list; an iterator might not.
  for (size_t i = 0; i < overlays.size(); ++i) {
    if (overlays[i]->OverlayVisible()) overlays[i]->DrawOverlay();
  }
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine

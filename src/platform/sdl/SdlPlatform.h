#pragma once
// SdlPlatform: the desktop window. An SDL2 window with an OpenGL 3.3 core context (or OpenGL ES
// 3.0 where that is what the system offers), its events fed into the engine's input, and the GL
// renderer drawing each frame. Runs without a display only when asked to: with
// SDL_VIDEODRIVER=offscreen the window is an offscreen surface (EGL), which is how tests and
// screenshots run. Without a display and without that request, Create fails with noDisplay set.
//
//   std::string error;
//   auto platform = engine::SdlPlatform::Create({}, &error);   // null: see error
//   engine::SdlPlatform* window = platform.get();
//   engine.SetPlatform(std::move(platform));
//   ... engine.Step(dt) renders and presents every frame ...
//   window->SaveScreenshot("shot.png");

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace engine {

namespace gl {
class GlRenderer;
struct Picture;
}  // namespace gl

// See SdlPlatform::PreloadDriver. Waits for its thread when it goes.
class DriverPreload {
 public:
  DriverPreload();
  ~DriverPreload();
  DriverPreload(const DriverPreload&) = delete;
  DriverPreload& operator=(const DriverPreload&) = delete;
  // Waits for the loading and puts the environment back (once; later calls do nothing).
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// What the preload loads. libGL (GLVND) serves every vendor; Mesa's GLX library and its driver
// only a display Mesa drives.
struct DriverPreloadPlan {
  bool mesa = true;    // libGLX_mesa
  bool driver = true;  // Mesa's driver file (LLVM and all)
};
// The plan for the environment the window will start in: `env` reads a variable (nullptr when
// unset); `nvidiaKernelDriver` is whether NVIDIA's kernel driver is running. Mesa's hardware
// drivers are the software driver's file under other names, so only another vendor's GL (chosen
// by name, or NVIDIA's serving the display) skips Mesa, unless software GL is forced.
DriverPreloadPlan PlanDriverPreload(const char* (*env)(const char*), bool nvidiaKernelDriver);

class SdlPlatform final : public Platform {
 public:
  struct Options {
    std::string title = "Tollivar Bingo";
    int width = 1280;  // window size in window units
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // no visible window (still drawable)
    // Try OpenGL ES 3.0 first, as phones and browsers have it (to check the ES path on a desktop).
    bool preferGles = false;
    // Bake new text sizes on a worker thread and draw the nearest baked size meanwhile (the
    // game's window); off, every frame is drawn exactly (tests, pictures).
    bool backgroundTextBakes = false;
    // Where the linked GL programs are kept between starts (empty: compiled every start).
    std::filesystem::path programCache;
    // The text sizes the last start drew (SaveStartTextSizes), baked while the window opens.
    std::filesystem::path startTextSizes;
    // The driver loading begun by PreloadDriver (not owned); Create waits for it after the
    // video start.
    DriverPreload* driverPreload = nullptr;
  };

  // Loads the OpenGL libraries and the Mesa driver (LLVM and all, most of the window's start;
  // as PlanDriverPreload says) on a thread while the caller does work that needs no GL; each
  // library binds to its own dependencies first. The window's own loading then
  // finds them resident. Make it before any other thread starts: the libraries' start-up code
  // reads the environment, so the C locale the video start wants is set now, for the whole
  // overlap, and put back when Create has waited for the thread.
  static std::unique_ptr<DriverPreload> PreloadDriver();

  // Why Create failed.
  struct Failure {
    std::string message;
    bool noDisplay = false;  // no display to open a window on (and offscreen was not asked for)
  };

  // Opens the window and the GL context and builds the renderer. Null, with `error` saying
  // which step failed, when there is no usable display or no OpenGL 3.3 / ES 3.0.
  static std::unique_ptr<SdlPlatform> Create(const Options& options, std::string* error);
  static std::unique_ptr<SdlPlatform> Create(const Options& options, Failure& failure);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // ---- Platform
  // Mouse (left button = primary pointer), touches and keys; F11 also toggles full screen.
  void PollEvents(InputState& input) override;
  bool QuitRequested() const override { return quit_; }
  void Render(Engine& engine) override;
  // The drawable size in pixels.
  Vec2 ScreenSize() const override;

  // ---- Window
  bool hasFullscreen() const override { return true; }
  bool fullscreen() const override;
  void SetFullscreen(bool on) override;
  // http, https and mailto addresses only, through SDL_OpenURL (never a shell).
  bool OpenURL(const std::string& url) override;
  void RequestQuit() { quit_ = true; }

  // ---- Pictures
  // Draws the current state of the running engine (Engine::Current()) again and writes it as a
  // PNG; false (with a logged reason) when there is no engine or the file cannot be written.
  bool SaveScreenshot(const std::string& path);
  // Draws `engine` and reads the picture back (rows bottom first) without presenting it. Texts
  // are drawn at their exact sizes even with background bakes on.
  bool CaptureFrame(Engine& engine, gl::Picture& out);

  // Writes the text sizes baked so far to Options::startTextSizes, for the next start. False,
  // logged, when it cannot be written (only the head start is lost).
  bool SaveStartTextSizes();

  gl::GlRenderer& renderer();
  // "OpenGL 4.5 (Core Profile) Mesa ... on llvmpipe" and the like.
  std::string description() const;
  bool usesGles() const { return gles_; }
  // The driver paces the frames to the display (swap interval in effect).
  bool vsync() const { return vsync_; }

 private:
  struct Impl;
  SdlPlatform();
  std::unique_ptr<Impl> impl_;
  bool quit_ = false;
  bool gles_ = false;
  bool vsync_ = false;
};

}  // namespace engine

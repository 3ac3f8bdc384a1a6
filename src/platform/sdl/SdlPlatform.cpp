#include "platform/sdl/SdlPlatform.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>
#include <sched.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Startup.h"
#include "platform/gl/FileBytes.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/ImGuiLayer.h"
#include "platform/sdl/SdlKeys.h"

namespace engine {

struct SdlPlatform::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoStarted = false;
  bool invisible = false;            // offscreen/dummy driver: no swap chain
  int windowedW = 0, windowedH = 0;  // the window's size before it went full screen
  unsigned pictureThreads = 1;       // cores this process may run on, for making pictures
  std::unique_ptr<gl::GlRenderer> renderer;
  std::unique_ptr<ImGuiLayer> imgui;  // the development panel's toolkit; absent if it cannot start
  std::filesystem::path startTextSizes;
  // SDL finger ids are arbitrary 64-bit values; the game sees small ids, lowest free first.
  std::array<SDL_FingerID, 10> fingers{};
  std::array<bool, 10> fingerUsed{};

  int FingerIndex(SDL_FingerID id, bool allocate) {
    for (size_t i = 0; i < fingers.size(); ++i) {
      if (fingerUsed[i] && fingers[i] == id) return static_cast<int>(i);
    }
    if (!allocate) return -1;
    for (size_t i = 0; i < fingers.size(); ++i) {
      if (!fingerUsed[i]) {
        fingerUsed[i] = true;
        fingers[i] = id;
        return static_cast<int>(i);
      }
    }
    return -1;  // more fingers than anyone needs: ignored
  }

  Vec2 WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }
  Vec2 DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }

  ~Impl() {
    if (context) {
      SDL_GL_MakeCurrent(window, context);
      imgui.reset();
      renderer.reset();  // GL objects go while their context is still there
      SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

SdlPlatform::SdlPlatform() : impl_(std::make_unique<Impl>()) {}
SdlPlatform::~SdlPlatform() = default;

namespace sdl_start {

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironment() { Restore(); }
  void Restore() {
    if (restored_) return;
    restored_ = true;
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
  bool restored_ = false;
};

struct LibraryCloser {
  void operator()(void* handle) const { dlclose(handle); }
};

}  // namespace sdl_start
using sdl_start::LibraryCloser;
using sdl_start::ScopedEnvironment;

namespace {
// Time after each frame for making the pixels of textures not drawn yet.
constexpr double kTextureWarmUpMicroseconds = 3000;

// SDL falls back to a window nobody sees when there is no display; only a caller that asked for
// it (tests, screenshots) gets one.
bool InvisibleDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// The cores the process may use (taskset and cgroups included), at most 8.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::clamp(CPU_COUNT(&set), 1, 8));
}

// The preload's own lookups go to the library and what it needs first: the symbols of a driver
// (LLVM's tens of thousands) are all its own, and the global scope holds the ~65 libraries the
// game and SDL link, each searched in turn before them for every one. The sanitizer runtime
// must see every library's allocations, so that build binds as usual.
int PreloadOpenFlags() {
#if defined(__SANITIZE_ADDRESS__)
  return RTLD_NOW | RTLD_LOCAL;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return RTLD_NOW | RTLD_LOCAL;
#else
  return RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif
#else
  return RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif
}

bool InvisibleDriverRequested() {
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  return wanted && InvisibleDriver(wanted);
}

// The Mesa driver beside the GLVND vendor library (dri/ next to libGLX_mesa.so.0), or where
// LIBGL_DRIVERS_PATH points. The software one: Mesa's drivers are one file under several names
// here, and the loader knows a file it has loaded under any of them.
std::string SoftwareDriverPath(void* glxMesa) {
  if (const char* dirs = std::getenv("LIBGL_DRIVERS_PATH"); dirs && *dirs) {
    const std::string_view all(dirs);
    return std::string(all.substr(0, all.find(':'))) + "/swrast_dri.so";
  }
  link_map* map = nullptr;
  if (!glxMesa || dlinfo(glxMesa, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  return (std::filesystem::path(map->l_name).parent_path() / "dri" / "swrast_dri.so").string();
}

// Mesa's reading of a true/false variable: anything it does not know is false.
bool MesaTrue(const char* value) {
  if (!value) return false;
  for (const char* yes : {"1", "true", "y", "yes"}) {
    if (strcasecmp(value, yes) == 0) return true;
  }
  return false;
}

const char* ReadEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

DriverPreloadPlan PlanDriverPreload(const char* (*env)(const char*), bool nvidiaKernelDriver) {
  if (MesaTrue(env("LIBGL_ALWAYS_SOFTWARE"))) return {};
  if (const char* vendor = env("__GLX_VENDOR_LIBRARY_NAME"); vendor && *vendor) {
    if (std::string_view(vendor) == "mesa") return {};
    return {false, false};
  }
  if (nvidiaKernelDriver) return {false, false};
  return {};
}

struct DriverPreload::Impl {
  // Before the thread: the libraries' start-up code reads the environment.
  ScopedEnvironment locale{"LC_ALL", "C"};
  std::vector<std::unique_ptr<void, LibraryCloser>> libraries;
  std::thread loader;
  size_t planned = 0;
  bool finished = false;
};

DriverPreload::DriverPreload() : impl_(std::make_unique<Impl>()) {
  // Read here, before the thread: the environment is not to be read beside a change to it.
  std::error_code ignored;
  const DriverPreloadPlan plan =
      PlanDriverPreload(ReadEnvironment, std::filesystem::exists("/proc/driver/nvidia", ignored));
  impl_->planned = 1 + (plan.mesa ? 1 : 0) + (plan.driver ? 1 : 0);
  impl_->loader = std::thread([&libraries = impl_->libraries, plan] {
    // The order the window's start loads them in: GLVND, its Mesa vendor, the driver.
    if (void* handle = dlopen("libGL.so.1", PreloadOpenFlags())) libraries.emplace_back(handle);
    if (!plan.mesa) return;
    void* glxMesa = dlopen("libGLX_mesa.so.0", PreloadOpenFlags());
    if (!glxMesa) return;
    libraries.emplace_back(glxMesa);
    if (!plan.driver) return;
    const std::string driver = SoftwareDriverPath(glxMesa);
    if (driver.empty()) return;
    if (void* handle = dlopen(driver.c_str(), PreloadOpenFlags())) libraries.emplace_back(handle);
  });
}

void DriverPreload::Finish() {
  if (impl_->finished) return;
  impl_->finished = true;
  if (impl_->loader.joinable()) impl_->loader.join();
  impl_->locale.Restore();
  Log::Debug("GL libraries loaded ahead: " + std::to_string(impl_->libraries.size()) + " of " +
             std::to_string(impl_->planned));
}

DriverPreload::~DriverPreload() { Finish(); }

std::unique_ptr<DriverPreload> SdlPlatform::PreloadDriver() {
  return std::make_unique<DriverPreload>();
}

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const Options& options, std::string* error) {
  Failure failure;
  auto platform = Create(options, failure);
  if (!platform && error) *error = failure.message;
  return platform;
}

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const Options& options, Failure& failure) {
  auto fail = [&failure](std::string message) -> std::unique_ptr<SdlPlatform> {
    Log::Error(message);
    failure.message = std::move(message);
    return nullptr;
  };
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform());
  Impl& impl = *platform->impl_;
  // Touches are the game's own; SDL must not turn them into extra mouse clicks or vice versa.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  bool started = false;
  {
    // SDL opens the input method of the user's locale, which parses that locale's whole Compose
    // table (a third of the video start). The game takes no typed text; the C locale's will do.
    // A driver preload has set it already and puts it back once its thread is done.
    std::optional<ScopedEnvironment> locale;
    if (!options.driverPreload) locale.emplace("LC_ALL", "C");
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (options.driverPreload) options.driverPreload->Finish();
  }
  if (!started) {
    failure.noDisplay = !InvisibleDriverRequested();
    return fail(std::string("Cannot start SDL video: ") + SDL_GetError());
  }
  impl.videoStarted = true;
  impl.pictureThreads = UsableCores();
  startup::Mark("video started");
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && InvisibleDriver(driver)) {
    if (!InvisibleDriverRequested()) {
      failure.noDisplay = true;
      return fail("No display found (SDL chose its " + std::string(driver) + " driver)");
    }
    impl.invisible = true;
  }
  // The UI fonts need no GL: they are read, and the last start's text sizes baked, while the
  // window and its context are made. Not before the video start: that changes LC_ALL, and the
  // environment must not change under another thread's getenv; nor when no display was found.
  impl.startTextSizes = options.startTextSizes;
  std::future<gl::FontFaces> fonts =
      std::async(std::launch::async, [sizes = options.startTextSizes] {
        gl::FontFaces faces = gl::FontFaces::Load();
        if (!sizes.empty()) faces.BakeSizes(gl::ReadTextSizesFile(sizes));
        return faces;
      });

  struct Attempt {
    int profile, major, minor;
    bool gles;
  };
  constexpr Attempt kCore{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false};
  constexpr Attempt kEs{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true};
  const Attempt kAttempts[] = {options.preferGles ? kEs : kCore, options.preferGles ? kCore : kEs};
  std::string failures;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  for (const Attempt& a : kAttempts) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    impl.window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!impl.window) {
      failures += std::string(a.gles ? " ES 3.0 window: " : " GL 3.3 window: ") + SDL_GetError();
      continue;
    }
    impl.context = SDL_GL_CreateContext(impl.window);
    if (impl.context) {
      const int version = epoxy_gl_version();
      const bool desktop = epoxy_is_desktop_gl();
      if ((desktop && version >= 33) || (!desktop && version >= 30)) {
        platform->gles_ = !desktop;
        break;
      }
      failures += " context too old (" + std::to_string(version / 10) + "." +
                  std::to_string(version % 10) + ")";
      SDL_GL_DeleteContext(impl.context);
      impl.context = nullptr;
    } else {
      failures += std::string(a.gles ? " ES 3.0 context: " : " GL 3.3 context: ") + SDL_GetError();
    }
    SDL_DestroyWindow(impl.window);
    impl.window = nullptr;
  }
  if (!impl.context) {
    return fail("No OpenGL 3.3 or OpenGL ES 3.0 context (video driver " +
                std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") +
                "):" + failures);
  }
  if (options.vsync) {
    if (SDL_GL_SetSwapInterval(1) != 0) {
      Log::Info(std::string("No vsync: ") + SDL_GetError());
    } else {
      // An offscreen surface accepts the interval but has no display to wait for.
      const char* driver = SDL_GetCurrentVideoDriver();
      platform->vsync_ = SDL_GL_GetSwapInterval() != 0 && !(driver && InvisibleDriver(driver));
    }
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  startup::Mark("window and GL context");
  std::string rendererError;
  impl.renderer =
      gl::GlRenderer::Create(platform->gles_, &rendererError, options.programCache, fonts.get());
  if (!impl.renderer) return fail("Cannot build the renderer: " + rendererError);
  impl.renderer->fonts().SetBackgroundBakes(options.backgroundTextBakes);
  Log::Info("Display: " + platform->description());
  startup::Mark("renderer");
  std::string imguiError;
  impl.imgui = ImGuiLayer::Create(impl.window, impl.context, platform->gles_, &imguiError);
  if (!impl.imgui) Log::Info("No development panel: " + imguiError);
  startup::Mark("development panel");
  return platform;
}

void SdlPlatform::PollEvents(InputState& input) {
  Impl& impl = *impl_;
  SDL_Event e;
  const Engine* engine = Engine::TryCurrent();
  while (SDL_PollEvent(&e)) {
    if (impl.imgui && engine && impl.imgui->ProcessEvent(e, *engine)) continue;
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.ReleaseAll();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        const Key key = KeyFromSdl(e.key.keysym.sym);
        const bool down = e.type == SDL_KEYDOWN;
        if (key == Key::F11 && down) SetFullscreen(!fullscreen());
        input.SetKey(key, down);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.SetMousePosition(WindowToScreenPixels(
            Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), impl.WindowSize(),
            impl.DrawableSize()));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int button = -1;
        if (e.button.button == SDL_BUTTON_LEFT) button = 0;
        if (e.button.button == SDL_BUTTON_RIGHT) button = 1;
        if (e.button.button == SDL_BUTTON_MIDDLE) button = 2;
        input.SetMousePosition(WindowToScreenPixels(
            Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), impl.WindowSize(),
            impl.DrawableSize()));
        if (button >= 0) input.SetMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const int id = impl.FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;
        const Vec2 pixels =
            TouchToScreenPixels(Vec2(e.tfinger.x, e.tfinger.y), impl.DrawableSize());
        TouchPhase phase = TouchPhase::Moved;
        if (e.type == SDL_FINGERDOWN) phase = TouchPhase::Began;
        if (e.type == SDL_FINGERUP) {
          phase = TouchPhase::Ended;
          impl.fingerUsed[static_cast<size_t>(id)] = false;
        }
        input.SetTouch(id, pixels, phase);
        break;
      }
      default:
        break;
    }
  }
}

void SdlPlatform::Render(Engine& engine) {
  Impl& impl = *impl_;
  const Vec2 size = impl.DrawableSize();
  // A scene just built has most of its pictures still to make: side by side where there are
  // cores for it; on one core the budget after each frame makes them as before.
  if (impl.pictureThreads > 1) Texture::MakeAllWaitingPixels(impl.pictureThreads);
  impl.renderer->Render(engine, static_cast<int>(size.x), static_cast<int>(size.y));
  if (impl.imgui) impl.imgui->Render(engine);
  SDL_GL_SwapWindow(impl.window);
  // A pbuffer's swap is no frame boundary for Mesa: without one its software rasteriser keeps
  // every frame's commands and texture copies (4 MB a frame in a round).
  if (impl.invisible) glFinish();
  // Pictures made on first use are made a few at a time after frames, before they are drawn.
  Texture::MakeWaitingPixels(kTextureWarmUpMicroseconds);
}

Vec2 SdlPlatform::ScreenSize() const { return impl_->DrawableSize(); }

bool SdlPlatform::fullscreen() const {
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlPlatform::SetFullscreen(bool on) {
  Impl& impl = *impl_;
  const bool was = fullscreen();
  if (on && !was) SDL_GetWindowSize(impl.window, &impl.windowedW, &impl.windowedH);
  if (SDL_SetWindowFullscreen(impl.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Cannot change full screen: ") + SDL_GetError());
    return;
  }
  // Without a window manager to answer, SDL keeps reporting the desktop's size after leaving
  // full screen while the window never changed: asking for the old size again sets it right.
  if (!on && was && impl.windowedW > 0 && impl.windowedH > 0) {
    SDL_SetWindowSize(impl.window, impl.windowedW, impl.windowedH);
  }
}

bool SdlPlatform::OpenURL(const std::string& url) {
  // Only plain addresses: no other scheme, no spaces or control characters.
  const bool known =
      url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0 || url.rfind("mailto:", 0) == 0;
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
  });
  if (!known || !clean) {
    Log::Warning("Not opening an address that is not http, https or mailto");
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning(std::string("Cannot open the address: ") + SDL_GetError());
    return false;
  }
  return true;
}

bool SdlPlatform::CaptureFrame(Engine& engine, gl::Picture& out) {
  Impl& impl = *impl_;
  const Vec2 size = impl.DrawableSize();
  gl::FontLibrary& fonts = impl.renderer->fonts();
  const bool background = fonts.backgroundBakes();
  fonts.SetBackgroundBakes(false);
  impl.renderer->Render(engine, static_cast<int>(size.x), static_cast<int>(size.y));
  if (impl.imgui) impl.imgui->Render(engine);
  fonts.SetBackgroundBakes(background);
  return impl.renderer->ReadScreen(out);
}

bool SdlPlatform::SaveScreenshot(const std::string& path) {
  Engine* engine = Engine::TryCurrent();
  if (!engine) {
    Log::Error("Screenshot " + path + ": no running engine");
    return false;
  }
  gl::Picture image;
  if (!CaptureFrame(*engine, image)) {
    Log::Error("Screenshot " + path + ": cannot read the frame back");
    return false;
  }
  std::string error;
  if (!gl::WritePng(path, image, &error)) {
    Log::Error("Screenshot: " + error);
    return false;
  }
  Log::Info("Screenshot written: " + path);
  return true;
}

bool SdlPlatform::SaveStartTextSizes() {
  const std::filesystem::path& file = impl_->startTextSizes;
  if (file.empty()) return false;
  const std::string text = gl::FormatTextSizes(impl_->renderer->fonts().BakedSizes());
  std::string error;
  if (!gl::WriteFileReplacing(
          file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &error)) {
    Log::Warning("Start text sizes: " + error);
    return false;
  }
  return true;
}

gl::GlRenderer& SdlPlatform::renderer() { return *impl_->renderer; }

std::string SdlPlatform::description() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string version = impl_->renderer->glVersion();
  // ES contexts name themselves ("OpenGL ES 3.2 Mesa ..."), desktop ones give the number only.
  return (version.rfind("OpenGL", 0) == 0 ? version : "OpenGL " + version) + " on " +
         impl_->renderer->glRendererName() + " (SDL " + (driver ? driver : "?") + ")";
}

}  // namespace engine

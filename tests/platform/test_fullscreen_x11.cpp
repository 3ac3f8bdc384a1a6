// F11 in a real X window with no window manager (an X server of its own, Xvfb): nobody resizes
// the window, so leaving full screen must give the size the layout follows back to the window's
// own. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "platform/sanitizer_options.h"
#include "platform/sdl/SdlPlatform.h"

// Starts a private Xvfb server, opens an SDL window on it and switches full screen on and off
// twice, checking the reported size after each return. The server object picks a free display,
// waits until it accepts clients and exports DISPLAY, so it has to start before the platform is
// created. It also has to outlive the platform, whose window lives on that display.
extern char** environ;

using namespace engine;

namespace {

std::string FindXvfb() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::filesystem::path p = std::filesystem::path(dir) / "Xvfb";
    if (std::filesystem::exists(p)) return p.string();
  }
  return {};
}

// An Xvfb on a display of its own for the test's length.
class OwnXServer {
 public:
  bool Start() {
    const std::string xvfb = FindXvfb();
    if (xvfb.empty()) return false;
    // The numbers stay within 150 to 249 and step by 7: process 1234 tries display 184, then 191,
    // so runs side by side seldom meet.
    for (int tries = 0; tries < 20 && pid_ <= 0; ++tries) {
      display_ = 150 + static_cast<int>((getpid() + tries * 7) % 100);
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display_);
      if (std::filesystem::exists(socket)) continue;
      const std::string name = ":" + std::to_string(display_);
      const char* argv[] = {xvfb.c_str(),  name.c_str(), "-screen", "0",
                            "1280x720x24", "-nolisten",  "tcp",     nullptr};
      pid_t pid = 0;
      if (posix_spawn(&pid, xvfb.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) !=
          0) {
        return false;
      }
      // The socket shows that the server is up. After about 5 seconds without it the child is
      // killed and reaped, and the next number is tried.
      for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!std::filesystem::exists(socket)) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        continue;
      }
      // Set only once the socket exists; this ends the loop and makes the destructor responsible
      // for the process.
      pid_ = pid;
      setenv("DISPLAY", name.c_str(), 1);
    }
    return pid_ > 0;
  }
  ~OwnXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = 0;
  int display_ = 0;
};

TEST(SdlFullscreenX11, LeavingFullScreenGivesTheLayoutTheWindowsSizeBack) {
  OwnXServer x;
  if (!x.Start()) GTEST_SKIP() << "no Xvfb to start";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Engine engine;
  SdlPlatform::Options options;
  options.width = 640;
  options.height = 360;
  options.vsync = false;
  std::string error;
  auto platform = SdlPlatform::Create(options, &error);
  // Put back before the assertion below can return, so later tests in this process do not ask for
  // X11.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  KeepGlDriversLoaded();
  ASSERT_NE(platform, nullptr) << error;
  InputState& input = engine.input();
  // X events arrive asynchronously, so the queue is polled five times, 20 ms apart, before a size
  // is checked.
  auto settle = [&] {
    for (int i = 0; i < 5; ++i) {
      input.BeginFrame();
      platform->PollEvents(input);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  settle();
  ASSERT_EQ(platform->ScreenSize(), Vec2(640, 360));
  // The second pass starts from the state the first one left behind.
  for (int toggle = 0; toggle < 2; ++toggle) {
    SCOPED_TRACE(toggle);
    platform->SetFullscreen(true);
    settle();
    EXPECT_TRUE(platform->fullscreen());
    platform->SetFullscreen(false);
    settle();
    EXPECT_FALSE(platform->fullscreen());
    EXPECT_EQ(platform->ScreenSize(), Vec2(640, 360));
  }
}

}  // namespace

/*
 * Opens a hidden SDL window for drawing tests and brings the engine, random seed, scenes and save
 * folder to a known state. OpenOffscreen does the whole setup and hands the platform to the
 * engine; the caller gets a borrowed pointer. If no GL context can be made it returns a failure
 * and changes nothing in the engine.
 */
#include "platform/OffscreenWindow.h"

#include <cstdlib>
#include <filesystem>

#include "content/Scenes.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "platform/sanitizer_options.h"
#include "platform/sdl/SdlPlatform.h"
#include "root/Rarevu.h"

namespace tbtest {

std::unique_ptr<engine::SdlPlatform> CreateOffscreenPlatform(int width, int height,
                                                             std::string* error) {
  // Tests never open a visible window; CI has no display, only Mesa's software renderer.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::SdlPlatform::Options options;
  options.width = width;
  options.height = height;
  options.hidden = true;
  options.vsync = false;
  auto platform = engine::SdlPlatform::Create(options, error);
  // Called after Create, since that is what loads the drivers.
  KeepGlDriversLoaded();
  return platform;
}

std::string FreshTestFolder() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
  // Parameterised tests are named Prefix/Suite.Case/N.
  for (char& c : name) {
    // A slash would nest folders: "Prefix/Suite.Case/0" becomes "Prefix_Suite.Case_0".
    if (c == '/') c = '_';
  }
  const auto dir = std::filesystem::path(::testing::TempDir()) / name;
  // Removing first clears what an earlier run of the same test left behind.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

::testing::AssertionResult OpenOffscreen(engine::Engine& engine, engine::SdlPlatform*& window,
                                         const Offscreen& how) {
  std::string error;
  auto platform = CreateOffscreenPlatform(how.width, how.height, &error);
  if (!platform) {
    window = nullptr;
    return ::testing::AssertionFailure()
           << "No OpenGL context could be created offscreen (Mesa's llvmpipe through EGL is "
              "expected): "
           << error;
  }
  // Taken before the move below, which leaves `platform` null.
  window = platform.get();
  engine.SetPlatform(std::move(platform));
  if (how.frameTime) engine.SetHeadlessFrameTime(*how.frameTime);
  if (how.seed) engine::Random::InitState(*how.seed);
  if (how.scenes) tb::content::RegisterScenes();
  if (how.dataFolder) {
    // The folder must be set before LoadGame, which reads from it.
    tb::Rarevu::Instance().SetDataDirectory(FreshTestFolder());
    if (how.loadGame) tb::Rarevu::Instance().LoadGame();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tbtest

// Loading the GL driver ahead of the window: the libraries are resident once it is done, and
// the locale the video start wants is put back, whether the player had one or not.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sanitizer_options.h"
#include "platform/sdl/SdlPlatform.h"

namespace driver_preload_test {

std::optional<std::string> Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

bool Resident(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST(DriverPreload, LeavesTheLibrariesLoadedAndTheLocaleAsItWas) {
  // Each case of the table is (the player's LC_ALL, or none).
  for (const std::optional<std::string>& player :
       {std::optional<std::string>(), std::optional<std::string>("de_DE.UTF-8")}) {
    if (player) {
      setenv("LC_ALL", player->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    const bool loadedBefore = Resident("libGL.so.1");
    auto preload = engine::SdlPlatform::PreloadDriver();
    EXPECT_EQ(Env("LC_ALL"), std::optional<std::string>("C"));
    preload->Finish();
    EXPECT_EQ(Env("LC_ALL"), player);
    if (!loadedBefore) {
      EXPECT_TRUE(Resident("libGL.so.1"));
    }
    EXPECT_TRUE(Resident("libGLX_mesa.so.0"));
    preload->Finish();  // a second call changes nothing
    EXPECT_EQ(Env("LC_ALL"), player);
  }
  unsetenv("LC_ALL");
}

TEST(DriverPreload, TheWindowWaitsForItAndPutsTheLocaleBack) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  auto preload = engine::SdlPlatform::PreloadDriver();
  engine::SdlPlatform::Options options;
  options.width = 64;
  options.height = 64;
  options.hidden = true;
  options.vsync = false;
  options.driverPreload = preload.get();
  std::string error;
  auto platform = engine::SdlPlatform::Create(options, &error);
  KeepGlDriversLoaded();
  ASSERT_NE(platform, nullptr) << error;
  // Put back by the window's start itself, before its font thread runs.
  EXPECT_EQ(Env("LC_ALL"), std::optional<std::string>("fr_FR.UTF-8"));
  EXPECT_NE(platform->description().find("OpenGL"), std::string::npos);
  platform.reset();
  unsetenv("LC_ALL");
}

}  // namespace driver_preload_test

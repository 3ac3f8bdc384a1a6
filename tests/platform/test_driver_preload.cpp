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

// The environment of one case of the plan's table.
struct PlanCase {
  const char* software;  // LIBGL_ALWAYS_SOFTWARE
  const char* vendor;    // __GLX_VENDOR_LIBRARY_NAME
  bool nvidia;           // NVIDIA's kernel driver running
  bool mesa;
  bool driver;
};
const PlanCase* currentCase = nullptr;
const char* CaseEnvironment(const char* name) {
  if (std::string(name) == "LIBGL_ALWAYS_SOFTWARE") return currentCase->software;
  if (std::string(name) == "__GLX_VENDOR_LIBRARY_NAME") return currentCase->vendor;
  return nullptr;
}

TEST(DriverPreload, LoadsMesaUnlessAnotherVendorWillDraw) {
  const PlanCase cases[] = {
      {nullptr, nullptr, false, true, true},     // Mesa, software or hardware: one driver file
      {"1", nullptr, false, true, true},         // software forced
      {"1", nullptr, true, true, true},          // forced, even beside an NVIDIA card
      {"TRUE", "nvidia", true, true, true},      // Mesa reads it without case
      {"yes", nullptr, true, true, true},        //
      {nullptr, nullptr, true, false, false},    // NVIDIA's GL serves the display
      {"0", nullptr, true, false, false},        // not forced
      {"false", nullptr, true, false, false},    //
      {"2", nullptr, true, false, false},        // Mesa takes what it does not know as false
      {nullptr, "nvidia", false, false, false},  // vendor chosen by name
      {nullptr, "mesa", true, true, true},       // Mesa chosen by name beside NVIDIA
      {nullptr, "", true, false, false},         // an empty name chooses nothing
  };
  for (const PlanCase& c : cases) {
    currentCase = &c;
    const engine::DriverPreloadPlan plan = engine::PlanDriverPreload(CaseEnvironment, c.nvidia);
    const std::string label = std::string(c.software ? c.software : "-") + " / " +
                              (c.vendor ? c.vendor : "-") + (c.nvidia ? " / nvidia" : "");
    EXPECT_EQ(plan.mesa, c.mesa) << label;
    EXPECT_EQ(plan.driver, c.driver) << label;
  }
  currentCase = nullptr;
}

}  // namespace driver_preload_test

#pragma once
// A hidden window on SDL's offscreen driver (Mesa's software OpenGL in CI) for the tests that
// draw: one call opens it and readies the engine, the scenes and the record as the game would.
//
//   engine::Engine engine;
//   engine::SdlPlatform* window = nullptr;
//   ASSERT_TRUE(tbtest::OpenOffscreen(engine, window, {.width = 960, .height = 540, .seed = 9}));
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
class SdlPlatform;
}  // namespace engine

namespace tbtest {

struct Offscreen {
  int width = 1280;
  int height = 720;
  // engine::Random's seed; unset, it is left as it is.
  std::optional<uint64_t> seed = std::nullopt;
  // The step of Engine::RunFrames; unset, the engine's own.
  std::optional<float> frameTime = std::nullopt;
  // The game's scenes (content::RegisterScenes).
  bool scenes = true;
  // The record's folder: a new empty one of the running test's own under gtest's TempDir (ctest
  // runs a suite's tests at the same time, each in its own process).
  bool dataFolder = true;
  // Reads the record from that folder (a new player's).
  bool loadGame = false;
};

// The window alone, without vsync, the GL drivers kept loaded for the leak checker; null with
// `error` set when there is no GL context to be had.
std::unique_ptr<engine::SdlPlatform> CreateOffscreenPlatform(int width, int height,
                                                             std::string* error);

// Opens the window as `how` says and makes it `engine`'s platform (`window` points at it).
::testing::AssertionResult OpenOffscreen(engine::Engine& engine, engine::SdlPlatform*& window,
                                         const Offscreen& how = {});

// The running test's own folder under gtest's TempDir, made empty.
std::string FreshTestFolder();

}  // namespace tbtest

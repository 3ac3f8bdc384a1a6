#include "app/App.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "content/Scenes.h"
#include "engine/DataDirectory.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/headless/HeadlessPlatform.h"

namespace tb::app {

namespace {

struct Options {
  bool headless = false;
  int frames = -1;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;
  std::string scene;
};

}  // namespace

int Run(int argc, char** argv) {
  CLI::App cli{"Tollivar Bingo: an arcade bingo game"};
  Options opt;
  cli.add_flag("--headless", opt.headless, "Run without a window or sound, at full speed");
  cli.add_option("--frames", opt.frames, "Run this many frames, then exit")->check(CLI::NonNegativeNumber);
  auto* seed = cli.add_option("--seed", opt.seed, "Seed of the random source (default: the time)");
  cli.add_option("--data-dir", opt.dataDir, "Directory of the save files and settings");
  cli.add_option("--scene", opt.scene, "Start in this scene instead of the boot screen");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  opt.seedGiven = seed->count() > 0;

  engine::Random::InitState(opt.seedGiven ? opt.seed
                                          : static_cast<uint64_t>(std::time(nullptr)));
  if (!opt.dataDir.empty()) engine::DataDirectory::SetOverride(opt.dataDir);

  engine::Engine engine;
  engine.SetPlatform(std::make_unique<platform::HeadlessPlatform>());
  content::RegisterScenes();
  const std::string start = opt.scene.empty() ? content::kStartScene : opt.scene;
  if (!engine::SceneManager::IsRegistered(start)) {
    std::fprintf(stderr, "tollivar-bingo: no scene named '%s'\n", start.c_str());
    return 2;
  }
  engine::SceneManager::LoadScene(start);
  engine.Step(0);  // applies the load

  const int frames = opt.frames >= 0 ? opt.frames : (opt.headless ? 600 : -1);
  for (int i = 0; frames < 0 || i < frames; ++i) {
    engine.Step(engine.headlessFrameTime());
    if (engine.platform()->QuitRequested()) break;
  }
  return 0;
}

}  // namespace tb::app

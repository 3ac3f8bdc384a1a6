// Frame time (CPU) of each scene load, headless: the frame that builds the scene and the next one (its
// Start calls). The first load in a process pays for what is made once per run; later loads show
// what every load costs. Target: under 20 ms each, the first included.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "content/Scenes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "root/Rarevu.h"
#include "round/RoundIntroState.h"

namespace {

// CPU time of this thread: on a shared machine a frame's wall time mostly measures the others.
double ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double LoadFrameMs(engine::Engine& engine, const std::string& scene) {
  engine::SceneManager::LoadScene(scene);
  double worst = 0;
  for (int frame = 0; frame < 2; ++frame) {
    const double t0 = ThreadCpuUs();
    engine.Step(1.0f / 60.0f);
    worst = std::max(worst, (ThreadCpuUs() - t0) / 1000.0);
  }
  return worst;
}

// Loads every scene of the game's road twice in one engine; the first pass is the first load of
// the process (this benchmark runs once per process: the first-load figures need it).
void BM_SceneLoads(benchmark::State& state) {
  engine::Log::SetMinLevel(engine::LogLevel::Error);
  const char* scenes[] = {"Boot", "MainMenu", "Game", "RoundOver"};
  double first[4] = {}, later[4] = {};
  bool firstPass = true;
  for (auto _ : state) {
    engine::Engine engine;
    engine::Random::InitState(5);
    tb::content::RegisterScenes();
    tb::Rarevu::Instance().SetDataDirectory(
        (std::filesystem::temp_directory_path() / "tb-bench-scenes").string());
    tb::RoundIntroState::CardCount = 10;
    for (int i = 0; i < 4; ++i) {
      const double ms = LoadFrameMs(engine, scenes[i]);
      (firstPass ? first : later)[i] = std::max((firstPass ? first : later)[i], ms);
    }
    firstPass = false;
  }
  for (int i = 0; i < 4; ++i) {
    state.counters[std::string("first_") + scenes[i] + "_ms"] = first[i];
    state.counters[std::string("later_") + scenes[i] + "_ms"] = later[i];
  }
  engine::Log::SetMinLevel(engine::LogLevel::Info);
}
BENCHMARK(BM_SceneLoads)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

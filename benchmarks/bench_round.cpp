// The engine's frame cost during a headless 10-card round played by the bot, and how many whole
// rounds per second the headless autoplay runs.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "content/GameScene.h"
#include "content/Scenes.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "root/Rarevu.h"
#include "round/AutoPlayer.h"
#include "round/RoundIntroState.h"

namespace {

// CPU time of this thread: on a shared machine a frame's wall time mostly measures the others.
double ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct Session {
  explicit Session(int cards) {
    engine::Log::SetMinLevel(engine::LogLevel::Warning);
    engine::Random::InitState(5);
    script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    tb::content::RegisterScenes();
    tb::Rarevu::Instance().SetDataDirectory(std::filesystem::temp_directory_path().string());
    tb::RoundIntroState::CardCount = cards;
    tb::content::SetAutoPlay(script, [this](const tb::RoundSummary&) { ++rounds; });
    engine::SceneManager::LoadScene("Game");
  }
  ~Session() {
    tb::content::SetAutoPlay(nullptr, nullptr);
    engine::Log::SetMinLevel(engine::LogLevel::Info);
  }
  engine::Engine engine;
  std::shared_ptr<engine::ScriptedInput> script;
  int rounds = 0;
};

// Times every frame of one whole 10-card round (intro, play, round end), in CPU time.
void BM_FrameDuringTenCardRound(benchmark::State& state) {
  std::vector<double> frameUs;
  const bool spikes = std::getenv("TB_BENCH_SPIKES") != nullptr;
  for (auto _ : state) {
    Session s(10);
    // TB_BENCH_SPIKES: frames over 250 µs among the game's log lines, to see what they did.
    if (spikes) engine::Log::SetMinLevel(engine::LogLevel::Info);
    frameUs.clear();
    while (s.rounds == 0 && frameUs.size() < 60u * 60u * 10u) {
      const double t0 = ThreadCpuUs();
      s.engine.Step(1.0f / 60.0f);
      frameUs.push_back(ThreadCpuUs() - t0);
      if (spikes && frameUs.back() > 250) {
        std::fprintf(stderr, "spike frame %zu: %.0f us\n", frameUs.size(), frameUs.back());
      }
    }
  }
  // The first frame builds the scene (the loading step) and the last one, where the round is
  // reported, builds the next scene; play's frames are the rest.
  state.counters["load_frame_us"] = frameUs.empty() ? 0 : frameUs.front();
  if (!frameUs.empty()) frameUs.erase(frameUs.begin());
  state.counters["next_load_frame_us"] = frameUs.empty() ? 0 : frameUs.back();
  if (!frameUs.empty()) frameUs.pop_back();
  int over1ms = 0;
  for (double f : frameUs) over1ms += f > 1000.0 ? 1 : 0;
  state.counters["frames_over_1ms"] = over1ms;
  std::vector<double> sorted = frameUs;
  std::sort(sorted.begin(), sorted.end());
  state.counters["frames"] = static_cast<double>(sorted.size());
  state.counters["median_us"] = sorted[sorted.size() / 2];
  state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
  state.counters["max_us"] = sorted.back();
}
BENCHMARK(BM_FrameDuringTenCardRound)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HeadlessRoundsPerSecond(benchmark::State& state) {
  int total = 0;
  for (auto _ : state) {
    Session s(3);
    while (s.rounds < 5) s.engine.Step(1.0f / 60.0f);
    total += s.rounds;
  }
  state.counters["rounds_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessRoundsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten-card rounds through the whole road (table, settlement dialogs, menu), in one process
// without its start-up; the whole-process figure is the benchmark script's. Target: 100 a second.
void BM_TenCardRoundsPerSecond(benchmark::State& state) {
  int total = 0;
  for (auto _ : state) {
    Session s(10);
    while (s.rounds < 5) s.engine.Step(1.0f / 60.0f);
    total += s.rounds;
  }
  state.counters["rounds_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TenCardRoundsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

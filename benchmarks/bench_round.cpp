// The engine's frame cost during a headless 10-card round played by the bot, and how many whole
// rounds per second the headless autoplay runs.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <vector>

#include "catalogue/Enums.h"
#include "content/GameScene.h"
#include "content/PowerupSchedule.h"
#include "content/Scenes.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "root/Rarevu.h"
#include "round/AutoPlayer.h"
#include "round/RoundIntroState.h"

// Heap allocations made by the game thread while a frame is timed (the background save thread
// and the benchmark's own bookkeeping are not counted).
namespace {
thread_local bool tCountAllocs = false;
thread_local long tAllocs = 0;
}  // namespace

// The replacements below pair malloc with free; GCC sees only the operator names.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (tCountAllocs) ++tAllocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (tCountAllocs) ++tAllocs;
  const std::size_t align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// CPU time of this thread: on a shared machine a frame's wall time mostly measures the others.
double ThreadCpuUs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct Session {
  // `drawn` false runs as the headless game does: looks-only work is skipped and nobody watches
  // the saves.
  explicit Session(int cards, bool drawn = true) {
    engine::Log::SetMinLevel(engine::LogLevel::Warning);
    engine::Random::InitState(5);
    script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    engine.SetDrawing(drawn);
    tb::content::RegisterScenes();
    tb::Rarevu::Instance().SetDataDirectory(std::filesystem::temp_directory_path().string());
    tb::Rarevu::Instance().SetWatched(drawn);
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

// Times every frame of one whole 10-card round (intro, play, round end), in CPU time, and counts
// the heap allocations of each. With a powerup argument that powerup is used a few seconds into
// play (the bot also uses what the meter offers), so every effect's frames can be measured.
void BM_FrameDuringTenCardRound(benchmark::State& state) {
  std::vector<double> frameUs;
  std::vector<long> frameAllocs;
  frameUs.reserve(60u * 60u * 10u);
  frameAllocs.reserve(60u * 60u * 10u);
  const bool spikes = std::getenv("TB_BENCH_SPIKES") != nullptr;
  const auto powerup = static_cast<tb::ePowerup>(state.range(0));
  double worst = 0;
  long worstAllocs = 0, allocFrames = 0, allocs = 0;
  std::vector<double> played;
  for (auto _ : state) {
    tb::content::SetScheduledPowerup(powerup, 3.0f, true);
    Session s(10);
    // TB_BENCH_SPIKES: frames over 250 µs among the game's log lines, to see what they did.
    if (spikes) engine::Log::SetMinLevel(engine::LogLevel::Info);
    frameUs.clear();
    frameAllocs.clear();
    while (s.rounds == 0 && frameUs.size() < 60u * 60u * 10u) {
      tAllocs = 0;
      tCountAllocs = true;
      timespec m0{};
      if (spikes) clock_gettime(CLOCK_MONOTONIC, &m0);
      const double t0 = ThreadCpuUs();
      s.engine.Step(1.0f / 60.0f);
      const double us = ThreadCpuUs() - t0;
      tCountAllocs = false;
      frameUs.push_back(us);
      frameAllocs.push_back(tAllocs);
      if (spikes && (us > 250 || tAllocs > 0)) {
        // The monotonic start time lines the frame up with a profiler's samples.
        std::fprintf(stderr, "frame %zu: %.0f us, %ld allocations, from %ld.%09ld\n",
                     frameUs.size(), us, tAllocs, static_cast<long>(m0.tv_sec), m0.tv_nsec);
      }
    }
    tb::content::SetScheduledPowerup(tb::ePowerup::None, 0, false);
    // The first frame builds the scene (the loading step) and the last one, where the round is
    // reported, builds the next scene; play's frames are the rest.
    state.counters["load_frame_us"] = frameUs.empty() ? 0 : frameUs.front();
    state.counters["next_load_frame_us"] = frameUs.empty() ? 0 : frameUs.back();
    for (size_t i = 1; i + 1 < frameUs.size(); ++i) {
      played.push_back(frameUs[i]);
      worst = std::max(worst, frameUs[i]);
      worstAllocs = std::max(worstAllocs, frameAllocs[i]);
      allocFrames += frameAllocs[i] > 0 ? 1 : 0;
      allocs += frameAllocs[i];
    }
  }
  int over1ms = 0;
  for (double f : played) over1ms += f > 1000.0 ? 1 : 0;
  state.counters["frames_over_1ms"] = over1ms;
  std::sort(played.begin(), played.end());
  state.counters["frames"] = static_cast<double>(played.size());
  state.counters["median_us"] = played.empty() ? 0 : played[played.size() / 2];
  state.counters["p99_us"] = played.empty() ? 0 : played[played.size() * 99 / 100];
  state.counters["max_us"] = worst;
  state.counters["frames_allocating"] = static_cast<double>(allocFrames);
  state.counters["allocs"] = static_cast<double>(allocs);
  state.counters["max_frame_allocs"] = static_cast<double>(worstAllocs);
}
// Argument 0: the bot's own round; otherwise that powerup is used as well.
BENCHMARK(BM_FrameDuringTenCardRound)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->ArgName("powerup")
    ->DenseRange(0, static_cast<int>(tb::ePowerup::MaxPowerups) - 1);

void BM_HeadlessRoundsPerSecond(benchmark::State& state) {
  int total = 0;
  for (auto _ : state) {
    Session s(3, false);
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
    Session s(10, false);
    while (s.rounds < 5) s.engine.Step(1.0f / 60.0f);
    total += s.rounds;
  }
  state.counters["rounds_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TenCardRoundsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

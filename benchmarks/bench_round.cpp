// The engine's frame cost during a headless 10-card round played by the bot, and how many whole
// rounds per second the headless autoplay runs.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <string_view>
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
#include "round/GameController.h"
#include "round/RoundIntroState.h"

// Heap allocations made by the game thread while a frame is timed (the background save thread
// and the benchmark's own bookkeeping are not counted).
namespace {
thread_local bool tCountAllocs = false;
thread_local long tAllocs = 0;

// TB_BENCH_STACKS=N: the call stacks of every frame making N or more allocations, to find what
// built them. The stacks go in room made before the frame, so taking them allocates nothing.
constexpr int kStackDepth = 24;
struct AllocStack {
  void* pc[kStackDepth];
  int depth;
};
thread_local AllocStack* tStacks = nullptr;
thread_local long tStackRoom = 0;
thread_local bool tInBacktrace = false;

void NoteAllocation() {
  ++tAllocs;
  if (!tStacks || tInBacktrace || tAllocs > tStackRoom) return;
  tInBacktrace = true;
  AllocStack& s = tStacks[tAllocs - 1];
  s.depth = backtrace(s.pc, kStackDepth);
  tInBacktrace = false;
}
}  // namespace

// The replacements below pair malloc with free; GCC sees only the operator names.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (tCountAllocs) NoteAllocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (tCountAllocs) NoteAllocation();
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

// The allocations of one frame grouped by where the game asked for them: the first three frames
// outside the allocator, the standard library and the coroutine plumbing, most first.
void PrintAllocationStacks(long count) {
  Dl_info self{};
  dladdr(reinterpret_cast<void*>(&PrintAllocationStacks), &self);
  const auto base = reinterpret_cast<uintptr_t>(self.dli_fbase);
  const long n = std::min(count, tStackRoom);
  std::map<uintptr_t, std::string> names;
  for (long i = 0; i < n; ++i) {
    for (int d = 2; d < tStacks[i].depth; ++d)
      names[reinterpret_cast<uintptr_t>(tStacks[i].pc[d]) - base - 1];
  }
  // One addr2line for every address of the frame: a name line then a file:line line each.
  const std::string list = "/tmp/tb_bench_pcs." + std::to_string(getpid());
  if (FILE* f = std::fopen(list.c_str(), "w")) {
    for (const auto& [pc, name] : names) std::fprintf(f, "0x%lx\n", static_cast<unsigned long>(pc));
    std::fclose(f);
  }
  const std::string cmd =
      "addr2line -C -f -s -e /proc/" + std::to_string(getpid()) + "/exe < " + list;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    static char name[8192], where[8192];
    for (auto& [pc, text] : names) {
      if (!std::fgets(name, sizeof name, f) || !std::fgets(where, sizeof where, f)) break;
      name[std::strcspn(name, "(\n")] = 0;
      where[std::strcspn(where, " \n")] = 0;
      const std::string_view nm(name);
      const bool plumbing = nm.starts_with("std::") || nm.starts_with("void std::") ||
                            nm.starts_with("__") || nm.starts_with("operator new") ||
                            nm.starts_with("engine::Engine::") || nm.starts_with("??") ||
                            nm.find("::allocate") != std::string_view::npos;
      if (!plumbing) text = std::string(nm) + " " + where;
    }
    pclose(f);
  }
  std::remove(list.c_str());
  std::map<std::string, int> groups;
  for (long i = 0; i < n; ++i) {
    std::string key;
    int kept = 0;
    for (int d = 2; d < tStacks[i].depth && kept < 3; ++d) {
      const std::string& t = names[reinterpret_cast<uintptr_t>(tStacks[i].pc[d]) - base - 1];
      if (t.empty()) continue;
      key += (kept++ ? " < " : "") + t;
    }
    ++groups[key];
  }
  std::vector<std::pair<int, std::string>> order;
  for (auto& [k, c] : groups) order.emplace_back(c, k);
  std::sort(order.begin(), order.end(),
            [](const auto& x, const auto& y) { return x.first > y.first; });
  for (size_t g = 0; g < order.size() && g < 8; ++g)
    std::fprintf(stderr, "  %5d  %s\n", order[g].first, order[g].second.c_str());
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
  const char* stacksAt = std::getenv("TB_BENCH_STACKS");
  const long minStacked = stacksAt ? std::atol(stacksAt) : 0;
  std::vector<AllocStack> stackRoom(stacksAt ? 20000u : 0u);
  tStacks = stacksAt ? stackRoom.data() : nullptr;
  tStackRoom = static_cast<long>(stackRoom.size());
  if (stacksAt) {
    void* warm[2];
    backtrace(warm, 2);  // the first call loads the unwinder
  }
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
    // TB_BENCH_POOLS: how large each effect pool of the round grew, printed as the round ends.
    const bool pools = std::getenv("TB_BENCH_POOLS") != nullptr;
    std::map<std::string, size_t> poolMost;
    while (s.rounds == 0 && frameUs.size() < 60u * 60u * 10u) {
      if (pools) {
        if (auto* gc = engine::FindObjectOfType<tb::GameController>(true)) {
          const std::pair<const char*, const engine::ObjectPool*> all[] = {
              {"DaubAnims", &gc->DaubAnimsPool},
              {"CoinDaubAnims", &gc->CoinDaubAnimsPool},
              {"ChestDaubAnims", &gc->ChestDaubAnimsPool},
              {"StarDaubAnims", &gc->StarDaubAnimsPool},
              {"XPText", &gc->XPTextPool},
              {"CoinsText", &gc->CoinsTextPool},
              {"Shells", &gc->ShellsPool},
              {"CoinSpill", &gc->CoinSpillAnimsPool},
              {"ChestDrop", &gc->ChestDropAnimsPool},
              {"StarDrop", &gc->StarDropAnimsPool},
              {"IceCard", &gc->IceCardAnimsPool},
              {"Coinbow", &gc->CoinbowAnimsPool}};
          for (const auto& [name, pool] : all)
            poolMost[name] = std::max(poolMost[name], pool->GetObjects().size());
        }
      }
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
      if (stacksAt && tAllocs >= minStacked && frameUs.size() > 1) {
        std::fprintf(stderr, "frame %zu: %ld allocations\n", frameUs.size(), tAllocs);
        PrintAllocationStacks(tAllocs);
      }
    }
    tb::content::SetScheduledPowerup(tb::ePowerup::None, 0, false);
    if (pools) {
      std::fprintf(stderr, "pools, powerup %d:", static_cast<int>(powerup));
      for (const auto& [name, most] : poolMost) std::fprintf(stderr, " %s %zu", name.c_str(), most);
      std::fprintf(stderr, "\n");
    }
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
  tStacks = nullptr;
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

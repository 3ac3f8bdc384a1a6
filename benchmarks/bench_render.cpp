// Cost of one rendered frame of the "Showcase" scene at 1280 x 720 and of a 10-card round at
// 1920 x 1080 on the software renderer (SDL's offscreen driver with Mesa's llvmpipe), so it runs
// the same with or without a display.
//
// BM_RoundFrameRender draws a 10-card round in play (decals dealt, a ball called).
// BM_RoundIntroFrames steps a fresh round through its ready and go messages, frame by frame as
// the game loop runs them, and reports the worst and the mean frame of that stretch ("worstMs",
// "meanMs") next to the mean of the play frames after it ("playMs").
//
// BM_ShowcaseFrame is a whole frame as the game loop runs it (update, draw, present).
// BM_ShowcaseRender is the renderer's part alone (draw and present, no update).
// BM_ShowcaseRenderReadBack draws and reads the picture back, which waits until the rasteriser
// has finished the frame: the upper bound, including a 3.5 MB read-back.
// All use wall time (llvmpipe rasterises on its own threads) and count the heap allocations
// made on the way ("allocs" per frame), which a steady frame should not need.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "content/Scenes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"
#include "round/RoundIntroState.h"

// Every allocation of the process goes through here so a frame's can be counted. (Out of line,
// so the compiler does not pair an inlined malloc with a free it cannot see.)
namespace {
std::atomic<int64_t> g_allocations{0};

[[gnu::noinline]] void* CountedAlloc(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void CountedFree(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct ShowcaseWindow {
  engine::Engine engine;
  engine::SdlPlatform* window = nullptr;
  std::string error;

  explicit ShowcaseWindow(const char* scene = "Showcase", int width = kWidth, int height = kHeight,
                          double warmSeconds = 0, bool backgroundTextBakes = false) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::SdlPlatform::Options options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    options.backgroundTextBakes = backgroundTextBakes;  // as the game's window draws
    auto platform = engine::SdlPlatform::Create(options, &error);
    if (!platform) return;
    window = platform.get();
    engine.SetPlatform(std::move(platform));
    tb::content::RegisterScenes();
    tb::RoundIntroState::CardCount = 10;
    engine::SceneManager::LoadScene(scene);
    engine.Step(0);
    // Past the first frames, which upload the sheets, meshes and glyph atlases.
    engine.RunFrames(10);
    while (engine.time() < warmSeconds) engine.Step(engine.headlessFrameTime());
  }
};

// Heap allocations per iteration since `start`.
void ReportFrame(benchmark::State& state, const ShowcaseWindow& s, int64_t start) {
  const int64_t allocations = g_allocations.load() - start;
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  const auto& stats = s.window->renderer().stats();
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["graphics"] = stats.graphics;
  state.counters["meshes"] = stats.meshes;
}

void BM_ShowcaseFrame(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  ShowcaseWindow s;
  if (!s.window) {
    state.SkipWithError(("no offscreen OpenGL window: " + s.error).c_str());
    return;
  }
  const float dt = s.engine.headlessFrameTime();
  const int64_t start = g_allocations.load();
  for (auto _ : state) s.engine.Step(dt);
  ReportFrame(state, s, start);
}
BENCHMARK(BM_ShowcaseFrame)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_ShowcaseRender(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  ShowcaseWindow s;
  if (!s.window) {
    state.SkipWithError(("no offscreen OpenGL window: " + s.error).c_str());
    return;
  }
  const int64_t start = g_allocations.load();
  for (auto _ : state) s.window->Render(s.engine);
  ReportFrame(state, s, start);
}
BENCHMARK(BM_ShowcaseRender)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_ShowcaseRenderReadBack(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  ShowcaseWindow s;
  if (!s.window) {
    state.SkipWithError(("no offscreen OpenGL window: " + s.error).c_str());
    return;
  }
  engine::gl::Picture picture;
  s.window->CaptureFrame(s.engine, picture);  // sizes the picture once
  const int64_t start = g_allocations.load();
  for (auto _ : state) {
    if (!s.window->CaptureFrame(s.engine, picture)) {
      state.SkipWithError("the frame cannot be read back");
      break;
    }
    benchmark::DoNotOptimize(picture.rgba.data());
  }
  ReportFrame(state, s, start);
}
BENCHMARK(BM_ShowcaseRenderReadBack)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_RoundFrameRender(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  ShowcaseWindow s("Game", 1920, 1080, 20.0);
  if (!s.window) {
    state.SkipWithError(("no offscreen OpenGL window: " + s.error).c_str());
    return;
  }
  const int64_t start = g_allocations.load();
  for (auto _ : state) s.window->Render(s.engine);
  ReportFrame(state, s, start);
}
BENCHMARK(BM_RoundFrameRender)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RoundIntroFrames(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  double worst = 0, sum = 0, playSum = 0;
  int count = 0, playCount = 0;
  for (auto _ : state) {
    // A fresh window each time: its font atlases start empty, as in a new run.
    ShowcaseWindow s("Game", 1920, 1080, 11.5, true);
    if (!s.window) {
      state.SkipWithError(("no offscreen OpenGL window: " + s.error).c_str());
      return;
    }
    const float dt = s.engine.headlessFrameTime();
    while (s.engine.time() < 19.0) {
      const auto t0 = std::chrono::steady_clock::now();
      s.engine.Step(dt);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (s.engine.time() < 16.5) {
        worst = std::max(worst, ms);
        sum += ms;
        ++count;
      } else {
        playSum += ms;
        ++playCount;
      }
    }
  }
  state.counters["worstMs"] = worst;
  state.counters["meanMs"] = count ? sum / count : 0;
  state.counters["playMs"] = playCount ? playSum / playCount : 0;
}
BENCHMARK(BM_RoundIntroFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

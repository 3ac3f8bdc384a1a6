// Cost of one rendered frame of the "Showcase" scene at 1280 x 720 and of a 10-card round at
// 1920 x 1080 on the software renderer (SDL's offscreen driver with Mesa's llvmpipe), so it runs
// the same with or without a display.
//
// BM_RoundFrameRender draws a 10-card round in play (decals dealt, a ball called).
// BM_RoundIntroFrames steps a fresh round through its ready and go messages, frame by frame as
// the game loop runs them, and sets the median, the 90th percentile and the worst frame of those
// pops ("medianMs", "p90Ms", "worstMs") beside the same statistics of as many play frames after
// them ("playMedianMs", ...), in wall time and in the process's CPU time ("...CpuMs"). Each pair
// compares like with like: "medianRatio", "p90Ratio" and "worstRatio" are pop over play (CPU
// time); at most 1 means the pops are no slower on that statistic. The worst of a few dozen
// frames on a shared machine is mostly the machine, hence the same count on both sides.
//
// BM_ShowcaseFrame is a whole frame as the game loop runs it (update, draw, present).
// BM_ShowcaseRender is the renderer's part alone (draw and present, no update).
// BM_ShowcaseRenderReadBack draws and reads the picture back, which waits until the rasteriser
// has finished the frame: the upper bound, including a 3.5 MB read-back.
// BM_BigMessageCost is what a fully popped "READY" adds to such a frame (pairs of frames with
// and without it, read back).
// BM_GlyphRimsFirstUse makes the outline images of "READY" from a 256 px bold atlas at the rim
// the big messages use there (10 px), as the first frame that draws that text does.
// BM_MipChainOfASheet makes the mipmap levels of a square RGBA picture (the side is the
// argument), as the first upload of a number sheet or card picture does.
// All use wall time (llvmpipe rasterises on its own threads) and count the heap allocations
// made on the way ("allocs" per frame), which a steady frame should not need.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>

#include "content/Scenes.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/gl/FontAtlas.h"
#include "platform/gl/FontLibrary.h"
#include "platform/gl/GlRenderer.h"
#include "platform/gl/MipChain.h"
#include "platform/gl/Screenshot.h"
#include "platform/sdl/SdlPlatform.h"
#include "round/GameController.h"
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

// The window with a switch to step the game without drawing, to get through the stretches not
// measured quickly.
class SwitchedWindow final : public engine::Platform {
 public:
  explicit SwitchedWindow(std::unique_ptr<engine::SdlPlatform> window)
      : window_(std::move(window)) {}
  void PollEvents(engine::InputState& input) override { window_->PollEvents(input); }
  bool QuitRequested() const override { return window_->QuitRequested(); }
  void Render(engine::Engine& engine) override {
    if (draw) window_->Render(engine);
  }
  engine::Vec2 ScreenSize() const override { return window_->ScreenSize(); }
  bool draw = true;

 private:
  std::unique_ptr<engine::SdlPlatform> window_;
};

struct ShowcaseWindow {
  engine::Engine engine;
  engine::SdlPlatform* window = nullptr;
  SwitchedWindow* switched = nullptr;
  std::string error;

  // Steps the game on to `until` (seconds) in coarse, undrawn steps.
  void SkipAhead(double until) {
    switched->draw = false;
    while (engine.time() < until) {
      engine.Step(static_cast<float>(
          std::min<double>(engine::Time::kMaxDeltaTime, until - engine.time() + 1e-4)));
    }
    switched->draw = true;
  }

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
    auto gate = std::make_unique<SwitchedWindow>(std::move(platform));
    switched = gate.get();
    engine.SetPlatform(std::move(gate));
    tb::content::RegisterScenes();
    tb::RoundIntroState::CardCount = 10;
    engine::SceneManager::LoadScene(scene);
    engine.Step(0);
    // Past the first frames, which upload the sheets, meshes and glyph atlases.
    engine.RunFrames(10);
    if (warmSeconds > 0) {
      SkipAhead(warmSeconds);
      engine.RunFrames(10);
    }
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

// Wall and CPU milliseconds of one engine step (CPU: the whole process, so llvmpipe's own
// threads count).
struct FrameCost {
  double wallMs = 0, cpuMs = 0;
};

double ProcessCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

FrameCost TimedStep(engine::Engine& engine, float dt) {
  const double cpu0 = ProcessCpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  engine.Step(dt);
  const auto t1 = std::chrono::steady_clock::now();
  FrameCost c{std::chrono::duration<double, std::milli>(t1 - t0).count(), ProcessCpuMs() - cpu0};
  return c;
}

struct FrameStats {
  std::vector<double> wall, cpu;
  void Add(FrameCost c) {
    wall.push_back(c.wallMs);
    cpu.push_back(c.cpuMs);
  }
  static double Worst(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
  }
  // The value `q` (0..1) of the way up the sorted frames.
  static double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    const auto at = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
  }
  static double Median(std::vector<double> v) { return Quantile(std::move(v), 0.5); }
};

bool AnyActive(const tb::GameController& gc) {
  for (const auto& m : gc.RoundIntroMessages) {
    if (const engine::GameObject* o = m.Get(); o && o->activeSelf()) return true;
  }
  return false;
}

// The frames of a fresh 10-card round while "READY" and "GO!" pop (and a few either side of each)
// against as many play frames after them. The stretches between are stepped coarsely and not
// counted, so one run takes a minute, not several.
void BM_RoundIntroFrames(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  constexpr int kMargin = 3;  // frames counted before and after each pop
  FrameStats intro, play;
  for (auto _ : state) {
    // A fresh window each time: its font atlases start empty, as in a new run.
    ShowcaseWindow s("Game", 1920, 1080, 0.0, true);
    if (!s.window) {
      state.SkipWithError(("no offscreen OpenGL window: " + s.error).c_str());
      return;
    }
    engine::Camera* cam = engine::Camera::Main();
    auto* gc = cam ? cam->gameObject().GetComponent<tb::GameController>() : nullptr;
    if (!gc || gc->RoundIntroMessages.size() < 2) {
      state.SkipWithError("the round has no intro messages");
      return;
    }
    // Every other frame of the pops: what a frame costs depends on how big the message is
    // drawn, not on the step, and half the frames still see every size it passes.
    const float dt = 2 * s.engine.headlessFrameTime();
    // READY pops at six beats; stop short of it by the margin.
    const double readyAt = 6 * tb::RoundIntroState::kBeat;
    s.SkipAhead(readyAt - kMargin * dt);
    for (int pop = 0; pop < 2; ++pop) {
      int guard = 0;
      while (!AnyActive(*gc) && guard++ < 120) intro.Add(TimedStep(s.engine, dt));
      while (AnyActive(*gc)) intro.Add(TimedStep(s.engine, dt));
      for (int i = 0; i < kMargin; ++i) intro.Add(TimedStep(s.engine, dt));
      if (pop == 0) {
        // Up to a margin before GO, which follows a second after READY hides.
        const double goAt = s.engine.time() - kMargin * dt + 1.0;
        s.SkipAhead(goAt - kMargin * dt);
      }
    }
    // Past the second's wait into play, then count a second of its frames.
    s.SkipAhead(s.engine.time() + 1.5);
    s.engine.RunFrames(2);  // whatever play shows first is drawn and uploaded
    while (play.wall.size() < intro.wall.size()) play.Add(TimedStep(s.engine, dt / 2));
  }
  const struct {
    const char* name;
    double q;
  } stats[] = {{"median", 0.5}, {"p90", 0.9}, {"worst", 1.0}};
  state.counters["introFrames"] = static_cast<double>(intro.wall.size());
  state.counters["playFrames"] = static_cast<double>(play.wall.size());
  for (const auto& st : stats) {
    const std::string name(st.name);
    std::string cap = name;
    cap[0] = static_cast<char>(cap[0] - 'a' + 'A');
    const double popCpu = FrameStats::Quantile(intro.cpu, st.q);
    const double playCpu = FrameStats::Quantile(play.cpu, st.q);
    state.counters[name + "Ms"] = FrameStats::Quantile(intro.wall, st.q);
    state.counters["play" + cap + "Ms"] = FrameStats::Quantile(play.wall, st.q);
    state.counters[name + "CpuMs"] = popCpu;
    state.counters["play" + cap + "CpuMs"] = playCpu;
    state.counters[name + "Ratio"] = playCpu > 0 ? popCpu / playCpu : 0;
  }
}
BENCHMARK(BM_RoundIntroFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// What a fully popped "READY" adds to a 10-card play frame: frames drawn with it and without it
// in turn, each read back so the rasteriser has finished it, and the median of the pairs'
// differences (process CPU time), which the machine's drift between runs does not move.
void BM_BigMessageCost(benchmark::State& state) {
  engine::ScopedLogCapture quiet;
  ShowcaseWindow s("Game", 1920, 1080, 20.0);
  if (!s.window) {
    state.SkipWithError(("no offscreen OpenGL window: " + s.error).c_str());
    return;
  }
  engine::Camera* cam = engine::Camera::Main();
  auto* gc = cam ? cam->gameObject().GetComponent<tb::GameController>() : nullptr;
  engine::GameObject* ready =
      gc && !gc->RoundIntroMessages.empty() ? gc->RoundIntroMessages[0].Get() : nullptr;
  if (!ready) {
    state.SkipWithError("the round has no intro messages");
    return;
  }
  ready->transform().SetLocalScale(engine::Vec3(2.0f));
  engine::gl::Picture picture;
  auto frameCpu = [&](bool shown) {
    ready->SetActive(shown);
    const double cpu0 = ProcessCpuMs();
    s.window->CaptureFrame(s.engine, picture);
    return ProcessCpuMs() - cpu0;
  };
  frameCpu(true);  // its atlas and rims made and uploaded
  frameCpu(false);
  std::vector<double> with, without, added;
  for (auto _ : state) {
    const double a = frameCpu(true), b = frameCpu(false);
    with.push_back(a);
    without.push_back(b);
    added.push_back(a - b);
  }
  state.counters["withCpuMs"] = FrameStats::Median(with);
  state.counters["withoutCpuMs"] = FrameStats::Median(without);
  state.counters["addedCpuMs"] = FrameStats::Median(added);
}
BENCHMARK(BM_BigMessageCost)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

void BM_GlyphRimsFirstUse(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    engine::gl::FontLibrary fonts;
    const engine::gl::FontAtlas* atlas = fonts.Get(true, 256);
    if (!atlas) {
      state.SkipWithError("no font");
      return;
    }
    state.ResumeTiming();
    engine::gl::GlyphRims& rims = atlas->Rims(10);
    for (const char32_t c : std::u32string_view(U"READY")) {
      benchmark::DoNotOptimize(rims.Glyph(atlas->Glyph(c)).u0);
    }
    state.counters["rimsWidth"] = rims.width();
    state.counters["rimsHeight"] = rims.height();
  }
}
BENCHMARK(BM_GlyphRimsFirstUse)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MipChainOfASheet(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::vector<uint8_t> px(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  engine::gl::MipChain chain;
  for (auto _ : state) {
    engine::gl::BuildMipChain(px.data(), side, side, chain);
    benchmark::DoNotOptimize(chain.pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(px.size()));
}
BENCHMARK(BM_MipChainOfASheet)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

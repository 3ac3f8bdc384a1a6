// Write and read of a rich player record in its two stored forms: the MS-NRBF save file and
// the server's JSON form. Target: each MS-NRBF read or write well under 20 µs, and our read at
// least 100 times as fast as .NET's BinaryFormatter (mono) reading the same file in the same run.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "catalogue/GameDataJson.h"
#include "catalogue/NrbfGameData.h"
#include "catalogue/NrbfReader.h"
#include "engine/Log.h"

// Allocations, counted for the reads' figure. (Out of line: inlined, the compiler takes the
// malloc and free inside for a mismatched pair.)
namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// Every powerup, 100 item entries, all 50 achievements, a few options.
tb::GameData RichRecord() {
  engine::Log::SetMinLevel(engine::LogLevel::Error);
  tb::GameData g;
  g.LastFreeCreditsTime = tb::DateTime::Now();
  g.PlayTime = 86400.5f;
  g.Stats.Level = 25;
  g.Stats.Coins = 123456;
  for (int p = 1; p < tb::ToInt(tb::ePowerup::MaxPowerups); ++p) {
    g.Stats.IncreaseOwnedPowerup(static_cast<tb::ePowerup>(p), p);
  }
  for (int i = 0; i < 100; ++i) {
    g.Stats.IncreaseOwnedCollectionItem(static_cast<tb::eCollectionItem>(i), 1 + i % 3);
  }
  for (int a = 0; a < tb::ToInt(tb::eAchievement::MaxAchievements); ++a) {
    g.Stats.AwardAchievement(static_cast<tb::eAchievement>(a));
  }
  g.SetOption("tutorial", 1);
  g.SetOption("usedpowerups", 0x7FFF);
  g.SetOption("intro", 3);
  return g;
}

void BM_NrbfWrite(benchmark::State& state) {
  const tb::GameData g = RichRecord();
  size_t bytes = 0;
  for (auto _ : state) {
    auto out = tb::NrbfGameData::Write(g);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_NrbfWrite);

// What handing the record to another thread costs instead of encoding it where it is saved.
void BM_RecordCopy(benchmark::State& state) {
  const tb::GameData g = RichRecord();
  for (auto _ : state) {
    tb::GameData copy = g;
    benchmark::DoNotOptimize(&copy);
  }
}
BENCHMARK(BM_RecordCopy);

void BM_NrbfRead(benchmark::State& state) {
  const auto bytes = tb::NrbfGameData::Write(RichRecord());
  const uint64_t allocations = g_allocations.load();
  for (auto _ : state) {
    auto r = tb::NrbfGameData::ReadGameData(bytes);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations - allocations),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NrbfRead);

// The general read, through the object graph: what a file of another layout costs.
void BM_NrbfReadThroughGraph(benchmark::State& state) {
  const auto bytes = tb::NrbfGameData::Write(RichRecord());
  const uint64_t allocations = g_allocations.load();
  for (auto _ : state) {
    auto r = tb::NrbfGameData::ReadGameDataThroughGraph(bytes);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocations - allocations),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NrbfReadThroughGraph);

// A damaged or made-up save file can hold a great many options: each is read (and checked
// against the keys before it) once, so the read grows with the count, not its square.
void BM_NrbfReadManyOptions(benchmark::State& state) {
  tb::GameData g = RichRecord();
  for (int64_t i = 0; i < state.range(0); ++i) g.Options->emplace_back("o" + std::to_string(i), 1);
  const auto bytes = tb::NrbfGameData::Write(g);
  for (auto _ : state) {
    auto r = tb::NrbfGameData::ReadGameData(bytes);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NrbfReadManyOptions)->Arg(5000)->Arg(20000)->Arg(80000)->Complexity();

// The graph walk alone, without mapping the graph onto the record.
void BM_NrbfParse(benchmark::State& state) {
  const auto bytes = tb::NrbfGameData::Write(RichRecord());
  for (auto _ : state) {
    auto g = tb::NrbfReader::Parse(bytes);
    if (!g) state.SkipWithError(g.error().c_str());
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_NrbfParse);

// Our read against mono's of the same file: the peer (tests/peer) times its own reads after a
// warm-up, so process start and JIT are not counted against it.
void BM_NrbfReadAgainstMono(benchmark::State& state) {
  const auto bytes = tb::NrbfGameData::Write(RichRecord());
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tb-bench-rich-" + std::to_string(::getpid()) + ".bin");
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  for (auto _ : state) {
    auto r = tb::NrbfGameData::ReadGameData(bytes);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  const char* peerEnv = std::getenv("TB_PEER");
  const std::string peer = peerEnv && *peerEnv ? peerEnv : TB_PEER;
  const std::string command = "'" + peer + "' time '" + file.string() + "' 3000 2>/dev/null";
  double monoUs = 0;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, p)) monoUs = std::strtod(line, nullptr);
    ::pclose(p);
  }
  std::filesystem::remove(file);
  if (monoUs <= 0) {
    state.SkipWithError("the mono peer did not run (needs mono-mcs and mono-runtime)");
    return;
  }
  state.counters["mono_us"] = monoUs;
  // Mono's time per read over ours: a rate of iterations scaled by mono's time.
  state.counters["times_faster"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * monoUs * 1e-6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NrbfReadAgainstMono);

void BM_JsonWrite(benchmark::State& state) {
  const tb::GameData g = RichRecord();
  for (auto _ : state) {
    auto text = tb::GameDataJson::Write(g);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_JsonWrite);

void BM_JsonRead(benchmark::State& state) {
  const std::string text = tb::GameDataJson::Write(RichRecord());
  for (auto _ : state) {
    auto r = tb::GameDataJson::Read(text);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_JsonRead);

}  // namespace

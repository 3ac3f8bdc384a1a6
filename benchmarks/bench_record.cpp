// Write and read of a rich player record in its two stored forms: the MS-NRBF save file and
// the server's JSON form. Target: each MS-NRBF read or write well under 20 µs.

#include <benchmark/benchmark.h>

#include "catalogue/GameDataJson.h"
#include "catalogue/NrbfGameData.h"
#include "engine/Log.h"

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

void BM_NrbfRead(benchmark::State& state) {
  const auto bytes = tb::NrbfGameData::Write(RichRecord());
  for (auto _ : state) {
    auto r = tb::NrbfGameData::ReadGameData(bytes);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_NrbfRead);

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

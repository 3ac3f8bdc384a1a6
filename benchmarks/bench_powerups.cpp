// The worst frame (engine and game, no rendering) while each card-wide powerup effect runs on a
// 10-card table: free daubs, coin rainbow, stampede, tsunami, ice and fire.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "cards/GameCardsView.h"
#include "content/Scenes.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "root/Rarevu.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"

namespace {

// Builds a fresh 10-card round for each iteration, uses one powerup in it and times the frames
// that follow one by one. Table's constructor sets up the engine and steps the Game scene until
// play begins; WorstFrame then grants and uses the powerup and keeps the slowest step, the mean
// step and the slowest use. The counters hold these results, since the iteration time the library
// reports also covers building the Table.
struct Table {
  Table() {
    engine::Log::SetMinLevel(engine::LogLevel::Warning);
    // The same seed for each Table, so every iteration and every powerup starts from the same
    // random sequence.
    engine::Random::InitState(9);
    script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    tb::content::RegisterScenes();
    tb::Rarevu& root = tb::Rarevu::Instance();
    root.SetDataDirectory(std::filesystem::temp_directory_path().string());
    root.GameData().Stats.ResetPowerups();
    tb::RoundIntroState::CardCount = 10;
    engine::SceneManager::LoadScene("Game");
    // At most 1,800 steps, which is 30 simulated seconds; the loop ends once Play() is non-null,
    // and if it runs out the caller finds Play() null.
    for (int i = 0; i < 60 * 30 && !Play(); ++i) engine.Step(1.0f / 60.0f);
    engine.Step(1.0f / 60.0f);
  }
  ~Table() { engine::Log::SetMinLevel(engine::LogLevel::Info); }
  // Null while there is no main camera or it has no controller, so Play() can be polled from the
  // first step of loading.
  tb::GameController* Controller() const {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->gameObject().GetComponent<tb::GameController>() : nullptr;
  }
  tb::GamePlayState* Play() const {
    tb::GameController* gc = Controller();
    return gc ? gc->GetGamePlayState() : nullptr;
  }
  // Members are constructed before the constructor's body runs, so the engine already exists when
  // the body loads and steps the scene.
  engine::Engine engine;
  std::shared_ptr<engine::ScriptedInput> script;
};

// Uses the powerup and times every frame for `seconds` of its run; reports the worst one, and
// the use itself apart (it saves the player record, a file write).
void WorstFrame(benchmark::State& state, tb::ePowerup powerup, float seconds) {
  double worst = 0, total = 0, worstUse = 0;
  int frames = 0;
  for (auto _ : state) {
    Table t;
    tb::GamePlayState* play = t.Play();
    if (!play) {
      state.SkipWithError("play never began");
      return;
    }
    play->GameTimeLeft = 500.0f;  // the effect, not the clock, ends the measurement
    tb::Rarevu::Instance().GameData().Stats.IncreaseOwnedPowerup(powerup, 1);
    const auto u0 = std::chrono::steady_clock::now();
    play->UsePowerup(powerup);
    worstUse = std::max(
        worstUse,
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - u0).count());
    // Daub5's 1.5 s gives 90 timed steps, FireCards' 16 s gives 960.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      t.engine.Step(1.0f / 60.0f);
      const double us =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, us);
      total += us;
      ++frames;
    }
  }
  state.counters["worst_frame_us"] = worst;
  // Both sums run over all iterations, so this is the mean of every timed frame; 0 if none ran.
  state.counters["mean_frame_us"] = frames ? total / frames : 0;
  state.counters["use_us"] = worstUse;
}

void BM_Daub5(benchmark::State& s) { WorstFrame(s, tb::ePowerup::Daub5, 1.5f); }
void BM_Coinbow(benchmark::State& s) { WorstFrame(s, tb::ePowerup::Coinbow, 6.5f); }
void BM_Stampede(benchmark::State& s) { WorstFrame(s, tb::ePowerup::Stampede, 8.0f); }
void BM_Tsunami(benchmark::State& s) { WorstFrame(s, tb::ePowerup::Tsunami, 4.5f); }
void BM_IceCards(benchmark::State& s) { WorstFrame(s, tb::ePowerup::IceCards, 13.0f); }
void BM_FireCards(benchmark::State& s) { WorstFrame(s, tb::ePowerup::FireCards, 16.0f); }
BENCHMARK(BM_Daub5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Coinbow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Stampede)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Tsunami)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IceCards)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FireCards)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

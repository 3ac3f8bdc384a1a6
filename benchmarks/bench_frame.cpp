// Cost of one engine frame: 2,000 objects with a behaviour each and 500 running sequences.
#include <benchmark/benchmark.h>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace {

// Measures one Engine::Step of 1/60 s in a scene where 2,000 objects each carry a Spinner and the
// first 500 of them also run a Pulse sequence, which alternates between a next-frame wait and a
// 0.05 s wait.
class Spinner : public engine::Behaviour {
 protected:
  void Update() override { angle_ += 0.5f; }

 private:
  float angle_ = 0;
};

// The loop has no exit, so a started sequence is still running however many frames the benchmark
// steps.
engine::Coroutine Pulse(engine::GameObject* o) {
  for (;;) {
    o->transform().SetLocalScale(engine::Vec3(1.1f));
    co_await engine::NextFrame();
    o->transform().SetLocalScale(engine::Vec3(1.0f));
    co_await engine::WaitForSeconds(0.05f);
  }
}

void BM_Frame(benchmark::State& state) {
  engine::Engine engine;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < 2000; ++i) {
    auto* go = engine::GameObject::Create("obj");
    spinners.push_back(go->AddComponent<Spinner>());
  }
  for (int i = 0; i < 500; ++i)
    spinners[static_cast<size_t>(i)]->StartCoroutine(
        Pulse(&spinners[static_cast<size_t>(i)]->gameObject()));
  engine.RunFrames(2);  // Start
  for (auto _ : state) {
    engine.Step(1.0f / 60.0f);
  }
  state.counters["coroutines"] = engine.RunningCoroutineCount();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

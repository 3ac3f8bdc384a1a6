#pragma once
// Time: frame time of the running engine. deltaTime = real frame time x timeScale, with the real
// frame time capped at 1/3 s so a stall never makes a sequence jump. timeScale 0 stops deltaTime,
// fixed steps and every WaitForSeconds.

#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();          // scaled seconds since the engine started
  static double unscaledTime();  // real seconds since the engine started
  static float timeScale();
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();  // 0.02 s of scaled time
  static int64_t frameCount();
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  static constexpr float kMaxDeltaTime = 1.0f / 3.0f;
  static constexpr float kFixedDeltaTime = 0.02f;
};

}  // namespace engine

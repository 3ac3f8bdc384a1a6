/*
 * Forwards each clock and frame-rate call to the current engine, so no time state is kept here and
 * callers need no engine pointer.
 */
#include "engine/Time.h"

#include "engine/Engine.h"

namespace engine {

float Time::deltaTime() { return Engine::Current().deltaTime(); }
float Time::unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
double Time::time() { return Engine::Current().time(); }
double Time::unscaledTime() { return Engine::Current().unscaledTime(); }
float Time::timeScale() { return Engine::Current().timeScale(); }
void Time::SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
// A constant that does not consult the engine, so SetTimeScale leaves it at 0.02.
float Time::fixedDeltaTime() { return kFixedDeltaTime; }
int64_t Time::frameCount() { return Engine::Current().frameCount(); }
int Time::targetFrameRate() { return Engine::Current().targetFrameRate(); }
void Time::SetTargetFrameRate(int fps) { Engine::Current().SetTargetFrameRate(fps); }

}  // namespace engine

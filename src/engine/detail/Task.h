#pragma once
// The scheduler's record of one running sequence. Internal to the engine: only its own files
// include engine/detail/.

#include <functional>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Object.h"

namespace engine {
class Behaviour;
namespace detail {

struct Task {
  enum class Wait { None, NextFrame, Seconds, RealSeconds, Until, Coroutine };

  CoroutineId id = 0;
  const Behaviour* owner = nullptr;
  std::vector<Coroutine::Handle> stack;  // [0] the started sequence, back() the innermost
  Wait wait = Wait::None;
  int64_t waitFrame = 0;  // frame in which the wait began
  double waitStart = 0;   // time at which the wait began (scaled or real, by kind)
  double waitSeconds = 0;
  CoroutineId waitFor = 0;
  std::function<bool()> until;
  bool childPushed = false;  // a nested sequence was pushed and must run now
  bool running = false;      // being resumed right now
  bool finished = false;     // ended or stopped; removed by the scheduler
};

}  // namespace detail
}  // namespace engine

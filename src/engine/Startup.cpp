#include "engine/Startup.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "engine/Log.h"

namespace engine::startup {
namespace {
using Clock = std::chrono::steady_clock;
struct Marks {
  std::optional<Clock::time_point> begin;
  Clock::time_point last;
  double lastCpu = 0;  // ms of CPU at the last logged mark
};
Marks& State() {
  static Marks marks;
  return marks;
}
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

void Begin() {
  Marks& m = State();
  if (m.begin) return;
  m.begin = Clock::now();
  m.last = *m.begin;
}

double Milliseconds() {
  const Marks& m = State();
  return m.begin ? Ms(Clock::now() - *m.begin) : 0.0;
}

void Mark(std::string_view phase) {
  Marks& m = State();
  const auto now = Clock::now();
  if (!m.begin) {
    m.begin = now;
    m.last = now;
  }
  if (Log::Enabled(LogLevel::Debug)) {
    // The process's CPU time beside the clock's: on a busy machine the two differ most.
    const double cpu = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    char times[96];
    std::snprintf(times, sizeof times, " at %.1f ms (+%.1f ms, CPU %.1f ms +%.1f)",
                  Ms(now - *m.begin), Ms(now - m.last), cpu, cpu - m.lastCpu);
    m.lastCpu = cpu;
    Log::Debug("Start-up: " + std::string(phase) + times);
  }
  m.last = now;
}

}  // namespace engine::startup

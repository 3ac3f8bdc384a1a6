#pragma once
// Start-up phases: debug lines with the time since the game began and since the previous phase,
// so a slow start shows where it went.

#include <string_view>

namespace engine::startup {

// Starts the clock (the first thing the game does); later calls are ignored.
void Begin();
// Logs "Start-up: PHASE at T ms (+D ms, CPU C ms +E)" at debug level: the clock since Begin and
// since the last mark, then the process's CPU time (all threads) and its growth since the last
// logged mark.
void Mark(std::string_view phase);
// Milliseconds since Begin (0 before it).
double Milliseconds();

}  // namespace engine::startup

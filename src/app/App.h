#pragma once
// The command line, the choice of backends and the main loop.

namespace tb::app {

// Runs the game; returns the process exit code (2 for a bad command line).
int Run(int argc, char** argv);

}  // namespace tb::app

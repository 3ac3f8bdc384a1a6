#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test; then the unit tests
# again under AddressSanitizer + UndefinedBehaviorSanitizer, and the save-file fuzzer briefly.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(nproc)

# Each phase reports its wall time and the CPU time of everything it ran.
TIMEFORMAT='   (%R s wall, %U s user + %S s sys)'

echo "== deps"
time bash scripts/deps.sh

# Offscreen rendering in tests: SDL's offscreen driver on Mesa's software OpenGL.
export SDL_VIDEODRIVER=offscreen
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa's software rasteriser draws in the test's own thread: its threads (one per core) cost a
# third more CPU time than they save in wall time, and ctest keeps every core busy anyway.
export LP_NUM_THREADS=0
export SDL_AUDIODRIVER=dummy
# OpenAL Soft's null output lets the sound backend's tests run without a device.
export ALSOFT_DRIVERS=null
# deps.sh installs mono: here the .NET peer round trips must run, never skip.
export TB_REQUIRE_PEER=1
# The tests' scratch files (gtest's TempDir) go to a folder of this run's own: two runs on one
# machine must not meet in a fixed /tmp name.
TEST_TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/tb-tests.XXXXXX")
export TEST_TMPDIR
trap 'rm -rf "$TEST_TMPDIR"' EXIT

echo "== default build"
time {
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$jobs"
}
echo "== default tests"
time ctest --preset default -j "$jobs" --timeout 600

echo "== asan build (unit tests)"
time {
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
}
echo "== asan tests (unit)"
time ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset asan -j "$jobs" -L unit --timeout 900

if [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "== fuzz (short run)"
  time {
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs" --target fuzz_nrbf
    bash tests/fuzz/run.sh build/fuzz 60
  }
fi
echo "== all tests passed"

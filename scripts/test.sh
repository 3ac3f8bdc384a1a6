#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test; then the unit tests
# again under AddressSanitizer + UndefinedBehaviorSanitizer, and the save-file fuzzer briefly.
#
# The phases overlap where one does not need another: the fuzzer (its build and its run) beside
# everything else, and the default build's tests beside the asan build and its tests. A phase
# that runs beside others writes to its own log, printed whole when it ends.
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
# machine must not meet in a fixed /tmp name. Each ctest run below has a folder of its own in it,
# as the default and the asan tests run at the same time.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/tb-tests.XXXXXX")
logs=$run_tmp/logs
mkdir -p "$logs"

# Debug information (TB_DEBUG_INFO, cmake/BuildSpeed.cmake): CI (.ci/run) keeps line tables where
# a report shows them (the sanitizers', the fuzzer's) and none in the default build; a run here
# builds as the presets say.
if [ -n "${TB_CI_LEAN_DEBUG_INFO:-}" ]; then
  default_debug=none
  sanitized_debug=lines
else
  default_debug=full
  sanitized_debug=full
fi

# Phases in the background: NAME -> pid. Stopped if the script ends before them.
declare -A phase_pid=()
stop_phases() {
  local pid
  for pid in "${phase_pid[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$run_tmp"
}
trap stop_phases EXIT

# start_phase NAME FUNCTION: runs FUNCTION in the background (its own process group, so that a
# failure elsewhere stops all of it), timed, into logs/NAME.log.
start_phase() {
  local name=$1 fn=$2
  set -m
  ( { time "$fn"; } >"$logs/$name.log" 2>&1 ) </dev/null &
  set +m
  phase_pid[$name]=$!
}
# finish_phase NAME: waits for it and prints its log; fails the run if it failed.
finish_phase() {
  local name=$1 rc=0
  wait "${phase_pid[$name]}" || rc=$?
  unset "phase_pid[$name]"
  echo "== $name"
  cat "$logs/$name.log"
  if [ "$rc" -ne 0 ]; then
    echo "== $name failed (exit $rc)"
    exit "$rc"
  fi
}

fuzz() {
  cmake --preset fuzz -DTB_DEBUG_INFO=$sanitized_debug >/dev/null
  cmake --build --preset fuzz -j "$jobs" --target fuzz_nrbf
  # A fixed number of inputs, what a minute gave on a core of its own: beside the other phases
  # a minute of its time would be less work. Ten minutes at most.
  bash tests/fuzz/run.sh build/fuzz 600 430000
}
default_tests() {
  export TEST_TMPDIR=$run_tmp/default
  mkdir -p "$TEST_TMPDIR"
  ctest --preset default -j "$jobs" --timeout 600
}
asan_build() {
  cmake --preset asan -DTB_DEBUG_INFO=$sanitized_debug >/dev/null
  cmake --build --preset asan -j "$jobs"
}
asan_tests() {
  export TEST_TMPDIR=$run_tmp/asan
  mkdir -p "$TEST_TMPDIR"
  # The intro at 1920x1080 and 2560x1080 is minutes of the software rasterizer, not of our code;
  # the default build runs those two cases, and the sanitizer sees the same code at the smaller
  # windows.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --preset asan -j "$jobs" -L unit --timeout 900 \
    -E 'RoundIntroAtSize\.ReadyAndGoBakeNothingFromTheirFirstFrame/(1920x1080|2560x1080)( |$)'
}
asan_build_and_tests() {
  echo "== asan build (unit tests)"
  time asan_build
  echo "== asan tests (unit)"
  time asan_tests
}

if [ -f tests/fuzz/CMakeLists.txt ]; then
  start_phase "fuzz (short run)" fuzz
fi

echo "== default build"
time {
  cmake --preset default -DTB_DEBUG_INFO=$default_debug >/dev/null
  cmake --build --preset default -j "$jobs"
}

# The asan build runs the default build's generators (TB_TOOLS_FROM), so it starts here.
start_phase "asan build and tests" asan_build_and_tests
echo "== default tests"
time default_tests

finish_phase "asan build and tests"
if [ -n "${phase_pid["fuzz (short run)"]+set}" ]; then
  finish_phase "fuzz (short run)"
fi
echo "== all tests passed"

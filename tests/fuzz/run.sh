#!/usr/bin/env bash
# Runs the save-file reader's fuzzer for a while; fails on a crash.
#   tests/fuzz/run.sh BUILD_DIR SECONDS [RUNS]
# With RUNS it stops after that many inputs (SECONDS is then only the longest it may take): the
# same work however busy the machine is. BUILD_DIR is a build configured with the fuzz preset
# (cmake --preset fuzz). The seed corpus
# is the fixture saves, copied into a temporary directory; crash inputs are kept in
# BUILD_DIR/fuzz-artifacts.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [RUNS]" >&2
  exit 2
fi
build=$1
seconds=$2
runs=()
if [ $# -eq 3 ]; then
  runs=(-runs="$3")
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

cmake --build "$build" --target fuzz_nrbf
fuzzer=$build/fuzz/fuzz_nrbf
corpus=$(mktemp -d "${TMPDIR:-/tmp}/fuzz_nrbf.XXXXXX")
trap 'rm -rf "$corpus"' EXIT
cp "$root"/tests/fixtures/nrbf/*.bin "$corpus"/
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

"$fuzzer" -max_total_time="$seconds" "${runs[@]}" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/nrbf.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"

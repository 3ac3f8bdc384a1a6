#!/usr/bin/env bash
# Builds the game (installing what is missing) and starts it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tollivar-bingo
exec build/default/bin/tollivar-bingo "$@"

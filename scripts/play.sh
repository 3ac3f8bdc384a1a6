#!/usr/bin/env bash
# Builds the game (installing what is missing) and starts it; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tollivar-bingo
# Until the front-end screens arrive, a plain start goes straight to a round in the first room
# with three cards.
if [ $# -eq 0 ]; then
  set -- --scene Game --room 0 --cards 3
fi
exec build/default/bin/tollivar-bingo "$@"

#!/usr/bin/env bash
# Builds the game (installing what is missing) and starts it; arguments go to the game.
# Until the front-end screens arrive the game starts straight in a round ("--scene Game"),
# with or without other arguments, unless they choose a start of their own (--scene, --autoplay,
# --headless, --help). The card count is the game's own default unless --cards says otherwise.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tollivar-bingo
own_start=0
for arg in "$@"; do
  case "$arg" in
    --scene | --scene=* | --autoplay | --headless | --help | -h) own_start=1 ;;
  esac
done
if [ "$own_start" -eq 0 ]; then
  set -- --scene Game "$@"
fi
exec build/default/bin/tollivar-bingo "$@"

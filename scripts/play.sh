#!/usr/bin/env bash
# Builds the game and its server (installing what is missing) and starts the game at its boot
# screen; extra arguments go to the game (--scene NAME starts elsewhere, --autoplay lets the bot
# play through the menus).
#
# The game's online features talk to tollivar-server. When none answers at the address of an
# earlier play.sh, one is started on a free loopback port for this run, with its SQLite data in
# the player's data directory, and stopped when the game exits. A player without a server (or
# who passes --offline or --config) just plays.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target tollivar-bingo tollivar-server

# A game without online settings has nothing to say to a server.
if ! build/default/bin/tollivar-bingo --help 2>/dev/null | grep -q -- '--config'; then
  exec build/default/bin/tollivar-bingo "$@"
fi
for a in "$@"; do
  case "$a" in
    --offline | --config | --config=*) exec build/default/bin/tollivar-bingo "$@" ;;
  esac
done

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
server_dir=$data_home/tollivar-server
mkdir -p "$server_dir"
url_file=$server_dir/play-server.url
config=$server_dir/play-config.json

answers() {
  # The store's product list needs no login and touches nothing.
  curl -fsS --max-time 2 -o /dev/null "$1/store/products" 2>/dev/null
}

server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    rm -f "$url_file"
  fi
}
trap stop_server EXIT

base=
if [ -f "$url_file" ] && answers "$(cat "$url_file")"; then
  base=$(cat "$url_file")
  echo "play: using the running server at $base"
else
  # The server prints its port as the first line; its log goes to a file beside its data.
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/tollivar-play.XXXXXX")
  mkfifo "$fifo"
  build/default/bin/tollivar-server --port 0 --host 127.0.0.1 --data-dir "$server_dir" \
    --bundles-dir "$PWD/build/default/bundles" >"$fifo" 2>>"$server_dir/server.log" &
  server_pid=$!
  port=
  read -r -t 10 port <"$fifo" || true
  rm -f "$fifo"
  if [ -n "$port" ] && answers "http://127.0.0.1:$port"; then
    base=http://127.0.0.1:$port
    echo "$base" >"$url_file"
    echo "play: server at $base (log: $server_dir/server.log); log in at $base/device"
  else
    echo "play: the server did not start (see $server_dir/server.log); playing offline" >&2
    stop_server
    server_pid=
    exec build/default/bin/tollivar-bingo --offline "$@"
  fi
fi

cat >"$config" <<EOF
{"saveGameUrl": "$base", "inviteUrl": "$base/", "graphUrl": "$base/graph",
 "storeUrl": "$base/store", "bundleUrl": "$base", "webUrl": "$base"}
EOF
# Not exec: the server is stopped when the game ends.
status=0
build/default/bin/tollivar-bingo --config "$config" "$@" || status=$?
exit "$status"

#!/usr/bin/env bash
# A device login approved in headless Chromium: the game's side asks for a code, a person types
# it and a name into the approval page and presses Approve, and the game's next poll gets the
# token. Usage: device_login_chromium.sh SERVER_BINARY
set -euo pipefail
server=${1:?server binary}
here=$(dirname "${BASH_SOURCE[0]}")
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "device_login_chromium: chromium is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/tollivar-device.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

coproc SERVER { exec "$server" --port 0 --data-dir "$work/data" --quiet 2>"$work/server.log"; }
pid=$SERVER_PID
read -r -t 10 port <&"${SERVER[0]}"
base="http://127.0.0.1:$port"

start=$(curl -fsS -X POST -d client_id=tollivar-bingo "$base/graph/oauth/device_authorization")
field() { printf '%s' "$start" | sed -n "s/.*\"$1\":\"\\([^\"]*\\)\".*/\\1/p"; }
user_code=$(field user_code)
device_code=$(field device_code)
page=$(field verification_uri)
[ -n "$user_code" ] && [ -n "$device_code" ] || { echo "no code: $start" >&2; exit 1; }

answer=$(timeout 90 python3 "$here/chromium_form.py" "$browser" "$work/profile" "$page" \
  'button[value=approve]' "user_code=$user_code" "name=Chromium Player")
case "$answer" in
  *"Login approved"*"Chromium Player"*) ;;
  *) echo "device_login_chromium: the page answered: $answer" >&2; exit 1 ;;
esac
token=$(curl -fsS -X POST "$base/graph/oauth/token" \
  -d "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code&client_id=tollivar-bingo&device_code=$device_code")
case "$token" in
  *'"access_token":"'*'"name":"Chromium Player"'*) ;;
  *) echo "device_login_chromium: the poll after approval answered: $token" >&2; exit 1 ;;
esac
echo "device login: approved in Chromium, the token reached the game's poll"

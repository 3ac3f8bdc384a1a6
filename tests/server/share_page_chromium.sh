#!/usr/bin/env bash
# Opens the share page in headless Chromium and reads its Open Graph tags from the rendered DOM.
# Usage: share_page_chromium.sh SERVER_BINARY
set -euo pipefail
server=${1:?server binary}
browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "share_page_chromium: chromium is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/tollivar-share.XXXXXX)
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

# A title, description and image as the game's share posts carry them, with characters that
# would break out of an attribute or the page if they were not escaped.
title='Ann <b>"&"</b> just found the Pail collection item from the SunnyDay level in Tollivar Bingo!'
description="Tollivar Bingo's <script>document.title='owned'</script> & more"
image="$base/BingoServer/05 Collection Items/01_SunnyDay_Pail.png"
# Every byte percent-encoded.
enc() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n' | sed 's/../%&/g'; }
url="$base/BingoServer/index.php?t=$(enc "$title")&d=$(enc "$description")&i=$(enc "$image")"

flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$work/profile")
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
timeout 60 "$browser" "${flags[@]}" --dump-dom "$url" >"$work/dom.html" 2>"$work/chromium.log" || {
  echo "share_page_chromium: chromium failed" >&2
  tail -20 "$work/chromium.log" >&2
  exit 1
}

# The attribute's value as the DOM holds it (the serialiser escapes & and " and maybe < >).
meta() {
  grep -o "<meta property=\"$1\" content=\"[^\"]*\"" "$work/dom.html" | head -1 |
    sed -e "s/^<meta property=\"$1\" content=\"//" -e 's/"$//' \
        -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&#39;/'/g" -e 's/&amp;/\&/g'
}
fail=0
check() {
  if [ "$2" != "$3" ]; then
    echo "share_page_chromium: $1 is [$2], expected [$3]" >&2
    fail=1
  fi
}
check og:title "$(meta og:title)" "$title"
check og:description "$(meta og:description)" "$description"
check og:image "$(meta og:image)" "$base/BingoServer/05%20Collection%20Items/01_SunnyDay_Pail.png"
check "<title>" "$(grep -o '<title>[^<]*</title>' "$work/dom.html" | sed -e 's/<[^>]*>//g' \
  -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e 's/&amp;/\&/g')" "$title"
# The description's script must not have run or become an element.
if grep -q "<script" "$work/dom.html"; then
  echo "share_page_chromium: a script element reached the DOM" >&2
  fail=1
fi
[ "$fail" -eq 0 ] && echo "share page: og:title, og:description, og:image read back from the DOM"
exit "$fail"

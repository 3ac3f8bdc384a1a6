#!/usr/bin/env bash
# A throwaway PostgreSQL cluster on a Unix socket in a temporary directory, for the server's
# tests and the load tool.
#   pg.sh start STATE_FILE   starts one and writes its libpq URL to STATE_FILE (and its
#                            directory to STATE_FILE.dir)
#   pg.sh stop STATE_FILE    stops it and removes the directory
# PostgreSQL refuses to run as root; as root the cluster runs as the user nobody.
set -euo pipefail
cmd=${1:?start or stop}
state=$(realpath -m "${2:?state file}")

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "pg.sh: initdb not found under /usr/lib/postgresql/*/bin (install postgresql)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
  start)
    mkdir -p "$(dirname "$state")"
    dir=$(mktemp -d /tmp/tollivar-pg.XXXXXX)
    # Written first, so that a stop cleans up after a failed start too.
    echo "$dir" >"$state.dir"
    chmod 700 "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir"
    cd "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U tollivar --auth=trust --no-instructions \
      --encoding=UTF8 --locale=C >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-k $dir -c listen_addresses= -c max_connections=300 -c shared_buffers=64MB" start \
      >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    # Let every local user reach the socket (the tests may run as another user than nobody).
    chmod 755 "$dir"
    as_owner "$bindir/createdb" -h "$dir" -U tollivar tollivar_test
    echo "postgresql://tollivar@/tollivar_test?host=$dir" >"$state"
    ;;
  stop)
    [ -f "$state.dir" ] || exit 0
    dir=$(cat "$state.dir")
    if [ -d "$dir/data" ]; then
      (cd "$dir" && as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null) || true
    fi
    rm -rf "$dir"
    rm -f "$state" "$state.dir"
    ;;
  *)
    echo "pg.sh: start or stop" >&2
    exit 2
    ;;
esac

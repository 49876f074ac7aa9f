#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL server: a fresh cluster in a temporary folder,
# listening only on a unix socket there, stopped and deleted when the command ends (whatever
# way it ends). The command finds the server in $KESTREL_TEST_POSTGRES (a libpq URL).
# Run as root, the server runs as the unprivileged user "postgres" (or "nobody"), which owns the
# folder. Usage: scripts/with-postgres.sh COMMAND [ARGS...]
# KESTREL_PG_FSYNC=on keeps fsync on (for measurements); tests run without it.
set -euo pipefail

if (($# == 0)); then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

PG_BIN="${KESTREL_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"
if [[ -z "$PG_BIN" || ! -x "$PG_BIN/initdb" || ! -x "$PG_BIN/pg_ctl" ]]; then
  echo "with-postgres: no PostgreSQL server programs (initdb, pg_ctl) under /usr/lib/postgresql/*/bin;" \
    "install the postgresql package (scripts/bootstrap.sh does)" >&2
  exit 1
fi

DIR="$(mktemp -d "${TMPDIR:-/tmp}/kestrel-pg.XXXXXX")"
RUN=()
OWNER="$(id -un)"
if [[ "$(id -u)" == 0 ]]; then
  OWNER=nobody
  id -u postgres >/dev/null 2>&1 && OWNER=postgres
  chown "$OWNER" "$DIR"
  RUN=(runuser -u "$OWNER" --)
fi
chmod 700 "$DIR"

stop() {
  local rc=$?
  if [[ -f "$DIR/data/postmaster.pid" ]]; then
    "${RUN[@]}" "$PG_BIN/pg_ctl" -D "$DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$DIR"
  exit "$rc"
}
trap stop EXIT
trap 'exit 130' INT TERM

# Only the owner (and root) can reach the socket folder, so trust on the socket lets no one else in.
"${RUN[@]}" "$PG_BIN/initdb" -D "$DIR/data" -U kestrel --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
  --no-sync >"$DIR/initdb.log" 2>&1 || { cat "$DIR/initdb.log" >&2; exit 1; }
FSYNC="${KESTREL_PG_FSYNC:-off}"
"${RUN[@]}" "$PG_BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -s \
  -o "-c listen_addresses='' -c unix_socket_directories='$DIR' -c unix_socket_permissions=0700 \
      -c fsync=$FSYNC -c full_page_writes=$FSYNC -c max_connections=1000 -c shared_buffers=128MB \
      -c deadlock_timeout=100ms" start || { cat "$DIR/server.log" >&2; exit 1; }

export KESTREL_TEST_POSTGRES="postgresql://kestrel@/postgres?host=$DIR"
echo "with-postgres: server up as $OWNER: $KESTREL_TEST_POSTGRES" >&2
"$@"

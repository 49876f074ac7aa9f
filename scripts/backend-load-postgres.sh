#!/usr/bin/env bash
# Load figures of kestrel-backend on PostgreSQL: PROCESSES backend processes share one port
# (--reuse-port) and one database on a throw-away server (scripts/with-postgres.sh, fsync on),
# and kestrel-backend-load drives them. Prints the load tool's JSON.
# Usage: scripts/backend-load-postgres.sh PROCESSES [kestrel-backend-load options...]
#   e.g. scripts/backend-load-postgres.sh 4 --clients 32 --requests 300
set -euo pipefail
cd "$(dirname "$0")/.."
PROCESSES="${1:?usage: $0 PROCESSES [load options...]}"
shift
BIN="${KESTREL_BIN:-build/release/bin}"
PORT="${KESTREL_LOAD_PORT:-18090}"
export KESTREL_PG_FSYNC=on

run() {
  local work pids=()
  work="$(mktemp -d)"
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait; rm -rf "$work"' RETURN
  # The load tool makes the relay key and writes its public half; the backends trust it.
  "$BIN/kestrel-backend-load" --record-key-file "$work/relay.key" --raw-sqlite "$work/warmup.db" \
    --clients 1 --requests 1 >/dev/null
  # Every process hashes device ids with the same secret, as one deployment does.
  "$BIN/kestrel-backend" --new-device-key "$work/device.key" >/dev/null
  for ((i = 0; i < PROCESSES; i++)); do
    "$BIN/kestrel-backend" --listen "127.0.0.1:$PORT" --reuse-port --db "$KESTREL_TEST_POSTGRES" \
      --content content --sync full --workers 8 --rate-limit 0 --auth-rate-limit 0 \
      --address-auth-limit 0 --address-account-limit 0 --trusted-relay-key-file "$work/relay.key.pub" \
      --device-key-file "$work/device.key" \
      >"$work/backend-$i.out" 2>"$work/backend-$i.err" &
    pids+=($!)
    # One at a time: the first migrates the schema.
    until grep -q "listening on" "$work/backend-$i.out" 2>/dev/null; do
      kill -0 "${pids[-1]}" 2>/dev/null || { cat "$work/backend-$i.err" >&2; return 1; }
      sleep 0.05
    done
  done
  "$BIN/kestrel-backend-load" --url "http://127.0.0.1:$PORT" --record-key-file "$work/relay.key" "$@"
}
export -f run
export PROCESSES BIN PORT
scripts/with-postgres.sh bash -c 'run "$@"' run "$@"

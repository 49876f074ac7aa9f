#!/usr/bin/env bash
# Runs a self-hosted Kestrel on this machine in one command: the relay and the backend (with its
# SQLite database), their keys made on first use and wired to each other, until Ctrl-C.
# Usage: scripts/serve.sh [--data DIR] [--relay HOST:PORT] [--backend HOST:PORT] [--public]
#   --data DIR     keys, database and logs (default: $XDG_DATA_HOME/kestrel-server or ~/.local/share/kestrel-server)
#   --relay        UDP address of the relay (default 127.0.0.1:5055)
#   --backend      HTTP address of the backend (default 127.0.0.1:8080)
#   --public       listen on every interface (0.0.0.0) instead of loopback
#   --relay-metrics HOST:PORT of the relay's Prometheus page (default 127.0.0.1:9101; the
#                  backend's is /metrics on its own address)
#   --relays N     run N relays on consecutive ports from --relay's, sharing one room directory in a
#                  redis-server of their own (in DIR/redis, on 127.0.0.1:--redis-port, default 6390);
#                  each relay's metrics on consecutive ports from --relay-metrics' (default 1)
#   --relay-peers N  connections each relay holds (default 4000); past 4095 a relay listens on
#                  several consecutive ports (one ENet host each), and the next relay's ports follow
# Players connect with: kestrel --backend http://HOST:PORT --relay HOST:PORT (any of the relays)
set -euo pipefail
cd "$(dirname "$0")/.."

DATA="${XDG_DATA_HOME:-$HOME/.local/share}/kestrel-server"
RELAY="127.0.0.1:5055"
BACKEND="127.0.0.1:8080"
RELAY_METRICS="127.0.0.1:9101"
RELAYS=1
RELAY_PEERS=4000
REDIS_PORT=6390
while (($#)); do
  case "$1" in
    --data) DATA="$2"; shift 2 ;;
    --relay) RELAY="$2"; shift 2 ;;
    --backend) BACKEND="$2"; shift 2 ;;
    --relay-metrics) RELAY_METRICS="$2"; shift 2 ;;
    --relays) RELAYS="$2"; shift 2 ;;
    --redis-port) REDIS_PORT="$2"; shift 2 ;;
    --relay-peers) RELAY_PEERS="$2"; shift 2 ;;
    --public) RELAY="0.0.0.0:${RELAY##*:}"; BACKEND="0.0.0.0:${BACKEND##*:}"; shift ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "serve: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

BIN=build/release/bin
if [[ ! -x "$BIN/kestrel-relay" || ! -x "$BIN/kestrel-backend" ]]; then
  echo "serve: building the servers first"
  scripts/bootstrap.sh release
fi

mkdir -p "$DATA/keys" "$DATA/logs"
chmod 700 "$DATA/keys"
# Each server's public key, for the other to trust; the private keys stay in $DATA/keys (mode 0600).
ticket_public="$("$BIN/kestrel-backend" --ticket-key-file "$DATA/keys/ticket.key" --print-ticket-public-key)"
record_public="$("$BIN/kestrel-relay" --record-key-file "$DATA/keys/relay-record.key" --print-record-public-key)"
# The backend's secret for hashing device ids: made once, kept with the database.
[[ -f "$DATA/keys/device.key" ]] || "$BIN/kestrel-backend" --new-device-key "$DATA/keys/device.key" >/dev/null

pids=()
stop() {
  trap - INT TERM EXIT
  echo "serve: stopping"
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  echo "serve: stopped"
}
trap stop INT TERM EXIT

# Waits until `file` has a line matching `pattern`, or the process `pid` has gone.
await_line() {
  local file="$1" pattern="$2" pid="$3"
  for _ in $(seq 1 100); do
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { echo "serve: a server stopped at start:" >&2; tail -5 "$file" >&2; return 1; }
    sleep 0.1
  done
  echo "serve: a server did not start in 10 s:" >&2; tail -5 "$file" >&2
  return 1
}

directory=()
if ((RELAYS > 1)); then
  command -v redis-server >/dev/null || { echo "serve: --relays needs redis-server (scripts/bootstrap.sh installs it)" >&2; exit 1; }
  mkdir -p "$DATA/redis"
  redis-server --bind 127.0.0.1 --port "$REDIS_PORT" --save "" --appendonly no --dir "$DATA/redis" \
    >"$DATA/logs/redis.log" 2>&1 &
  pids+=($!)
  await_line "$DATA/logs/redis.log" "Ready to accept connections" "${pids[-1]}"
  directory=(--directory "redis://127.0.0.1:$REDIS_PORT")
fi
relay_logs=()
# Ports each relay takes: one per 4095 connections.
relay_ports=$(((RELAY_PEERS + 4094) / 4095))
for ((i = 0; i < RELAYS; i++)); do
  port=$((${RELAY##*:} + i * relay_ports))
  log="$DATA/logs/relay.log"
  ((i == 0)) || log="$DATA/logs/relay-$i.log"
  relay_logs+=("$log")
  advertise=()
  # A relay on every interface tells clients its machine's name when another relay sends them over.
  [[ "${RELAY%:*}" == 0.0.0.0 ]] && ((${#directory[@]} > 0 || relay_ports > 1)) && advertise=(--advertise "$(hostname -f):$port")
  "$BIN/kestrel-relay" --host "${RELAY%:*}" --port "$port" --max-peers "$RELAY_PEERS" "${directory[@]}" "${advertise[@]}" \
    --ticket-public-key "$ticket_public" --record-key-file "$DATA/keys/relay-record.key" \
    --metrics "${RELAY_METRICS%:*}:$((${RELAY_METRICS##*:} + i))" --stats-interval 60 >"$log" 2>&1 &
  pids+=($!)
  await_line "$log" "listening on udp://" "${pids[-1]}"
done

"$BIN/kestrel-backend" --listen "$BACKEND" --db "sqlite:$DATA/backend.db" \
  --ticket-key-file "$DATA/keys/ticket.key" --device-key-file "$DATA/keys/device.key" \
  --trusted-relay-key "$record_public" \
  --metrics >"$DATA/logs/backend.log" 2>&1 &
pids+=($!)
await_line "$DATA/logs/backend.log" "listening on http://" "${pids[-1]}"

grep -h "^kestrel-[a-z]*: \(listening on\|metrics on\|room directory\)" "${relay_logs[@]}" "$DATA/logs/backend.log" | sed 's/^/serve: /'
echo "serve: data in $DATA (logs in $DATA/logs); players connect with:"
echo "serve:   build/release/bin/kestrel --backend http://$BACKEND --relay $RELAY"
if ((RELAYS > 1)); then echo "serve: Ctrl-C stops them all"; else echo "serve: Ctrl-C stops both"; fi
# Returns when any server stops; the trap then stops the others.
wait -n "${pids[@]}" || true

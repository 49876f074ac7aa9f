#!/usr/bin/env bash
# scripts/serve.sh from a fresh data folder: both servers start with their keys wired to each
# other, a headless player plays a battle through them and is paid, and SIGTERM stops both.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BIN="$ROOT/build/release/bin"
data="$(mktemp -d)"
trap 'kill -TERM "$serve" 2>/dev/null || true; rm -rf "$data"' EXIT
free_port() { python3 -c 'import socket,sys; s=socket.socket(socket.AF_INET, getattr(socket, sys.argv[1])); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' "$1"; }
relay_port="$(free_port SOCK_DGRAM)"; backend_port="$(free_port SOCK_STREAM)"; metrics_port="$(free_port SOCK_STREAM)"

"$ROOT/scripts/serve.sh" --data "$data/server" --relay "127.0.0.1:$relay_port" \
  --backend "127.0.0.1:$backend_port" --relay-metrics "127.0.0.1:$metrics_port" >"$data/serve.out" 2>&1 &
serve=$!
for _ in $(seq 1 200); do
  grep -q "Ctrl-C stops both" "$data/serve.out" && break
  kill -0 "$serve" 2>/dev/null || { cat "$data/serve.out"; echo "FAILED: serve.sh stopped at start"; exit 1; }
  sleep 0.05
done
grep -q "Ctrl-C stops both" "$data/serve.out" || { cat "$data/serve.out"; echo "FAILED: serve.sh did not start"; exit 1; }
[[ -s "$data/server/keys/ticket.key" && -s "$data/server/keys/relay-record.key" ]] || { echo "FAILED: keys not made"; exit 1; }
[[ "$(stat -c %a "$data/server/keys/ticket.key")" == 600 ]] || { echo "FAILED: the ticket key is readable by others"; exit 1; }

"$BIN/kestrel-headless" play --data "$data/player" --backend "http://127.0.0.1:$backend_port" \
  --relay "127.0.0.1:$relay_port" --battles 1 --speed max --skip-tutorial --json >"$data/play.json"
python3 - "$data/play.json" "$metrics_port" <<'PY'
import json, re, sys, time, urllib.request
doc = json.load(open(sys.argv[1]))
battles = doc["battles"]
assert len(battles) == 1 and 1 <= battles[0]["rank"] <= 15, battles
assert battles[0]["trophies"]["after"] != battles[0]["trophies"]["before"] or battles[0]["coins"]["after"] > battles[0]["coins"]["before"], battles
def counter(page, name):
    m = re.search(r"^" + name + r" (\d+)$", page, re.M)
    return int(m.group(1)) if m else None
# The relay republishes its page twice a second.
for _ in range(50):
    page = urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[2]}/metrics", timeout=5).read().decode()
    if (counter(page, "kestrel_relay_records_signed_total") or 0) >= 1:
        break
    time.sleep(0.1)
assert counter(page, "kestrel_relay_records_signed_total") >= 1, page
assert counter(page, "kestrel_relay_tickets_accepted_total") >= 1, page
assert counter(page, "kestrel_relay_tickets_refused_total") == 0, page
PY

kill -TERM "$serve"
wait "$serve" || true
grep -q "serve: stopped" "$data/serve.out" || { cat "$data/serve.out"; echo "FAILED: no clean stop"; exit 1; }
if pgrep -f "kestrel-(relay|backend).*$data/server" >/dev/null; then echo "FAILED: a server outlived serve.sh"; exit 1; fi
echo "serve-test: ok"

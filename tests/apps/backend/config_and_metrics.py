#!/usr/bin/env python3
"""kestrel-backend started from a config file (with its device-id key file) serves /metrics; a
config file with an unknown option is refused with a message, and so is a start without a
device-id key, in one line saying how to make one. Usage: config_and_metrics.py BACKEND CONTENT_DIR"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

backend, content = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED:", what)


with tempfile.TemporaryDirectory() as d:
    key = os.path.join(d, "device.key")
    r = subprocess.run([backend, "--new-device-key", key], capture_output=True, text=True, timeout=10)
    check(r.returncode == 0, f"--new-device-key writes a key: {r.returncode} {r.stderr!r}")
    check(os.stat(key).st_mode & 0o777 == 0o600, "the key file is private (0600)")
    with open(key) as f:
        check(re.fullmatch(r"[0-9a-f]{64}\n", f.read()) is not None, "the key is 64 hex digits")
    r = subprocess.run([backend, "--new-device-key", key], capture_output=True, text=True, timeout=10)
    check(r.returncode != 0, "an existing key file is never replaced")

    r = subprocess.run([backend, "--listen", "127.0.0.1:0", "--db", f"sqlite:{d}/none.db", "--content", content],
                       capture_output=True, text=True, timeout=10)
    lines = r.stderr.strip().splitlines()
    check(r.returncode != 0 and len(lines) == 1 and "--new-device-key" in lines[0] and "--device-key-file" in lines[0],
          f"without a device-id key it says in one line how to make one: {r.returncode} {r.stderr!r}")

    config = os.path.join(d, "backend.toml")
    with open(config, "w") as f:
        f.write(f'listen = "127.0.0.1:0"\ndb = "sqlite:{d}/b.db"\ncontent = "{content}"\nmetrics = true\nworkers = 2\n'
                f'device-key-file = "{key}"\n')
    proc = subprocess.Popen([backend, "--config", config], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        line = proc.stdout.readline()
        m = re.search(r"listening on (http://\S+)", line)
        check(m is not None, f"the first line names the address: {line!r}")
        url = m.group(1) if m else ""
        body = b'{"deviceId":"config-test-device"}'
        req = urllib.request.Request(url + "/v1/auth/device", data=body, headers={"Content-Type": "application/json"})
        check(urllib.request.urlopen(req, timeout=5).status == 200, "a sign-in is answered")
        try:
            urllib.request.urlopen(url + "/nowhere", timeout=5)
            check(False, "an unknown path is refused")
        except urllib.error.HTTPError as e:
            check(e.code == 404, "an unknown path answers 404")
        page = urllib.request.urlopen(url + "/metrics", timeout=5)
        text = page.read().decode()
        check(page.headers.get("Content-Type", "").startswith("text/plain"), "metrics are plain text")
        for want in ['kestrel_http_requests_total{path="/v1/auth/device",status="200"} 1',
                     'kestrel_http_requests_total{path="other",status="404"} 1',
                     'kestrel_http_request_duration_seconds_count{path="/v1/auth/device"} 1',
                     "kestrel_db_commits_total ", "kestrel_db_commit_duration_seconds_bucket{le=\"+Inf\"} ",
                     "kestrel_http_connections_open "]:
            check(want in text, f"metrics hold {want!r}")
    finally:
        proc.send_signal(signal.SIGTERM)
        code = proc.wait(timeout=10)
    check(code == 0, f"SIGTERM stops it cleanly (exit {code})")

    bad = os.path.join(d, "bad.toml")
    with open(bad, "w") as f:
        f.write("no_such_option = 3\n")
    r = subprocess.run([backend, "--config", bad], capture_output=True, text=True, timeout=10)
    check(r.returncode != 0 and "no_such_option" in (r.stdout + r.stderr), f"an unknown option is refused: {r.returncode} {r.stderr!r}")

sys.exit(1 if failures else 0)

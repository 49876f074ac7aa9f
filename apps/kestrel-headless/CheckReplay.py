#!/usr/bin/env python3
"""kestrel-headless battle --record, then replay: the same document apart from the wall time; a
log cut short, damaged or recorded on other content is refused with a message and no document."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

program, content = sys.argv[1], sys.argv[2]
failures = []


def run(*args, content_dir=content):
    return subprocess.run([program, "--content", content_dir, *args], capture_output=True, text=True, timeout=120)


with tempfile.TemporaryDirectory() as tmp:
    log = os.path.join(tmp, "battle.log")
    recorded = run("battle", "--offline", "--bots", "14", "--seed", "7", "--record", log, "--json")
    if recorded.returncode != 0:
        sys.exit(f"battle failed ({recorded.returncode}): {recorded.stderr}")
    replayed = run("replay", log, "--json")
    if replayed.returncode != 0:
        sys.exit(f"replay failed ({replayed.returncode}): {replayed.stderr}")
    a, b = json.loads(recorded.stdout), json.loads(replayed.stdout)
    a.pop("wallSeconds"), b.pop("wallSeconds")
    if a != b:
        failures.append("the replayed document differs from the recorded one")
    print(f"log of {os.path.getsize(log)} bytes, {a['frames']} frames")

    data = open(log, "rb").read()
    other = os.path.join(tmp, "content")
    shutil.copytree(content, other)
    with open(os.path.join(other, "items.json"), "a") as f:
        f.write("\n")
    cases = [("cut short", data[: len(data) // 2], content, 10, "cut short"),
             ("damaged", data[:20] + bytes([data[20] ^ 1]) + data[21:], content, 10, "checksum"),
             ("empty", b"", content, 10, "cut short"),
             ("other content", data, other, 11, "other content")]
    for name, body, content_dir, code, says in cases:
        path = os.path.join(tmp, "case.log")
        open(path, "wb").write(body)
        out = run("replay", path, "--json", content_dir=content_dir)
        if out.returncode != code or says not in out.stderr or "{" in out.stdout:
            failures.append(f"{name}: exit {out.returncode} (wanted {code}), stderr {out.stderr!r}")
    missing = run("replay", os.path.join(tmp, "none.log"))
    if missing.returncode == 0 or "cannot read" not in missing.stderr:
        failures.append(f"missing file: exit {missing.returncode}, stderr {missing.stderr!r}")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)

#!/usr/bin/env python3
"""A gem purchase cut by killing the game process, completed by the next run, credited once.

    CheckPurchaseKill.py PROGRAM CONTENT POINT

POINT is a --stop-at moment of `kestrel-headless play`: "pending-written" (the store has the
paid purchase on disk, the backend has not been asked) or "confirming" (the backend credited
it, the store still holds it). All runs share one data folder, so they play the same account
on the same embedded backend:
  1. a session that only reads the account (its gems before);
  2. a session buying kestrel.gem_200 that stops at POINT and is killed with SIGKILL;
  3. a new session: the store offers the purchase again and the backend finishes it;
  4. one more session: nothing is left and nothing more is credited.
Each run's exit status is checked, and the gems after 3 and 4 are the gems before plus 200."""
import json
import os
import queue
import signal
import subprocess
import sys
import tempfile
import threading
from pathlib import Path

PACK = "kestrel.gem_200"
GEMS = 200
TIMEOUT = 100


def fail(message, out=""):
    if out:
        print(out)
    print("FAIL:", message)
    sys.exit(1)


def play(program, content, data, script, extra=()):
    return [program, "--content", content, "play", "--data", str(data), "--script", str(script),
            "--speed", "max", "--skip-tutorial", *extra]


def finished_run(program, content, data, script, what):
    run = subprocess.run(play(program, content, data, script), capture_output=True, text=True, timeout=TIMEOUT)
    if run.returncode != 0:
        fail(f"{what}: exit status {run.returncode}: {run.stderr[-2000:]}", run.stdout)
    document = json.loads(run.stdout)
    action = document["actions"][0]
    if not action["ok"]:
        fail(f"{what}: finish-purchases failed", run.stdout)
    return document, action["answer"]


def killed_run(program, content, data, script, point):
    """Starts the purchase, waits for the stop at `point`, kills the process; its exit status."""
    process = subprocess.Popen(play(program, content, data, script, ["--stop-at", point]),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    lines = queue.Queue()

    def read():
        for line in process.stderr:
            lines.put(line)
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    seen = []
    try:
        while True:
            line = lines.get(timeout=TIMEOUT)
            if line is None:
                fail(f"the purchase session ended (status {process.wait()}) without stopping at {point}",
                     "".join(seen))
            seen.append(line)
            if f"stopped at {point}" in line:
                break
    except queue.Empty:
        process.kill()
        fail(f"no stop at {point} within {TIMEOUT} s", "".join(seen))
    os.kill(process.pid, signal.SIGKILL)
    return process.wait(timeout=TIMEOUT)


def main():
    program, content, point = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as tmp:
        data = Path(tmp) / "data"
        buy = Path(tmp) / "buy"
        buy.write_text(f"buy-gems {PACK}\n")
        finish = Path(tmp) / "finish"
        finish.write_text("finish-purchases\n")
        pending_file = data / "store_pending.json"

        first, _ = finished_run(program, content, data, finish, "the first session")
        before = first["final"]["gems"]

        status = killed_run(program, content, data, buy, point)
        if status != -signal.SIGKILL:
            fail(f"the purchase session ended with status {status}, not killed")
        pending = json.loads(pending_file.read_text())
        if [p["productId"] for p in pending] != [PACK]:
            fail(f"after the kill the store holds {pending}, expected one {PACK}")

        second, answer = finished_run(program, content, data, finish, "the session after the kill")
        wanted = {"pending-written": (1, 0), "confirming": (0, 1)}[point]
        if (answer["credited"], answer["creditedBefore"], answer["refused"]) != (*wanted, 0):
            fail(f"the purchase was finished as {answer}, expected credited/creditedBefore {wanted}",
                 json.dumps(second))
        if answer.get("gem") != before + GEMS or second["final"]["gems"] != before + GEMS:
            fail(f"gems {answer.get('gem')} shown, {second['final']['gems']} on the backend, "
                 f"expected {before} + {GEMS}", json.dumps(second))
        if json.loads(pending_file.read_text()):
            fail("the store still holds the purchase after the backend finished it")

        third, answer = finished_run(program, content, data, finish, "the last session")
        if (answer["credited"], answer["creditedBefore"]) != (0, 0) or third["final"]["gems"] != before + GEMS:
            fail(f"the last session finished {answer} with {third['final']['gems']} gems, expected nothing "
                 f"and {before + GEMS}", json.dumps(third))
    print(f"ok: {point}: killed with status {status}, {before} -> {before + GEMS} gems, credited once")


if __name__ == "__main__":
    main()

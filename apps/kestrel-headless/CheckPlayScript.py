#!/usr/bin/env python3
"""Runs a scripted `kestrel-headless play` session on embedded servers and checks its report:
a battle, a countdown started on the box it won, a second countdown refused, that box finished
for gems (or refused for too few gems), and opening an empty slot refused. A battle lost
without a box makes the first countdown a refusal too. Every action reports the account.
    CheckPlayScript.py PROGRAM CONTENT"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path


def fail(message, out=""):
    print(out)
    print("FAIL:", message)
    sys.exit(1)


def main():
    program, content = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        script = Path(tmp) / "script"
        script.write_text("battle\nstart-countdown 1\nstart-countdown 1\nopen-box 1 gems\nopen-box 2\n")
        run = subprocess.run([program, "--content", content, "play", "--data", str(Path(tmp) / "data"),
                              "--script", str(script), "--start-phase", "3", "--speed", "max", "--skip-tutorial"],
                             capture_output=True, text=True, timeout=110)
    if run.returncode != 0:
        fail(f"exit status {run.returncode}: {run.stderr[-2000:]}", run.stdout)
    actions = json.loads(run.stdout)["actions"]
    names = [a["action"] for a in actions]
    expected = ["battle", "start-countdown 1", "start-countdown 1", "open-box 1 gems", "open-box 2"]
    if names != expected:
        fail(f"actions {names}, expected {expected}", run.stdout)
    if any(not isinstance(a.get("account"), dict) for a in actions):
        fail("an action without the account after it", run.stdout)
    battle, first, second, finish, empty = actions
    if not battle["ok"]:
        fail("the battle failed", run.stdout)
    won_box = battle["answer"].get("box", 0) != 0
    if won_box:
        if not (first["ok"] and first["answer"].get("statusCode") == 200):
            fail("the countdown of the won box was not started", run.stdout)
        if second["ok"]:
            fail("a second countdown was accepted", run.stdout)
        answer = json.dumps(finish["answer"])
        if not ((finish["ok"] and "price" in answer) or (not finish["ok"] and "not enough gems" in answer)):
            fail("finishing the box for gems neither opened it nor said why not", run.stdout)
    elif first["ok"] or second["ok"]:
        fail("a countdown was accepted with no box won", run.stdout)
    if empty["ok"]:
        fail("opening an empty slot was accepted", run.stdout)
    print("ok:", "box won" if won_box else "no box won", [a["ok"] for a in actions])


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The lab on a few seeds: exit 0, the report's fields, its files, and the same report again on
another number of workers (apart from the wall time). Usage: CheckLab.py PROGRAM CONTENT"""
import json
import os
import subprocess
import sys
import tempfile

program, content = sys.argv[1], sys.argv[2]


def lab(jobs, out):
    done = subprocess.run([program, "--content", content, "lab", "--seeds", "3..6", "--jobs", str(jobs),
                           "--out", out, "--json"], capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        sys.exit(f"lab --jobs {jobs} exited {done.returncode}: {done.stderr}")
    return json.loads(done.stdout)


with tempfile.TemporaryDirectory() as tmp:
    first = lab(1, os.path.join(tmp, "a"))
    second = lab(3, os.path.join(tmp, "b"))
    for key in ("battles", "failed", "heroes", "length", "stuckBots", "secondsPerBattle", "sources"):
        if key not in first:
            sys.exit(f"the report has no {key}")
    if first["battles"] != 4 or first["failed"] != 0 or first["seeds"] != {"from": 3, "to": 6}:
        sys.exit(f"expected 4 battles of seeds 3..6: {first['battles']}, {first['failed']}, {first['seeds']}")
    hero = first["heroes"][0]
    for key in ("hero", "appearances", "wins", "winShare", "winShareLow", "winShareHigh", "meanRank", "kills",
                "skillKills"):
        if key not in hero:
            sys.exit(f"a hero has no {key}")
    if sum(h["wins"] for h in first["heroes"]) != 4:
        sys.exit("one winner per battle")
    for name in ("report.json", "report.md", "win-share.png", "battle-length.png", "damage-by-source.png"):
        path = os.path.join(tmp, "a", name)
        if not os.path.getsize(path):
            sys.exit(f"{name} is empty")
    with open(os.path.join(tmp, "a", "win-share.png"), "rb") as f:
        if f.read(8) != b"\x89PNG\r\n\x1a\n":
            sys.exit("win-share.png is no PNG")
    first.pop("secondsPerBattle")
    second.pop("secondsPerBattle")
    if first != second:
        sys.exit("one worker and three gave different reports")
print("lab: 4 battles, the same report on 1 and 3 workers")

#!/usr/bin/env python3
"""An offline battle from the lobby, paid by a real backend that verifies offline results.

Starts kestrel-backend (its default --offline-results verify) and kestrel-relay on free loopback
ports, plays `kestrel-headless play --offline` against them, and checks that the battle's
trophies and coins changed by exactly its rank's reward from the content table (paid once), that the
backend paid it by replaying its battle log at that rank, and that the session ended well; then that a
battle the backend cannot verify is paid nothing and the session stops saying why (exit 14).

    CheckPlayOffline.py BIN_DIR CONTENT_DIR
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time


def start(command, pattern, log_path):
    log = open(log_path, "w")
    process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, text=True)
    deadline = time.time() + 20
    while time.time() < deadline:
        with open(log_path) as f:
            match = re.search(pattern, f.read())
        if match:
            return process, match
        if process.poll() is not None:
            break
        time.sleep(0.1)
    process.kill()
    with open(log_path) as f:
        sys.exit(f"{command[0]} did not start:\n{f.read()[-2000:]}")


def main():
    bin_dir, content = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="kestrel-play-offline-")
    servers = []
    try:
        key = os.path.join(work, "device.key")
        subprocess.run([os.path.join(bin_dir, "kestrel-backend"), "--new-device-key", key], check=True,
                       stdout=subprocess.DEVNULL)
        backend_log = os.path.join(work, "backend.log")
        backend, found = start([os.path.join(bin_dir, "kestrel-backend"), "--listen", "127.0.0.1:0",
                                "--db", "sqlite:" + os.path.join(work, "backend.db"), "--content", content,
                                "--device-key-file", key, "--sync", "normal",
                                # what is paid must not depend on how fast this machine replays
                                "--battle-log-seconds", "600"],
                               r"listening on (http://\S+)", backend_log)
        servers.append(backend)
        url = found.group(1)
        relay, found = start([os.path.join(bin_dir, "kestrel-relay"), "--host", "127.0.0.1", "--port", "0"],
                             r"listening on udp://(\S+)", os.path.join(work, "relay.log"))
        servers.append(relay)
        address = found.group(1)

        play = subprocess.run([os.path.join(bin_dir, "kestrel-headless"), "--content", content, "play",
                               "--offline", "--backend", url, "--relay", address, "--data",
                               os.path.join(work, "player"), "--skip-tutorial", "--hero", "Tom",
                               "--speed", "max", "--json"],
                              capture_output=True, text=True, timeout=240)
        if play.returncode != 0:
            sys.exit(f"play exit {play.returncode}: {play.stderr[-3000:]}")
        document = json.loads(play.stdout.strip().splitlines()[-1])
        battles = document["battles"]
        if len(battles) != 1:
            sys.exit(f"expected one battle, got {battles}")
        battle = battles[0]
        rank = battle["rank"]
        with open(os.path.join(content, "rewards.json")) as f:
            table = next(r for r in json.load(f)["rewardConfigs"] if r["heroType"] == 1)["trophiesByRank"]
        before, after = battle["trophies"]["before"], battle["trophies"]["after"]
        expected = max(0, before + table[rank - 1])
        if after != expected:
            sys.exit(f"rank {rank}: trophies {before} -> {after}, the table pays {table[rank - 1]} "
                     f"(expected {expected})")
        with open(os.path.join(content, "server", "battle.json")) as f:
            coins_table = json.load(f)["coinsByRank"]
        coins = coins_table[min(rank, len(coins_table)) - 1]
        if battle["coins"]["after"] - battle["coins"]["before"] != coins:
            sys.exit(f"rank {rank}: coins {battle['coins']}, the table pays {coins}")
        if document["final"]["trophies"] != after:
            sys.exit(f"the backend holds {document['final']['trophies']} trophies, the battle ended with {after}")
        # A battle the backend cannot verify (started without the content's wait) is refused, and
        # the session stops saying so, with the endgame's exit code and nothing paid.
        refused = subprocess.run([os.path.join(bin_dir, "kestrel-headless"), "--content", content, "play",
                                  "--offline", "--start-phase", "3", "--backend", url, "--relay", address,
                                  "--data", os.path.join(work, "player"), "--skip-tutorial", "--hero", "Tom",
                                  "--speed", "max", "--json"],
                                 capture_output=True, text=True, timeout=240)
        said = refused.stdout + refused.stderr
        if refused.returncode != 14 or "did not count the battle's result" not in said:
            sys.exit(f"an unverifiable battle: exit {refused.returncode} (14 expected): {said[-3000:]}")
        lines = refused.stdout.strip().splitlines()
        final = json.loads(lines[-1]).get("final") if lines else None
        if final and final["trophies"] != after:
            sys.exit(f"an unverifiable battle changed the trophies: {after} -> {final['trophies']}")
        for server in servers:
            server.terminate()
            server.wait(timeout=10)
        with open(backend_log) as f:
            text = f.read()
        verified = re.findall(r"offline battle \S+ of \S+ verified by replay: rank (\d+)", text)
        if verified != [str(rank)]:
            sys.exit(f"the backend verified {verified}, the client was paid rank {rank}:\n{text[-3000:]}")
        print(f"offline battle: rank {rank}, trophies {before} -> {after}, verified by the backend's replay")
    finally:
        for server in servers:
            if server.poll() is None:
                server.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs the whole test suite of one preset, with a
# throw-away PostgreSQL server for the tests of the PostgreSQL store (scripts/with-postgres.sh).
# Usage: scripts/test.sh [release|debug-asan]
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET="${1:-release}"
scripts/bootstrap.sh "$PRESET"
# A test that fails is run once more before the suite fails: a few integration tests wait on
# real servers and sockets and can lose a race on a loaded machine; one that fails twice fails.
# ctest's summary still lists every test that needed the second run.
scripts/with-postgres.sh ctest --preset "$PRESET" -j "$(nproc)" --repeat until-pass:2

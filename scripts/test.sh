#!/usr/bin/env bash
# Sets up (packages, configure, build) and runs the whole test suite of one preset.
# Usage: scripts/test.sh [release|debug-asan]
set -euo pipefail
cd "$(dirname "$0")/.."
PRESET="${1:-release}"
scripts/bootstrap.sh "$PRESET"
ctest --preset "$PRESET" -j "$(nproc)"

#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang) and runs each for N seconds on a copy
# of its committed corpus. Usage: scripts/fuzz.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
TARGETS=(fuzz_relay_message fuzz_value_codec fuzz_frame)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${TARGETS[@]}"
for t in "${TARGETS[@]}"; do
  work="build/fuzz/corpus/$t"
  mkdir -p "$work"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  echo "fuzz: $t for ${SECONDS_EACH}s"
  "build/fuzz/bin/$t" -max_total_time="$SECONDS_EACH" -max_len=4096 -print_final_stats=1 "$work" fuzz/corpus/"$t"
done

#!/usr/bin/env bash
# Records ten seconds of an offline battle played by the autopilot as an animated GIF (the
# README's docs/battle.gif): the window draws the battle under a virtual display and writes every
# sixth frame, and ImageMagick turns the chosen stretch into a 640 x 360 picture at 10 frames a
# second. Usage: scripts/record-gif.sh [OUT.gif] [KESTREL]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT="${1:-docs/battle.gif}"
KESTREL="${2:-build/release/bin/kestrel}"
SEED=2
FIRST=640  # the recorded frame the picture starts at (64 s in, at 60 frames a second)
COUNT=100  # ten seconds
# ImageMagick 6's converter (a stand-in of the same name may come earlier on the PATH).
CONVERT=/usr/bin/convert
[[ -x "$CONVERT" ]] || CONVERT="$(command -v convert)"

frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" "$KESTREL" --offline --autopilot \
  --seed "$SEED" --start-phase 3 --after $(((FIRST + COUNT) / 10 + 1)) \
  --record-frames "$frames" --record-every 6 >/dev/null 2>&1
pictures=()
for ((i = FIRST; i < FIRST + COUNT; ++i)); do pictures+=("$(printf '%s/frame_%05d.png' "$frames" "$i")"); done
"$CONVERT" -delay 10 -loop 0 "${pictures[@]}" -resize 640x360 +dither -colors 96 -layers Optimize "$OUT"
echo "wrote $OUT ($(du -h "$OUT" | cut -f1))"

#!/usr/bin/env bash
# The tone error of pictures turned into shading beside chafa's, on three greyscale pictures
# (bench/picture_quality.h): ours with each dithering on black, dark grey, light grey, white;
# chafa with the same characters and 16 colours, its output read back cell by cell with the PC
# palette and with xterm's. Usage: bash bench/picture_quality.sh [BUILD_FOLDER]
# (default build-release, configured with -DTELVAR_BUILD_BENCH=ON). Exits 2 when the goal is
# missed: ours (ordered) at most 0.012 and at most half of chafa's best.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
cmake --build "$build" --target telvar-picture-quality >/dev/null
tool=$build/bench/telvar-picture-quality
command -v chafa >/dev/null || { echo "picture_quality.sh: chafa is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" pictures "$work" >/dev/null
rows=30  # 1280 x 960 at 80 columns: 640 x 480 scaled pixels, 30 rows of 16
for name in radial noisy drawing; do
  for dither in none ordered diffusion; do
    # --polite on (the default) leaves the terminal's modes alone: only SGR colours and text.
    chafa -f symbols -c 16 --symbols space+solid+stipple --size "80x$rows" --dither "$dither" \
      --polite on "$work/$name.png" > "$work/$name.chafa-$dither.txt"
  done
done
chafa --version | head -n 1
"$tool" report "$work"

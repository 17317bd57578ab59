#!/usr/bin/env bash
# The speed of `telvar-cli import` of a photograph beside chafa making the same 80 x 23 cells of
# the same file, in one hyperfine run: the import with the default ramp, with --ramp auto, and
# chafa. Prints hyperfine's figures and the ratios of the medians. Budgets: the import at most
# chafa's time and 100 ms end to end; --ramp auto at most 1 s.
#
# bash bench/picture_speed.sh [WIDTH HEIGHT]   (1920 x 1080 unless given)
# RUNS (30) sets hyperfine's runs; BUILD (build-release) the build folder, made if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-release}
runs=${RUNS:-30}
width=${1:-1920}
height=${2:-1080}
for tool in hyperfine chafa; do
  command -v "$tool" >/dev/null || { echo "picture_speed.sh: $tool is not installed" >&2; exit 1; }
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTELVAR_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target telvar-cli telvar-picture-photo >/dev/null
cli=$(realpath "$build/cli/telvar-cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The photograph is made by our own tool with libjpeg (bench/picture_photo.cpp): the same file
# on every machine, no other program needed.
"$build/bench/telvar-picture-photo" "$work/photo.jpg" "$width" "$height"
echo "photo.jpg: $width x $height, $(stat -c %s "$work/photo.jpg") bytes"
cd "$work"
# Rows of cells the picture covers at 80 columns, as the import scales it, for chafa's size.
rows=$(( (height * 640 / width + 15) / 16 ))
[ "$rows" -gt 1000 ] && rows=1000
hyperfine -N --warmup 3 --runs "$runs" --export-json times.json \
  -n import "$cli import photo.jpg out.ast" \
  -n "import --ramp auto" "$cli import --ramp auto photo.jpg auto.ast" \
  -n chafa "chafa -f symbols -c 16 --symbols space+solid+stipple --size 80x$rows photo.jpg"
"$cli" import --ramp auto photo.jpg auto.ast

# The medians from hyperfine's JSON, in the order of the commands above.
mapfile -t medians < <(grep -o '"median": *[0-9.e+-]*' times.json | sed 's/.*: *//')
awk -v import="${medians[0]}" -v auto="${medians[1]}" -v chafa="${medians[2]}" 'BEGIN {
  printf "medians: import %.1f ms, import --ramp auto %.1f ms, chafa %.1f ms\n",
         import * 1000, auto * 1000, chafa * 1000
  printf "import / chafa: %.2f (budget <= 1); import: %.1f ms (budget <= 100 ms)\n",
         import / chafa, import * 1000
  printf "import --ramp auto / chafa: %.2f; --ramp auto: %.1f ms (budget <= 1000 ms)\n",
         auto / chafa, auto * 1000
}'

#!/usr/bin/env bash
# Makes app/telvar.ico, the icon telvar.exe carries, from the application's SVG: 16, 32 and 48
# pixels from the drawings of it on those pixel grids beside this script (rendered straight from
# the 64-unit SVG, the 2-unit gaps and the 1-unit frame of the small sizes fall between pixels and
# blur into grey), 256 pixels from app/org.telvar.Telvar.svg itself, kept as PNG as Windows keeps
# its large icons. The .ico is committed, so that building telvar.exe needs neither tool: run this
# after changing the SVG, look at the small sizes, and commit the result.
#
# Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for size in 16 32 48; do
  rsvg-convert -w "$size" -h "$size" "$here/icon-$size.svg" -o "$work/$size.png"
done
rsvg-convert -w 256 -h 256 "$root/app/org.telvar.Telvar.svg" -o "$work/256.png"
icotool --create --output="$root/app/telvar.ico" "$work/16.png" "$work/32.png" "$work/48.png" \
  --raw="$work/256.png"
icotool --list "$root/app/telvar.ico"

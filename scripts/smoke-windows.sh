#!/usr/bin/env bash
# Runs the real telvar.exe under wine on a virtual screen, as a user would: the window comes up
# with its title, a left click steps one cell, "save" (its key) and "export" (its menu item) write
# files that must equal, byte for byte, what the Linux build writes for the same cell, and "quit"
# ends the program with exit code 0. Every wait is for a condition, with a time limit.
#
# Usage: bash scripts/smoke-windows.sh [path/to/telvar.exe]
# The Linux telvar-cli that writes the reference comes from $TELVAR_CLI, build-test/, or a small
# build of its own in build-smoke/.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
root=$PWD

exe=$(realpath "${1:-build-windows/app/telvar.exe}")
[ -f "$exe" ] || { echo "smoke: $exe not found; run: bash scripts/build-windows.sh" >&2; exit 1; }

# Inside a virtual screen of its own; xvfb-run picks a free display.
if [ -z "${TELVAR_SMOKE_SCREEN:-}" ]; then
  export TELVAR_SMOKE_SCREEN=1
  exec xvfb-run -a -s '-screen 0 1920x1080x24' bash "$self" "$exe"
fi

cli=${TELVAR_CLI:-}
if [ -z "$cli" ] && [ -x build-test/cli/telvar-cli ]; then cli=build-test/cli/telvar-cli; fi
if [ -z "$cli" ]; then
  cmake -S . -B build-smoke -DCMAKE_BUILD_TYPE=Release -DTELVAR_BUILD_WINDOW=OFF \
    -DTELVAR_BUILD_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-smoke --target telvar-cli -j2 >/dev/null
  cli=build-smoke/cli/telvar-cli
fi
cli=$(realpath "$cli")

# The wine setup the Windows tests use (scripts/test-windows.sh), its home and temporary files.
source scripts/wine-env.sh "$root/build-windows"
# The program starts as on a first run: work an earlier run left in the recovery folder (an
# earlier version's file, or a run that was killed) would be offered back before anything else.
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/telvar
work=$(mktemp -d)
program=""
cleanup() {
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then kill "$program" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "smoke: FAIL: $*" >&2; exit 1; }

# Waiting, finding windows, pointing, and the one-cell project.
source scripts/wine-window.sh

# The reference: the same one cell stepped once on the default ramp (black, dark grey, light grey,
# white), as a project file, exported by the Linux build. Cell (10, 5) of the 81-column grid,
# five little-endian 32-bit values: level 1, then the ramp.
column=10 row=5
one_cell_project "$work/reference.ast" $column $row 1
"$cli" export "$work/reference.ast" "$work/reference.ans" >/dev/null

title=$telvar_title
start=$SECONDS
(cd "$work" && exec wine "$exe") >"$work/wine.log" 2>&1 &
program=$!
# The first start in a new wine prefix sets the prefix up: allow for it.
wait_for 180 telvar_window_or_end && has_window "$title" ||
  fail "no window titled \"$title\"; wine said: $(tail -5 "$work/wine.log")"
window=$(window_named "$title")
echo "smoke: window up after $((SECONDS - start)) s"

# The inner area starts with the menu bar (19 pixels here, 20 on some fonts); the canvas sits in
# the scroll area's 2-pixel border. Aim at the middle of the cell: a pixel or two either way
# still lands in it.
menu=19 border=2
point_at "$window" $((border + column * 8 + 4)) $((menu + border + row * 16 + 8))
xdotool click 1

# "save" through its key, Ctrl+S.
xdotool key ctrl+s
wait_for 30 has_window "save file" || fail "no \"save file\" requester"
point_at "$(window_named "save file")" 100 100
xdotool type --delay 20 'Z:'"$(sed 's|/|\\|g' <<<"$work")"'\smoke.ast'
xdotool key Return
wait_for 30 file_complete "$work/smoke.ast" 1621620 || fail "save wrote no project file"

# "export" through the menu: "file", then the third item.
point_at "$window" 15 10
# X delivers the click and the keys in order: the menu is open before the keys arrive.
xdotool click 1
xdotool key Down Down Down Return
wait_for 30 has_window "export ANSI file" || fail "no \"export ANSI file\" requester"
point_at "$(window_named "export ANSI file")" 100 100
xdotool type --delay 20 'Z:'"$(sed 's|/|\\|g' <<<"$work")"'\smoke.ans'
xdotool key Return
wait_for 30 file_complete "$work/smoke.ans" 1200000 || fail "export wrote no 1,200,000-byte file"

cmp "$work/reference.ast" "$work/smoke.ast" || fail "the saved project differs from the Linux build's"
cmp "$work/reference.ans" "$work/smoke.ans" || fail "the exported ANSI file differs from the Linux build's"

# "quit" through the menu: the fourth item.
point_at "$window" 15 10
xdotool click 1
xdotool key Down Down Down Down Return
wait_for 30 program_ended || fail "quit did not end the program"
status=0
wait "$program" || status=$?
program=""
[ "$status" -eq 0 ] || fail "exit code $status after quit"
echo "smoke: passed in $((SECONDS - start)) s (window, click, save, export, quit; files equal the Linux build's)"

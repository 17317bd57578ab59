#!/usr/bin/env bash
# Starts a window program where it has no display, none named (none) or one named that cannot be
# reached (unreachable): it must say so in one sentence on one line and end with exit code 1.
# Usage: without_display.sh PROGRAM none|unreachable
set -u
program=$1
case $2 in
  none) display=(-u DISPLAY) ;;
  unreachable) display=(DISPLAY=:9876) ;;  # no server listens there
esac
output=$(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_LOGGING_RULES "${display[@]}" "$program" 2>&1)
status=$?
echo "$output"
expected="$(basename "$program") is a window program and found no display. Run it from a desktop \
session, or try it on a virtual screen: xvfb-run $program"
[ "$status" -eq 1 ] || { echo "FAIL: exit code $status, not 1"; exit 1; }
[ "$output" = "$expected" ] || { echo "FAIL: not the one sentence: $expected"; exit 1; }

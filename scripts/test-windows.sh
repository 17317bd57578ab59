#!/usr/bin/env bash
# Builds the Windows programs and tests (the core: model, pixels, render, the app on the in-memory
# window system; and the Win32 backend in real windows), then runs them under wine: the smoke
# test drives the real telvar.exe, then CTest runs the tests. The output ends with CTest's summary.
#
# Everything runs in one wine setup in build-windows/wine (a fresh clone starts from a clean one)
# on one virtual screen: console programs and windows alike, so the one setup serves them all.
# Wine writes nothing outside build-windows/: its home folder and its temporary files are there
# too (scripts/wine-env.sh). Each test's result shows as it ends.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
build=build-windows

if [ "${1:-}" = --on-screen ]; then
  source scripts/wine-env.sh "$PWD/$build"
  # Inside the virtual screen: tests/win32/in_virtual_screen.sh and the smoke test use this one.
  export TELVAR_WINE_SCREEN=$DISPLAY TELVAR_SMOKE_SCREEN=1
  trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Setting up the wine folder $WINEPREFIX (once)"
    wineboot --init >/dev/null 2>&1
  fi
  bash scripts/smoke-windows.sh "$build/app/telvar.exe"  # the real exe, driven as a user would
  bash scripts/test-installer.sh  # the packages: the zip, and the installer installed, used, uninstalled
  # CTest starts each test as a program of its own: one wine kept running for all of them saves
  # starting wine's services for every one. They are started here, before CTest's clock runs:
  # on a busy machine that takes longer than CTest gives a program to list its tests.
  wineserver --persistent
  wineboot >/dev/null 2>&1
  # A test program that wine fails to start under load ends at once without running a test (seen
  # once in a fresh setup, 0.03 s and no output); a failed test is run once more, and both runs
  # show in the log.
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --repeat until-pass:2
  exit
fi

source scripts/phases.sh
phase "Windows build"
bash scripts/build-windows.sh -DBUILD_TESTING=ON 2>&1 | follow_output
phase_done

source scripts/wine-env.sh "$PWD/$build"
# A wine setup made while wine used the user's home links the Windows user's folders (Desktop,
# Documents) there: it is made anew.
for prefix in "$WINEPREFIX" "$PWD/$build/wine-144dpi"; do
  if [ -n "$(find "$prefix/drive_c/users" -maxdepth 2 -type l ! -lname "$PWD/$build/*" -print -quit 2>/dev/null)" ]; then
    rm -rf "$prefix"
  fi
done

# CTest's summary is held back until the phase has said its time, so that it closes the output.
phase "Windows tests"
mkdir -p build-logs
log=build-logs/windows-tests.log
status=0
xvfb-run -a -s '-screen 0 1920x1080x24' bash "$self" --on-screen 2>&1 | tee "$log" |
  follow_output --hold-summary || status=$?
skip_reasons "$build"
if [ "$status" -eq 0 ]; then
  phase_done
else
  phase_on_exit "$status"
  phase_name=""
fi
sed -n '/^[0-9]*% tests passed, /,$p' "$log"
exit "$status"

#!/usr/bin/env bash
# Builds the Windows programs and tests (the core: model, pixels, render, the app on the in-memory
# window system; and the Win32 backend in real windows), then runs them under wine: the smoke
# test drives the real telvar.exe, then CTest runs the tests. The output ends with CTest's summary.
#
# Everything runs in one wine setup in build-windows/wine (nothing of the user's is touched, and
# a fresh clone starts from a clean one) on one virtual screen: console programs and windows
# alike, so the one setup serves them all.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
build=build-windows

# Wine turns Windows' UTF-16 names into Unix names in the character set of the locale: without
# UTF-8 (LANG unset, C, POSIX, a locale that is not installed) a name beyond ASCII cannot be made
# and the file cannot be created. Debian always has C.UTF-8.
export LC_ALL=C.UTF-8
export WINEPREFIX="$PWD/$build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or a browser engine

if [ "${1:-}" = --on-screen ]; then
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
bash scripts/build-windows.sh -DBUILD_TESTING=ON
phase_done

# CTest's summary is held back until the phase has said its time, so that it closes the output.
phase "Windows tests"
mkdir -p build-logs
log=build-logs/windows-tests.log
status=0
xvfb-run -a -s '-screen 0 1920x1080x24' bash "$self" --on-screen 2>&1 | tee "$log" |
  awk '/^[0-9]+% tests passed, / { held = 1 } !held { print; fflush() }' || status=$?
if [ "$status" -eq 0 ]; then
  phase_done
else
  phase_on_exit "$status"
  phase_name=""
fi
sed -n '/^[0-9]*% tests passed, /,$p' "$log"
exit "$status"

#!/usr/bin/env bash
# Builds the core tests (model, pixels, render, app on the in-memory window system) for Windows
# and runs them under wine, so the core is proved on the Windows C runtime and file API too.
# The output ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-windows.sh -DBUILD_TESTING=ON
build=build-windows

# A wine setup of our own inside the build folder: nothing of the user's is touched, and a
# fresh clone starts from a clean one. Console programs need no screen; the tests that open
# windows bring a virtual screen and a wine setup of their own.
export WINEPREFIX="$PWD/$build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or a browser engine
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
fi
trap 'wineserver --kill >/dev/null 2>&1 || true' EXIT
bash scripts/smoke-windows.sh "$build/app/telvar.exe"  # the real exe, driven on a virtual screen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

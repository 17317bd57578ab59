#!/usr/bin/env bash
# Runs a Windows test program that opens windows under wine, on a virtual screen, in the given
# wine setup. scripts/test-windows.sh runs all the Windows tests on one virtual screen and names
# it in TELVAR_WINE_SCREEN: then the program uses that screen and the wine setup the console
# tests share (one wine per setup serves one screen). Run on its own, it starts a screen of its
# own and ends its wine when done.
# Usage: in_virtual_screen.sh WINE-SETUP-FOLDER PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or a browser engine
export LC_ALL=C.UTF-8  # wine makes Unix names in the locale's character set: UTF-8 holds them all
mkdir -p "$WINEPREFIX"
if [ -n "${TELVAR_WINE_SCREEN:-}" ] && [ "${TELVAR_WINE_SCREEN}" = "${DISPLAY:-}" ]; then
  exec wine "$@"
fi
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
xvfb-run -a -s '-screen 0 1920x1080x24' wine "$@"

#!/usr/bin/env bash
# Runs a Windows test program that opens windows: under wine, on a virtual screen of its own,
# in a wine setup of its own (the console tests share theirs, which has no screen).
# Usage: in_virtual_screen.sh WINE-SETUP-FOLDER PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install .NET or a browser engine
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
xvfb-run -a -s '-screen 0 1920x1080x24' wine "$@"

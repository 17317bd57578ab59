#!/usr/bin/env bash
# Runs a Windows test program under wine on a screen of the given DPI (144 is a display scaled to
# 150%), in a wine setup of its own made for that DPI, so that the setup the other tests share
# keeps 96. On the virtual screen scripts/test-windows.sh names (TELVAR_WINE_SCREEN), else on one
# of its own. Its wine is ended when the program ends.
# Usage: at_dpi.sh WINE-SETUP-FOLDER DPI PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX=$1
dpi=$2
shift 2
export WINEDEBUG=-all
# No offer to install .NET or a browser engine, and no menu entries or file types made for the
# desktop (winemenubuilder).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
if [ -z "${TELVAR_WINE_SCREEN:-}" ] || [ "${TELVAR_WINE_SCREEN}" != "${DISPLAY:-}" ]; then
  # A screen of its own, where this script runs again.
  exec xvfb-run -a -s '-screen 0 1920x1080x24' env TELVAR_WINE_SCREEN=own \
    bash -c 'export TELVAR_WINE_SCREEN=$DISPLAY; exec bash "$@"' at_dpi "$0" "$WINEPREFIX" "$dpi" "$@"
fi
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then wineboot --init >/dev/null 2>&1; fi
# The screen's DPI as the display settings set it; wine reads it when it starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -k >/dev/null 2>&1 || true
wineserver -w
wine "$@"

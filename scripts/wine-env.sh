# shellcheck shell=bash
# Sourced by scripts/test-windows.sh and scripts/smoke-windows.sh: the one wine setup the Windows
# tests share, in the Windows build folder given as $1, and everything wine writes kept there.
#   source scripts/wine-env.sh BUILD-FOLDER
export WINEPREFIX=$1/wine
export WINEDEBUG=-all
# No offer to install .NET or a browser engine, and no menu entries, icons or file types made for
# the desktop (winemenubuilder).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine turns Windows' UTF-16 names into Unix names in the character set of the locale: without
# UTF-8 (LANG unset, C, POSIX, a locale that is not installed) a name beyond ASCII cannot be made
# and the file cannot be created. Debian always has C.UTF-8.
export LC_ALL=C.UTF-8
# Nothing of the user's is touched: what wine writes in the home folder (the Windows user's
# Desktop and Documents are links to it; fonts' caches, desktop entries) goes to a home of its own,
# and its temporary files and its server's socket folder (TMPDIR/wine-XXXXXX) to a folder of its
# own, both in the build folder.
export HOME=$1/wine-home TMPDIR=$1/wine-tmp
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$WINEPREFIX" "$HOME" "$TMPDIR"

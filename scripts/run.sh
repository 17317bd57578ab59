#!/usr/bin/env bash
# Installs what is missing, builds telvar, telvar-mac and telvar-cli in build/ and starts telvar.
# Arguments go to telvar (a project file to open at start-up) and are taken from the folder this
# was called in. With nothing to install or build it starts at once: one package query, no
# configure step once build/ is configured, and one build call.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
missing=0
bash "$root/scripts/install-deps.sh" --check linux || missing=$?
[ "$missing" -eq 0 ] || [ "$missing" -eq 3 ] || exit 1

if [ "$(uname -s)" = Linux ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "telvar is a window program and found no display. Run it from a desktop session, or try it on a virtual screen: xvfb-run bash scripts/run.sh" >&2
  if ! command -v xvfb-run >/dev/null; then
    echo "(xvfb-run comes with the packages xvfb and xauth.)" >&2
  fi
  exit 1
fi

[ "$missing" -eq 0 ] || bash "$root/scripts/install-deps.sh" linux
build="$root/build"
# Tests and benchmarks need more packages (scripts/test.sh builds them in build-test/).
if [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTELVAR_BUILD_BENCH=OFF >/dev/null
fi
# Built this way, everything is the three programs and their libraries.
cmake --build "$build"
exec "$build/app/telvar" "$@"

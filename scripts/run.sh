#!/usr/bin/env bash
# Installs what is missing, builds telvar, telvar-mac and telvar-cli in build/ and starts telvar.
# Arguments go to telvar (a project file to open at start-up) and are taken from the folder this
# was called in. With nothing to install or build it starts at once: one package query, no
# configure step once build/ is configured, and one build call.
#
# The build belongs to the tree's owner. Run as root in another user's tree, this installs as root
# and builds as that user, so that no file of root's is left in the tree; telvar then starts as
# root, on root's display. Without a display it still installs and builds, so that the next run
# starts at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/writable.sh"
build="$root/build"

# Configures build/ once and builds it, as the user running this.
build_programs() {
  refuse_unwritable "$build" "$root/build-logs"
  # Tests and benchmarks need more packages (scripts/test.sh builds them in build-test/).
  if [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DTELVAR_BUILD_BENCH=OFF >/dev/null
  fi
  # Built this way, everything is the three programs and their libraries.
  cmake --build "$build"
}
if [ "${1:-}" = --build-as-owner ]; then
  build_programs
  exit
fi

missing=0
bash "$root/scripts/install-deps.sh" --check linux || missing=$?
[ "$missing" -eq 0 ] || [ "$missing" -eq 3 ] || exit 1

owner=$(stat -c %u "$root")
if [ "$(id -u)" -eq 0 ] && [ "$owner" -ne 0 ]; then
  owner_name=$(getent passwd "$owner" | cut -d: -f1 || true)
  if [ -z "$owner_name" ]; then
    echo "$root belongs to user id $owner, who has no account here: built as root, the tree would hold files its owner cannot change. Run this command as the tree's owner, or in a copy of the tree that root owns." >&2
    exit 1
  fi
  if [ "$missing" -eq 3 ]; then
    # apt's log is the owner's file, written by root.
    runuser -u "$owner_name" -- mkdir -p "$root/build-logs"
    runuser -u "$owner_name" -- touch "$root/build-logs/install.log"
    bash "$root/scripts/install-deps.sh" linux
  fi
  echo "$root belongs to $owner_name: building as $owner_name"
  runuser -u "$owner_name" -- bash "$root/scripts/run.sh" --build-as-owner
else
  [ "$missing" -eq 0 ] || bash "$root/scripts/install-deps.sh" linux
  build_programs
fi

if [ "$(uname -s)" = Linux ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "telvar is a window program and found no display. Run it from a desktop session, or try it on a virtual screen: xvfb-run bash scripts/run.sh" >&2
  if ! command -v xvfb-run >/dev/null; then
    echo "(xvfb-run comes with the packages xvfb and xauth.)" >&2
  fi
  exit 1
fi
exec "$build/app/telvar" "$@"

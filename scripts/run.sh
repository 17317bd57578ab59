#!/usr/bin/env bash
# Installs what is missing, builds telvar and starts it. Arguments go to telvar (a project file
# to open at start-up) and are taken from the folder this was called in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target telvar telvar-mac telvar-cli
exec "$root/build/app/telvar" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds telvar and starts it. Arguments go to telvar
# (a project file to open at start-up).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target telvar telvar-mac telvar-cli
exec ./build/app/telvar "$@"

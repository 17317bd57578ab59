#!/usr/bin/env bash
# Cross-builds the Windows programs on Debian 12 with mingw-w64 into build-windows/, statically
# linked: the exes need no DLLs beyond the system's. Installs what is missing first. Extra
# arguments go to the CMake configure step, e.g. -DBUILD_TESTING=ON to build the tests too
# (scripts/test-windows.sh does that).
set -euo pipefail
cd "$(dirname "$0")/.."

# The cross compiler, GoogleTest's sources, and wine with a virtual screen for the tests.
bash scripts/install-deps.sh windows

build=build-windows
cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"

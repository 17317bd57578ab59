#!/usr/bin/env bash
# Cross-builds the Windows programs on Debian 12 with mingw-w64 into build-windows/, statically
# linked: the exes need no DLLs beyond the system's. Installs what is missing first. Extra
# arguments go to the CMake configure step, e.g. -DBUILD_TESTING=ON to build the tests too
# (scripts/test-windows.sh does that).
set -euo pipefail
cd "$(dirname "$0")/.."

# The cross compiler and GoogleTest's sources build; wine, and a virtual screen for the tests
# that open windows, run the tests.
packages=(cmake make g++-mingw-w64-x86-64 googletest wine wine64 xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=build-windows
cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"

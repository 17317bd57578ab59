#!/usr/bin/env bash
# Installs, on Debian 12, whatever telvar needs to build, test and run that is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
  # The fuzz target and the checks against a real ANSI renderer.
  clang libclang-rt-14-dev ansilove
  # The Windows build and its tests: the cross compiler, GoogleTest's sources, wine, a screen.
  g++-mingw-w64-x86-64 googletest wine wine64 xvfb xauth xdotool x11-utils
)
# Only what is not installed yet, so that a ready machine needs no network.
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

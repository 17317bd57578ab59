#!/usr/bin/env bash
# Installs, on Debian 12, the packages one of telvar's commands needs that are not installed yet.
#
# Usage: install-deps.sh [--check] GROUP
#   linux    build and run telvar, telvar-mac and telvar-cli (scripts/run.sh)
#   windows  cross-build telvar.exe, its tests, and run them under wine (scripts/build-windows.sh,
#            scripts/test-windows.sh)
#   package  build and check the Debian package (scripts/package-deb.sh, scripts/test-package.sh)
#   all      everything the test command builds and runs (scripts/test.sh)
# --check installs nothing: exit code 0 when nothing is missing, 3 when packages are missing
# that this user can install (as root or through sudo), and 1 with a message when they are
# missing and this user has no way to install them.
#
# A ready machine needs no network and no root. apt's own output goes to a log named on screen.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Every package and the groups that need it.
package_groups=(
  "build-essential       linux windows"
  "cmake                 linux windows"
  "ninja-build           linux"  # a build with nothing to do takes milliseconds (scripts/run.sh)
  "pkg-config            linux"
  "qt6-base-dev          linux"
  "libgl-dev             linux"  # Qt's CMake files look for OpenGL
  "unifont               linux windows"  # GNU Unifont: the build makes the code-page-437 font from it
  "libpng-dev            linux windows"  # telvar-cli; the Windows smoke test compares with its files
  "libjpeg62-turbo-dev   linux"  # telvar-cli reads JPEG pictures
  "libgtest-dev"
  "libgmock-dev"
  "libbenchmark-dev"
  "libvterm-dev"         # the export for terminals read back through a terminal emulator
  "clang"                # the fuzz target
  "libclang-rt-14-dev"
  "llvm-14"              # llvm-symbolizer: a finding of the fuzz run or the sanitizers names functions and lines
  "ansilove"             # the converter's output checked against a real ANSI renderer
  "dosfstools"           # a FAT image for the test that saves on a file system refusing owner and mode
  "fusefat"              # mounts that image in user space, where the kernel has no FAT driver
  "dpkg-dev              package"  # dpkg-shlibdeps: the Debian package's dependencies (scripts/package-deb.sh)
  "lintian               package"  # checks the Debian package
  "desktop-file-utils    package"  # desktop-file-validate
  "appstream             package"  # appstreamcli validate: the metainfo
  "debootstrap           package"  # a fresh Debian 12 root to install the package in (scripts/test-package.sh)
  "g++-mingw-w64-x86-64  windows"
  "googletest            windows"  # sources, built with the cross compiler
  "wine                  windows"
  "wine64                windows"
  "xvfb                  windows"  # a virtual screen for the tests that open windows
  "xauth                 windows"
  "xdotool               windows"  # drives telvar.exe in the smoke test
  "nsis                  windows"  # makes the installer (scripts/package-windows.sh)
  "icoutils              windows"  # reads the icon and the version back out of telvar.exe
)

check_only=0
if [ "${1:-}" = --check ]; then
  check_only=1
  shift
fi
group=${1:-}
case "$group" in
  linux | windows | package | all) ;;
  *)
    echo "usage: $0 [--check] linux|windows|package|all" >&2
    exit 2
    ;;
esac

wanted=()
for line in "${package_groups[@]}"; do
  read -r package groups <<<"$line"
  if [ "$group" = all ] || [[ " $groups " == *" $group "* ]]; then
    wanted+=("$package")
  fi
done

# One query for all of them: this runs at every start of telvar.
installed=" $(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
  awk '$NF == "installed" { printf "%s ", $1 }' || true)"
missing=()
for package in "${wanted[@]}"; do
  [[ "$installed" == *" $package "* ]] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Through sudo the front end must be set for apt itself: sudo drops the caller's environment.
if [ "$(id -u)" -eq 0 ]; then
  as_root=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null; then
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
  install_line="apt-get update && apt-get install --no-install-recommends ${missing[*]}"
  echo "telvar needs these packages, which are not installed: ${missing[*]}" >&2
  echo "Installing them takes root, and this system has no sudo. Install them as root (su asks for root's password), then run this command again:" >&2
  echo "  su -c '$install_line'" >&2
  echo "(In a root shell: $install_line)" >&2
  exit 1
fi
[ "$check_only" -eq 1 ] && exit 3

log_dir="$root/build-logs"
mkdir -p "$log_dir"
log="$log_dir/install.log"
echo "Installing ${#missing[@]} packages: ${missing[*]}"
echo "(apt's output goes to $log)"
# sudo asks for the password now, before apt runs in the background and the progress lines begin.
if [ "${as_root[0]}" = sudo ] && ! sudo -v; then
  echo "Installing takes root: sudo refused. As root, run: apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
{
  echo "=== $(date '+%F %T') install-deps.sh $group: ${missing[*]}"
  "${as_root[@]}" apt-get update -q &&
    "${as_root[@]}" apt-get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "${missing[@]}"
} >>"$log" 2>&1 &
apt_job=$!
# apt takes minutes on a fresh machine: every 10 s a line with the time so far and apt's latest
# step (a download, a package unpacked or set up).
started=$SECONDS
next=$((started + 10))
while kill -0 "$apt_job" 2>/dev/null; do
  sleep 1
  if [ "$SECONDS" -ge "$next" ] && kill -0 "$apt_job" 2>/dev/null; then
    echo "  installing, $((SECONDS - started)) s: $(tail -n 1 "$log" | cut -c 1-110)"
    next=$((SECONDS + 10))
  fi
done
status=0
wait "$apt_job" || status=$?
if [ "$status" -ne 0 ]; then
  echo "Installing failed (apt-get exit code $status). The end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
echo "Installed ${#missing[@]} packages in $((SECONDS - started)) s"

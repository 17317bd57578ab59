#!/usr/bin/env bash
# Builds the Debian package build-deb/telvar_VERSION_amd64.deb from a Release build without tests
# or benchmarks, with Debian's build flags (hardening included), and checks it: lintian with no
# errors, and desktop-file-validate and appstreamcli on the files as the package holds them.
# bash scripts/test-package.sh then installs it into a fresh Debian 12 root and removes it again.
#
# Usage: package-deb.sh [BUILD-FOLDER]   (default build-deb/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-deb}")"
bash "$root/scripts/install-deps.sh" linux
bash "$root/scripts/install-deps.sh" package
umask 022  # the package's files and folders as Debian wants them, whatever the caller's umask

# Every hardening Debian has, immediate binding (bindnow) included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DTELVAR_BUILD_BENCH=OFF -DTELVAR_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DTELVAR_DEBIAN_PACKAGE=ON "-DCMAKE_CXX_FLAGS=$cflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
  >/dev/null
cmake --build "$build"
rm -f "$build"/telvar_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/telvar_*_amd64.deb)
deb="${debs[0]}"
[ -f "$deb" ] || {
  echo "cpack made no telvar_*_amd64.deb in $build" >&2
  exit 1
}

echo "== lintian"
lintian --fail-on error --display-info "$deb"
echo "== desktop-file-validate and appstreamcli, on the files the package holds"
contents="$(mktemp -d)"
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents/usr/share/applications/org.telvar.Telvar.desktop"
appstreamcli validate --no-net "$contents/usr/share/metainfo/org.telvar.Telvar.metainfo.xml"
echo "$deb ($(du -k "$deb" | cut -f1) KiB)"

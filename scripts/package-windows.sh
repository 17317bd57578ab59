#!/usr/bin/env bash
# Makes the Windows packages of the built telvar.exe in build-windows/ (scripts/build-windows.sh;
# run here first when that folder is not set up):
#   telvar-setup-VERSION.exe    the installer (NSIS, packaging/windows/telvar.nsi)
#   telvar-VERSION-windows.zip  the portable folder: telvar.exe, LICENSE.txt,
#                               THIRD-PARTY-NOTICES.txt and README.txt
# VERSION is the project's, as CMake has it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-windows

if [ -f "$build/CMakeCache.txt" ]; then
  # Brings telvar.exe up to date in the folder as it is set up (with the tests or without).
  cmake --build "$build" --target telvar -j"$(nproc)" >/dev/null
else
  bash scripts/build-windows.sh
fi
command -v makensis >/dev/null || bash scripts/install-deps.sh windows

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package: no project version in $build/CMakeCache.txt" >&2; exit 1; }

# The files as Windows users read them: .txt names and CRLF line ends, for every editor.
stage=$build/package/telvar-$version
rm -rf "$build/package"
mkdir -p "$stage"
cp "$build/app/telvar.exe" "$stage/"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed 's/$/\r/' THIRD-PARTY-NOTICES >"$stage/THIRD-PARTY-NOTICES.txt"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' packaging/windows/README.txt.in >"$stage/README.txt"

installer=$build/telvar-setup-$version.exe
makensis -V2 -NOCD "-DVERSION=$version" "-DSTAGE=$PWD/$stage" "-DICON=$PWD/app/telvar.ico" \
  "-DOUTFILE=$PWD/$installer" packaging/windows/telvar.nsi
echo "package: $installer"

zip=$build/telvar-$version-windows.zip
rm -f "$zip"
(cd "$build/package" && cmake -E tar cf "../../$zip" --format=zip "telvar-$version")
echo "package: $zip"

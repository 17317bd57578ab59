#!/usr/bin/env bash
# Installs the Debian package into a fresh minimal Debian 12 root with apt-get, as a user would,
# starts telvar-cli --version and telvar on a virtual screen there, checks the manual page and
# the file type, then purges it and checks that none of its files and none of the packages it
# brought in are left. Root only (chroot and mounts), and it needs the network
# (deb.debian.org). The root and its packages are kept in build-deb/package-test-cache/, so
# that a later run downloads nothing it has; that folder may be removed at any time.
#
# Usage: test-package.sh [PACKAGE.deb]   (default: build-deb/telvar_*_amd64.deb, made by
#                                          scripts/package-deb.sh when there is none)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-deb"
if [ "$(id -u)" -ne 0 ]; then
  echo "test-package.sh makes a Debian root and runs programs in it with chroot: run it as root" >&2
  echo "(sudo bash scripts/test-package.sh)." >&2
  exit 1
fi
started=$SECONDS
phase() { echo "== $(date +%T) [$((SECONDS - started)) s] $*"; }

deb="${1:-}"
if [ -z "$deb" ]; then
  debs=("$build"/telvar_*_amd64.deb)
  [ -f "${debs[0]}" ] || bash "$root/scripts/package-deb.sh" >/dev/null
  debs=("$build"/telvar_*_amd64.deb)
  deb="${debs[0]}"
fi
deb="$(realpath "$deb")"
version="$(dpkg-deb -f "$deb" Version)"
command -v debootstrap >/dev/null || bash "$root/scripts/install-deps.sh" package

cache="$build/package-test-cache"
mkdir -p "$cache/debootstrap" "$cache/apt/partial"
target="$(mktemp -d "$build/package-test-root.XXXXXX")"
mounted=()
# On every way out: unmount what was mounted, innermost first, and remove the root only when
# nothing is mounted in it any more.
cleanup() {
  local status=$? i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  if findmnt -rn -o TARGET | grep -q "^$target/"; then
    echo "test-package.sh: $target still has mounts; it is left in place" >&2
  else
    rm -rf --one-file-system "$target"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mount_in() {
  mount "$@"
  mounted+=("${*: -1}")
}

# A fresh minimal root: debootstrap's, kept as a tar file for a week so that later runs unpack
# it in seconds instead of installing its packages again (debootstrap takes most of a minute
# even with its downloads cached).
base="$cache/bookworm-minbase.tar"
if [ -n "$(find "$base" -mtime -7 2>/dev/null)" ]; then
  phase "a fresh minimal root: debootstrap's of $(date -r "$base" +%F), unpacked"
  tar -C "$target" --numeric-owner -xpf "$base"
else
  phase "debootstrap --variant=minbase bookworm"
  if ! debootstrap --variant=minbase --cache-dir="$cache/debootstrap" bookworm "$target" \
    http://deb.debian.org/debian >"$build/package-test-debootstrap.log" 2>&1; then
    echo "debootstrap failed; the end of $build/package-test-debootstrap.log:" >&2
    tail -n 20 "$build/package-test-debootstrap.log" >&2
    exit 1
  fi
  tar -C "$target" --numeric-owner -cpf "$base.new" . && mv "$base.new" "$base"
fi
cat >"$target/etc/apt/sources.list" <<'LIST'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
cp /etc/resolv.conf "$target/etc/resolv.conf"
mount_in -t proc proc "$target/proc"
mount_in -t sysfs sys "$target/sys"
mount_in --bind /dev "$target/dev"
mount_in --bind /dev/pts "$target/dev/pts"
# apt's downloads stay in the cache for the next run.
mount_in --bind "$cache/apt" "$target/var/cache/apt/archives"

in_root() {
  chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
apt_log="$build/package-test-apt.log"
: >"$apt_log"
quiet_apt() {
  in_root apt-get -y -q -o Dpkg::Use-Pty=0 "$@" >>"$apt_log" 2>&1 || {
    echo "apt-get $* failed; the end of $apt_log:" >&2
    tail -n 20 "$apt_log" >&2
    exit 1
  }
}

# What the checks need, which is no part of the package: a virtual screen, a tool that waits
# for the window, the manual reader, and the desktop's file-type and entry databases.
phase "apt-get install the tools of the check"
quiet_apt update
quiet_apt install --no-install-recommends xvfb xauth xdotool man-db xdg-utils \
  shared-mime-info desktop-file-utils
in_root dpkg-query -W -f='${Package}\n' | sort >"$target/tmp/before"

phase "apt-get install ./$(basename "$deb")"
cp "$deb" "$target/tmp/"
# Without the packages it only recommends: what it depends on must be enough to open the window.
quiet_apt install --no-install-recommends "./tmp/$(basename "$deb")"
in_root dpkg-query -W -f='${Package}\n' | sort >"$target/tmp/with-telvar"
echo "   telvar and $(($(comm -13 "$target/tmp/before" "$target/tmp/with-telvar" | wc -l) - 1)) packages it needs"
in_root dpkg -L telvar >"$target/tmp/files"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

phase "telvar-cli --version, man telvar-cli, telvar on a virtual screen"
said="$(in_root telvar-cli --version)" || fail "telvar-cli --version exited $?"
[ "$said" = "telvar-cli $version" ] || fail "telvar-cli --version said \"$said\", not \"telvar-cli $version\""
page="$(in_root man -P cat telvar-cli 2>&1)" || fail "man telvar-cli exited $?"
for words in "EXIT STATUS" "--version" "--sauce"; do
  grep -qF -- "$words" <<<"$page" || fail "man telvar-cli does not say \"$words\""
done
# The window appears (xdotool waits for a window of that name), then telvar is closed.
window="$(in_root timeout 60 xvfb-run -a sh -c \
  'telvar & telvar=$!; xdotool search --sync --name "^TELVAR: " getwindowname; kill $telvar; wait $telvar; true' \
  2>&1)" || fail "no telvar window appeared within 60 s: $window"
grep -q "^TELVAR: " <<<"$window" || fail "telvar's window was not found: $window"
echo "   window: $(grep "^TELVAR: " <<<"$window" | head -n 1)"

phase "the file type and the desktop entry, registered by dpkg's triggers"
in_root grep -q '^[0-9]*:application/x-telvar-project:\*\.ast$' /usr/share/mime/globs2 ||
  fail "*.ast is not application/x-telvar-project in the MIME database"
default="$(in_root xdg-mime query default application/x-telvar-project)"
[ "$default" = org.telvar.Telvar.desktop ] ||
  fail "xdg-mime gives \"$default\" for application/x-telvar-project, not org.telvar.Telvar.desktop"

phase "apt-get purge telvar, apt-get autoremove --purge"
quiet_apt purge telvar
quiet_apt autoremove --purge
in_root dpkg-query -W -f='${Package}\n' | sort >"$target/tmp/after"
# Each of the package's paths must be gone, unless another package owns it (a shared folder).
while IFS= read -r path; do
  [ "$path" != /. ] || continue  # the root folder, in the list of a package built by dpkg-deb -b
  if [ -e "$target$path" ] || [ -L "$target$path" ]; then
    in_root dpkg -S "$path" >/dev/null 2>&1 || fail "$path is left behind"
  fi
done <"$target/tmp/files"
left="$(comm -13 "$target/tmp/before" "$target/tmp/after" | tr '\n' ' ')"
[ -z "$left" ] || fail "packages left installed: $left"
in_root grep -q 'x-telvar-project' /usr/share/mime/globs2 &&
  fail "the MIME database still knows application/x-telvar-project"

phase "done"
if [ "$failures" -ne 0 ]; then
  echo "test-package.sh: $failures checks failed" >&2
  exit 1
fi
echo "The package installs, runs and is removed without a trace ($((SECONDS - started)) s)."

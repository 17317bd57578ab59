#!/usr/bin/env bash
# Tests the Windows packages under wine, as a user and as Windows would use them: the packages
# are made (scripts/package-windows.sh); telvar.exe carries its icon and version; the portable
# zip holds the exe, the licence, the notices and the read-me; a silent install for the current
# user writes the files, the Start-menu entry, the *.ast file type and the entry in the list of
# programs; the installed exe passes the smoke test; a silent install for all users goes beside
# it; a project opens in telvar through the file type; each uninstaller, run as Windows runs it
# (its QuietUninstallString), takes away its own installation and nothing else, and leaves no
# file, no shortcut and no key (an *.ast type that another program took over stays that
# program's).
#
# Runs in the wine setup of the Windows tests (build-windows/wine) on a virtual screen of its own
# unless scripts/test-windows.sh gives it one. Every step says what it does as it starts.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$self")/.."
root=$PWD
build=build-windows

if [ -z "${TELVAR_SMOKE_SCREEN:-}" ]; then
  export TELVAR_SMOKE_SCREEN=1
  exec xvfb-run -a -s '-screen 0 1920x1080x24' bash "$self" "$@"
fi

# The smoke test's wine setup (scripts/smoke-windows.sh): the installed exe must be in it.
# It keeps everything wine writes in the build folder, also when this test runs on its own.
source "$root/scripts/wine-env.sh" "$root/$build"

start=$SECONDS
step() { echo "installer: [$((SECONDS - start)) s] $*"; }
said_why=0
fail() {
  echo "installer: FAIL: $*" >&2
  said_why=1
  exit 1
}
# A command that fails where no check expects it ends the test too (set -e): the last such
# command is noted (set -E: in functions too), and said at the end, so that no failure goes
# unexplained.
failed_command=""
set -E
trap 'failed_command="line $LINENO: \"$BASH_COMMAND\" exited with code $?"' ERR

work=$(mktemp -d)
program=""
cleanup() {
  local status=$?
  if [ "$status" -ne 0 ] && [ "$said_why" -eq 0 ]; then
    echo "installer: FAIL: ${failed_command:-exit code $status}" >&2
  fi
  if [ -n "$program" ] && kill -0 "$program" 2>/dev/null; then kill "$program" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waiting, finding windows, pointing, and the one-cell project (shared with the smoke test).
source "$root/scripts/wine-window.sh"

step "making the packages"
bash scripts/package-windows.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/telvar-setup-$version.exe
built=$build/app/telvar.exe

step "the icon and the version resource of telvar.exe"
wrestool -x -t 14 "$built" -o "$work/telvar.ico" || fail "telvar.exe has no icon"
sizes=$(icotool --list "$work/telvar.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' |
  sort -n | tr '\n' ' ')
[ "$sizes" = "16x16 32x32 48x48 256x256 " ] || fail "telvar.exe's icon has the sizes $sizes"
# The string table of the version resource, UTF-16 names and values, as NAME=VALUE lines.
version_strings=$(wrestool -x --raw -t 16 "$built" | iconv -f UTF-16LE -t UTF-8 -c | tr -c '[:print:]' '\n' |
  grep -v '^$' | awk 'previous != "" { print previous "=" $0 } { previous = $0 }')
for expected in "FileVersion=$version" "ProductVersion=$version" "ProductName=telvar" \
  "OriginalFilename=telvar.exe"; do
  grep -qxF "$expected" <<<"$version_strings" || fail "the version resource lacks $expected"
done
grep -q '^LegalCopyright=.*GPL-2.0-or-later' <<<"$version_strings" ||
  fail "the version resource names no licence"

step "the portable zip"
(cd "$work" && cmake -E tar xf "$root/$build/telvar-$version-windows.zip")
portable=$work/telvar-$version
listed=$(cd "$work" && find "telvar-$version" -type f | sort | tr '\n' ' ')
[ "$listed" = "telvar-$version/LICENSE.txt telvar-$version/README.txt telvar-$version/THIRD-PARTY-NOTICES.txt telvar-$version/telvar.exe " ] ||
  fail "the zip holds $listed"
cmp "$built" "$portable/telvar.exe" || fail "the zip's telvar.exe is not the one built"
grep -q "^telvar $version for Windows" "$portable/README.txt" || fail "README.txt does not name version $version"
! grep -q '@[A-Z]*@' "$portable/README.txt" || fail "README.txt has a placeholder left"
cmp <(sed 's/$/\r/' LICENSE) "$portable/LICENSE.txt" || fail "LICENSE.txt is not LICENSE with CRLF line ends"
rm -rf "$portable"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  step "setting up the wine folder $WINEPREFIX (once)"
  wineboot --init >/dev/null 2>&1
fi

# The registry, read through wine's reg.exe.
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\telvar'
# The value $3 (empty: the default value) of key $2 under root $1 (HKCU, HKLM or HKCR), or
# exit code 1 when the key or the value is not there.
reg_value() {
  local query
  if [ -z "$3" ]; then
    query=$(wine reg query "$1\\$2" /ve 2>/dev/null | tr -d '\r') || return 1
  else
    query=$(wine reg query "$1\\$2" /v "$3" 2>/dev/null | tr -d '\r') || return 1
  fi
  # "    NAME    REG_SZ    VALUE": the value is what follows the type.
  sed -n 's/^    .*    REG_[A-Z_]*    \{0,1\}//p' <<<"$query" | head -1
  grep -q '    REG_' <<<"$query"
}
key_exists() { wine reg query "$1\\$2" >/dev/null 2>&1; }
expect_value() {  # root key value expected
  local got
  got=$(reg_value "$1" "$2" "$3") || fail "$1\\$2 has no value ${3:-(default)}"
  [ "$got" = "$4" ] || fail "$1\\$2 ${3:-(default)} is \"$got\", not \"$4\""
}
# A Windows folder of wine's, from the environment of a Windows program (%LOCALAPPDATA% and so on).
windows_folder() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }

local_app_data=$(windows_folder LOCALAPPDATA)
app_data=$(windows_folder APPDATA)
program_data=$(windows_folder ProgramData)
program_files=$(windows_folder ProgramW6432)
[ -n "$local_app_data" ] && [ -n "$program_files" ] || fail "wine names no user or program folders"

# What each mode installs where: the folder, the Start menu's shortcut, the registry root.
current_user_folder="$local_app_data\\Programs\\telvar"
current_user_shortcut="$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\telvar.lnk"
all_users_folder="$program_files\\telvar"
all_users_shortcut="$program_data\\Microsoft\\Windows\\Start Menu\\Programs\\telvar.lnk"
installed_files=(telvar.exe LICENSE.txt THIRD-PARTY-NOTICES.txt uninstall.exe)

# Runs the installer with the arguments given and waits until it has ended. `wine SETUP` can
# return while the installer's last steps still run (it once did in a fresh Debian root, where
# the uninstall entry's last value was not there yet), so this waits for the wine server too,
# which ends a few seconds after its last program.
install() {
  wine "$setup" "$@" || fail "the installer exited with code $?"
  timeout 60 wineserver -w || true
}

# Runs the quiet uninstaller registered under root $1 as Windows does, and waits for it: the
# uninstaller copies itself to a temporary folder, starts the copy and ends at once; the copy
# removes the entry in the list of programs last.
uninstall() {
  local command exe
  command=$(reg_value "$1" "$uninstall_key" QuietUninstallString) || fail "$1 has no QuietUninstallString"
  [[ "$command" =~ ^\"([^\"]+)\"\ /S$ ]] || fail "QuietUninstallString \"$command\" is not \"EXE\" /S"
  exe=${BASH_REMATCH[1]}
  wine "$exe" /S || fail "the uninstaller $exe exited with code $?"
  wait_for 120 eval "! key_exists $1 '$uninstall_key'" || fail "the uninstaller did not finish in 120 s"
  # The copy ends after its last step.
  timeout 60 wineserver -w || true
}

# Nothing of telvar under root $1 and in folder $2 with shortcut $3.
expect_nothing_left() {
  local key
  for key in "$uninstall_key" 'Software\Classes\telvar.project' 'Software\Classes\.ast'; do
    if key_exists "$1" "$key"; then fail "$1\\$key is left: $(wine reg query "$1\\$key" /s | tr -d '\r')"; fi
  done
  [ ! -e "$(unix_path "$2")" ] || fail "$2 is left: $(ls -A "$(unix_path "$2")")"
  [ ! -e "$(unix_path "$3")" ] || fail "the shortcut $3 is left"
}

# An earlier run that failed may have left an installation or parts of one (it said why): they
# are removed by hand, not by an uninstaller that may be the fault, so that this run starts clean.
for hive in HKCU HKLM; do
  for key in "$uninstall_key" 'Software\Classes\telvar.project' 'Software\Classes\.ast'; do
    if key_exists "$hive" "$key"; then
      step "removing $hive\\$key, left by an earlier run"
      wine reg delete "$hive\\$key" /f >/dev/null 2>&1
    fi
  done
done
for left in "$current_user_folder" "$current_user_shortcut" "$all_users_folder" "$all_users_shortcut"; do
  if [ -e "$(unix_path "$left")" ]; then
    step "removing $left, left by an earlier run"
    rm -rf "$(unix_path "$left")"
  fi
done
expect_nothing_left HKCU "$current_user_folder" "$current_user_shortcut"
expect_nothing_left HKLM "$all_users_folder" "$all_users_shortcut"

# Checks the installation of the mode with registry root $1, folder $2 and shortcut $3.
expect_installed() {
  local hive=$1 folder=$2 shortcut=$3 file
  for file in "${installed_files[@]}"; do
    [ -f "$(unix_path "$folder\\$file")" ] || fail "$folder\\$file was not installed"
  done
  cmp "$built" "$(unix_path "$folder\\telvar.exe")" || fail "the installed telvar.exe is not the one built"
  [ -f "$(unix_path "$shortcut")" ] || fail "no Start-menu shortcut $shortcut"
  # A shell link holds its target's path, in the local code page and in UTF-16.
  strings "$(unix_path "$shortcut")" | grep -qiF "$folder\\telvar.exe" ||
    fail "the shortcut $shortcut does not lead to $folder\\telvar.exe"

  expect_value "$hive" 'Software\Classes\.ast' "" telvar.project
  key_exists "$hive" 'Software\Classes\.ast\OpenWithProgids' || fail "no OpenWithProgids for *.ast"
  expect_value "$hive" 'Software\Classes\telvar.project\shell\open\command' "" "\"$folder\\telvar.exe\" \"%1\""
  expect_value "$hive" 'Software\Classes\telvar.project\DefaultIcon' "" "$folder\\telvar.exe,0"

  expect_value "$hive" "$uninstall_key" DisplayName telvar
  expect_value "$hive" "$uninstall_key" DisplayVersion "$version"
  expect_value "$hive" "$uninstall_key" DisplayIcon "$folder\\telvar.exe,0"
  expect_value "$hive" "$uninstall_key" UninstallString "\"$folder\\uninstall.exe\""
  expect_value "$hive" "$uninstall_key" QuietUninstallString "\"$folder\\uninstall.exe\" /S"
  expect_value "$hive" "$uninstall_key" InstallLocation "$folder"
  expect_value "$hive" "$uninstall_key" NoModify 0x1
  expect_value "$hive" "$uninstall_key" NoRepair 0x1
  [ -n "$(reg_value "$hive" "$uninstall_key" Publisher)" ] || fail "no Publisher"
  local size
  size=$(reg_value "$hive" "$uninstall_key" EstimatedSize) || fail "no EstimatedSize"
  # In KiB: the exe alone is over a megabyte.
  [ $((size)) -gt 1024 ] || fail "EstimatedSize $size KiB is less than the exe"
  # What Windows lists, for the log (a failing listing is no failure of the install).
  { wine reg query "$hive\\$uninstall_key" || true; } | tr -d '\r' | sed -n 's/^    /installer:     /p'
}

step "silent install for the current user (/S)"
install /S
expect_installed HKCU "$current_user_folder" "$current_user_shortcut"

step "the installed telvar.exe through the smoke test's steps"
bash scripts/smoke-windows.sh "$(unix_path "$current_user_folder\\telvar.exe")"

step "silent install for all users (/S /AllUsers) beside the current user's"
install /S /AllUsers
expect_installed HKLM "$all_users_folder" "$all_users_shortcut"

# A project opened through the file type, as a double click on it does: telvar starts with the
# file, and its export equals what the Linux build exports for the same project. (Through the
# all-users type: wine's shell reads file types from HKLM alone, where Windows puts the current
# user's HKCU\Software\Classes over them; the current user's keys are checked above.) The project
# has one cell, column 20 of row 3, at level 7 on the default ramp: five little-endian 32-bit
# values.
cli=${TELVAR_CLI:-}
for candidate in build-test/cli/telvar-cli build-smoke/cli/telvar-cli; do
  if [ -z "$cli" ] && [ -x "$candidate" ]; then cli=$candidate; fi
done
[ -n "$cli" ] || fail "no Linux telvar-cli (the smoke test builds one in build-smoke/)"
column=20 row=3
one_cell_project "$work/opened.ast" $column $row 7
"$cli" export "$work/opened.ast" "$work/reference.ans" >/dev/null

title=$telvar_title

step "opening a project through the *.ast file type (start, as a double click does)"
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/telvar  # no recovery offered first
(cd "$work" && exec wine start /wait /unix "$work/opened.ast") >"$work/wine.log" 2>&1 &
program=$!
wait_for 60 telvar_window_or_end && has_window "$title" ||
  fail "the file type started no telvar window; wine said: $(tail -5 "$work/wine.log")"
window=$(window_named "$title")
point_at "$window" 15 10
xdotool click 1
xdotool key Down Down Down Return
wait_for 30 has_window "export ANSI file" || fail "no \"export ANSI file\" requester"
point_at "$(window_named "export ANSI file")" 100 100
xdotool type --delay 20 'Z:'"$(sed 's|/|\\|g' <<<"$work")"'\opened.ans'
xdotool key Return
wait_for 30 file_complete "$work/opened.ans" 1200000 || fail "export wrote no 1,200,000-byte file"
cmp "$work/reference.ans" "$work/opened.ans" ||
  fail "the project opened through its file type exports other art than the Linux build does"
point_at "$window" 15 10
xdotool click 1
xdotool key Down Down Down Down Return
wait_for 30 program_ended || fail "quit did not end the program"
program=""
step "the project opened through the file type: its export equals the Linux build's"

# Another program takes *.ast over for all users: the uninstaller must leave that to it.
wine reg add 'HKLM\Software\Classes\.ast' /ve /d other.project /f >/dev/null

step "silent uninstall for all users, through its QuietUninstallString"
uninstall HKLM
expect_value HKLM 'Software\Classes\.ast' "" other.project
wine reg delete 'HKLM\Software\Classes\.ast' /f >/dev/null
expect_nothing_left HKLM "$all_users_folder" "$all_users_shortcut"
step "the current user's installation is untouched"
expect_installed HKCU "$current_user_folder" "$current_user_shortcut" >/dev/null

step "silent uninstall for the current user, through its QuietUninstallString"
uninstall HKCU
expect_nothing_left HKCU "$current_user_folder" "$current_user_shortcut"
for key in 'Software\Classes\telvar.project' 'Software\Classes\.ast'; do
  if key_exists HKCR "$key"; then fail "HKCR\\$key is left"; fi
done
step "passed: install, file type, smoke test and uninstall, for the current user and for all users"

# shellcheck shell=bash
# Sourced by scripts/smoke-windows.sh and scripts/test-installer.sh: what they need to drive
# telvar.exe on a virtual screen with xdotool, and the one-cell project both open.
#   source scripts/wine-window.sh
# The caller sets $program to the process it started (program_ended asks after it).

# The title of telvar.exe's window.
telvar_title='TELVAR: ANSI shader tool (Vintra 2014 Edition) v0.140708'

# Waits up to $1 seconds for the command after it to succeed, saying every 10 s that it waits.
wait_for() {
  local limit=$1 said=$SECONDS
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    if [ $((SECONDS - said)) -ge 10 ]; then
      echo "  still waiting ($*)"
      said=$SECONDS
    fi
    sleep 0.2
  done
}

# The X window whose name is exactly $1, if one is shown.
window_named() { xdotool search --onlyvisible --name "^$(sed 's/[][\\.*^$()+?{}|]/\\&/g' <<<"$1")\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
file_complete() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -eq "$2" ]; }
program_ended() { ! kill -0 "$program" 2>/dev/null; }
# The window of telvar is up, or the program ended without one.
telvar_window_or_end() { has_window "$telvar_title" || program_ended; }

# Moves the pointer to (x, y) of a window's inner area: keys go to the window under the pointer
# when there is no window manager to give focus.
point_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3))
}

# Writes a project whose only painted cell is (column $2, row $3) at level $4 on the default ramp
# (black, dark grey, light grey, white): five little-endian 32-bit values in the 81-column grid.
one_cell_project() {
  local file=$1 column=$2 row=$3 level=$4
  {
    head -c $(((row * 81 + column) * 20)) /dev/zero
    printf "\\x$(printf %02x "$level")"'\x00\x00\x00\x00\x00\x00\x00\x57\x57\x57\x00\xab\xab\xab\x00\xff\xff\xff\x00'
    head -c $((1621620 - (row * 81 + column + 1) * 20)) /dev/zero
  } >"$file"
}

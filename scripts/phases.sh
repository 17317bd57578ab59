# shellcheck shell=bash
# Sourced by the test scripts: a line as each phase of a long run starts, and one with its time
# (and the time since the whole run started) as it ends or fails.
#   phase "name"; ...commands...; phase_done
# Scripts started from one another share the run's start through TELVAR_RUN_START.

export TELVAR_RUN_START="${TELVAR_RUN_START:-$(date +%s)}"
phase_name=""
phase_started=0

duration() {
  if [ "$1" -ge 60 ]; then echo "$(($1 / 60)) min $(($1 % 60)) s"; else echo "$1 s"; fi
}

phase() {
  phase_name=$1
  phase_started=$(date +%s)
  echo "==> $phase_name"
}

phase_done() {
  local now
  now=$(date +%s)
  echo "==> $phase_name: done in $(duration $((now - phase_started)))" \
    "($(duration $((now - TELVAR_RUN_START))) since the start)"
  phase_name=""
}

phase_on_exit() {
  local status=$1
  if [ "$status" -ne 0 ] && [ -n "$phase_name" ]; then
    echo "==> $phase_name: FAILED after $(duration $(($(date +%s) - phase_started)))" >&2
  fi
}
trap 'phase_on_exit $?' EXIT

# The tests CTest counted as skipped in the build folder $1, each with the reason it gave (CTest
# itself shows no output of a skipped test): "  NAME: REASON". GoogleTest writes the reason on the
# line after "FILE:LINE: Skipped"; CTest's log says a test was skipped after its output.
skip_reasons() {
  local log=$1/Testing/Temporary/LastTest.log reasons
  [ -f "$log" ] || return 0
  reasons=$(awk '/^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, " Test: ") + 7); reason = "" }
    /:[0-9]+: Skipped$/ && reason == "" { getline reason }
    /^Skip regular expression found in output/ && name != "" {
      printf "  %s: %s\n", name, reason == "" ? "(no reason given)" : reason; name = "" }' "$log")
  [ -z "$reasons" ] || printf 'Skipped here, and why:\n%s\n' "$reasons"
}

# Passes a long command's output on a line at a time as it comes, and after 12 s without a line
# says what is still at work: the tests CTest started and has not reported yet, or else the time
# since the last line. With --hold-summary, CTest's summary and what follows are left out (the
# caller shows them at the end).
follow_output() {
  local hold=0 line partial="" held=0 quiet_since=$SECONDS last="" id names shown
  [ "${1:-}" != --hold-summary ] || hold=1
  local -A name_of=() started_at=()
  while :; do
    if IFS= read -r -t 1 line; then
      line=$partial$line partial=""
      [ "$held" -eq 0 ] || continue
      if [ "$hold" -eq 1 ] && [[ $line =~ ^[0-9]+%\ tests\ passed,\  ]]; then
        held=1
        continue
      fi
      printf '%s\n' "$line"
      quiet_since=$SECONDS last=$line
      if [[ $line =~ ^\ *Start\ +([0-9]+):\ (.*)$ ]]; then
        name_of[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
        started_at[${BASH_REMATCH[1]}]=$SECONDS
      elif [[ $line =~ ^\ *[0-9]+/[0-9]+\ Test\ +#([0-9]+):\  ]]; then
        unset "name_of[${BASH_REMATCH[1]}]" "started_at[${BASH_REMATCH[1]}]"
      fi
    elif [ $? -gt 128 ]; then
      partial+=$line  # a line not ended yet when the second was up
    else
      break
    fi
    if [ "$held" -eq 0 ] && [ $((SECONDS - quiet_since)) -ge 12 ]; then
      if [ ${#name_of[@]} -gt 0 ]; then
        names="" shown=0
        for id in "${!name_of[@]}"; do
          [ "$shown" -lt 3 ] || break
          names+="${names:+, }${name_of[$id]} ($((SECONDS - started_at[$id])) s)"
          shown=$((shown + 1))
        done
        [ ${#name_of[@]} -le 3 ] || names+=" and $((${#name_of[@]} - 3)) more"
        echo "  ... still running: $names"
      else
        echo "  ... at work, $((SECONDS - quiet_since)) s${last:+ since: ${last:0:90}}"
      fi
      quiet_since=$SECONDS
    fi
  done
}

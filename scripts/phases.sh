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

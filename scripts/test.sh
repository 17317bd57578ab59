#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs each benchmark once, every Linux test and the fuzz run, then builds the Windows programs
# and runs their tests under wine. Each phase says when it starts and how long it took; apt's and
# the fuzzer's own output go to logs in build-logs/, and no phase is silent for long: the install
# and the fuzz run say every 10 s how far they are. The output ends with CTest's summary of the
# Windows tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phases.sh
source scripts/writable.sh
refuse_unwritable "$PWD"/build-test "$PWD"/build-fuzz "$PWD"/build-windows "$PWD"/build-smoke "$PWD"/build-logs
mkdir -p build-logs

phase install
bash scripts/install-deps.sh all
phase_done

phase "build with the sanitizers (build-test/)"
build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVAR_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" 2>&1 | follow_output
phase_done

export QT_QPA_PLATFORM=offscreen
# Qt's notes on the offscreen platform (no XDG_RUNTIME_DIR, no size hints) are not findings.
export QT_LOGGING_RULES="default.warning=false"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A finding's stack with function names and lines (GCC's sanitizers take it as clang's do).
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

# The benchmarks cannot rot: each runs briefly, and a case that fails fails the run.
phase "benchmarks, each once"
"$build/bench/telvar-bench" --check 2>&1 | follow_output
phase_done

phase "Linux tests"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" 2>&1 | follow_output
skip_reasons "$build"
phase_done

# Arbitrary project files through load, export and render, and arbitrary ANSI art through the
# import; a finding fails the run.
phase fuzz
fuzz_log=build-logs/fuzz.log
# On screen: the build's progress and the fuzz run's own lines (the target, the seconds left).
if ! bash scripts/fuzz.sh 2>&1 | tee "$fuzz_log" |
  grep --line-buffered -E '^(fuzz|\[ *[0-9]+(%|/[0-9]+)\] )' | follow_output; then
  tail -n 40 "$fuzz_log"
  echo "fuzz: failed; its whole output is in $fuzz_log" >&2
  exit 1
fi
# Each target prints its name, then its count and rate: one "NAME N inputs (R a second)" each.
tried=$(awk '/^fuzz target: / { name = $3 }
  /^stat::number_of_executed_units:/ { n = $2 }
  /^stat::average_exec_per_sec:/ { printf "%s%s %d inputs (%d a second)", sep, name, n, $2; sep = ", " }' \
  "$fuzz_log")
echo "fuzz: ${tried:-its inputs} tried, no finding (its output is in $fuzz_log)"
phase_done

# The same core on Windows, under wine: the phases "Windows build" and "Windows tests". Its
# CTest summary closes the output.
bash scripts/test-windows.sh

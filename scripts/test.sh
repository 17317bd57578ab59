#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the benchmarks once briefly, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVAR_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The benchmarks cannot rot: each runs once, briefly (figures under the sanitizers mean nothing).
"$build/bench/telvar-bench" --benchmark_min_time=0.01
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
# Arbitrary project files through load, export and render for two minutes; a finding fails.
bash scripts/fuzz.sh
# The same core on Windows, under wine; its summary closes the output.
bash scripts/test-windows.sh

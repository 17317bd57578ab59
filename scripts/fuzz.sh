#!/usr/bin/env bash
# Builds the project-file fuzz target with clang (libFuzzer, ASan, UBSan) in its own build
# folder and runs it for 120 seconds (FUZZ_SECONDS) from the seed corpus. A finding exits
# non-zero and leaves the input that caused it in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-120}"
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVAR_FUZZ=ON \
  -DTELVAR_BUILD_WINDOW=OFF -DTELVAR_BUILD_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target telvar-fuzz-project
# New inputs go to a working copy; the seeds in the tree stay as they are.
corpus="$build/corpus"
mkdir -p "$corpus"
cp tests/fuzz/corpus/* "$corpus/"
"$build/tests/fuzz/telvar-fuzz-project" -max_total_time="$seconds" -timeout=10 \
  -artifact_prefix="$build/" -print_final_stats=1 "$corpus"

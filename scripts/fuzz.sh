#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in their own build folder and runs
# each from its seeds, FUZZ_SECONDS (120) shared among them. A finding exits non-zero and leaves
# the input that caused it in build-fuzz/.
#
# A target NAME is the program telvar-fuzz-NAME (tests/fuzz/), its largest input below, its small
# seeds in tests/fuzz/corpus/NAME/, and, where it has one, telvar-fuzz-NAME-seeds, which writes
# whole-size seeds from a fixed seed at run time (too large to keep in the tree).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-120}"
build=build-fuzz

# The largest input each target is given (the largest project file, a grid with every cell's
# kept character, and one byte more, so that the path for files past it is fuzzed too), and
# whether it has a seeds program.
# ANSI art is read a character at a time, so inputs of a few KiB reach every state of the reader
# while the target keeps its thousands of inputs a second.
targets=(project ansi picture)
declare -A max_len=([project]=2021637 [ansi]=8192 [picture]=32768)
declare -A makes_seeds=([project]=yes)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVAR_FUZZ=ON \
  -DTELVAR_BUILD_WINDOW=OFF -DTELVAR_BUILD_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
build_targets=()
for name in "${targets[@]}"; do
  build_targets+=("telvar-fuzz-$name")
  if [ "${makes_seeds[$name]:-no}" = yes ]; then
    build_targets+=("telvar-fuzz-$name-seeds")
  fi
done
cmake --build "$build" -j"$(nproc)" --target "${build_targets[@]}"

for name in "${targets[@]}"; do
  # New inputs go to a working copy; the seeds in the tree stay as they are.
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  if [ -d "tests/fuzz/corpus/$name" ]; then
    cp "tests/fuzz/corpus/$name"/* "$corpus/"
  fi
  if [ "${makes_seeds[$name]:-no}" = yes ]; then
    "$build/tests/fuzz/telvar-fuzz-$name-seeds" "$corpus"
  fi
  echo "fuzz target: $name"
  # -len_control=0: inputs up to the largest size from the start, not grown to it slowly.
  "$build/tests/fuzz/telvar-fuzz-$name" -max_total_time=$((seconds / ${#targets[@]})) \
    -max_len="${max_len[$name]}" -len_control=0 -timeout=10 -artifact_prefix="$build/" \
    -print_final_stats=1 "$corpus"
done

#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) in their own build folder and runs
# each from its seeds, FUZZ_SECONDS (120) shared among them. A finding exits non-zero and leaves
# the input that caused it in build-fuzz/.
#
# A target NAME is the program telvar-fuzz-NAME (tests/fuzz/), its largest input below, its small
# seeds in tests/fuzz/corpus/NAME/, and, where it has one, telvar-fuzz-NAME-seeds, which writes
# whole-size seeds from a fixed seed at run time (too large to keep in the tree).
#
# libFuzzer's output passes through, and every 10 s a line "fuzz: NAME, S s left, N inputs so far"
# (libFuzzer itself speaks only at new coverage and at powers of two); each target ends with a
# line of its count and rate. A finding's stack names functions and lines (llvm-symbolizer).
set -euo pipefail
shopt -s lastpipe
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-120}"
build=build-fuzz
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x "$symbolizer" ]; then
  export ASAN_SYMBOLIZER_PATH=$symbolizer
fi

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

# Passes libFuzzer's output through and adds the progress lines. Arguments: the target's name and
# its seconds. Sets tried and rate from libFuzzer's final statistics.
follow() {
  local name=$1 limit=$2 line partial="" left
  local started=$SECONDS next=$((SECONDS + 10))
  tried=0 rate=0
  while :; do
    if IFS= read -r -t 1 line; then
      line=$partial$line partial=""
      printf '%s\n' "$line"
      case $line in
        '#'[0-9]*) tried=${line%%[!#0-9]*} tried=${tried#\#} ;;
        stat::number_of_executed_units:*) tried=${line##* } ;;
        stat::average_exec_per_sec:*) rate=${line##* } ;;
      esac
    elif [ $? -gt 128 ]; then
      partial+=$line  # a line not ended yet when the second was up
    else
      break
    fi
    if [ "$SECONDS" -ge "$next" ]; then
      left=$((limit - (SECONDS - started)))
      if [ "$left" -gt 0 ]; then
        echo "fuzz: $name, $left s left, $tried inputs so far"
      else
        # libFuzzer looks at the clock between inputs, and reads all its seeds first.
        echo "fuzz: $name, time up, finishing ($tried inputs so far)"
      fi
      next=$((SECONDS + 10))
    fi
  done
}

each=$((seconds / ${#targets[@]}))
for name in "${targets[@]}"; do
  echo "fuzz target: $name"
  # New inputs go to a working copy; the seeds in the tree stay as they are.
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  if [ -d "tests/fuzz/corpus/$name" ]; then
    cp "tests/fuzz/corpus/$name"/* "$corpus/"
  fi
  if [ "${makes_seeds[$name]:-no}" = yes ]; then
    "$build/tests/fuzz/telvar-fuzz-$name-seeds" "$corpus"
  fi
  echo "fuzz: $name for $each s"
  # -len_control=0: inputs up to the largest size from the start, not grown to it slowly.
  status=0
  "$build/tests/fuzz/telvar-fuzz-$name" -max_total_time="$each" \
    -max_len="${max_len[$name]}" -len_control=0 -timeout=10 -artifact_prefix="$build/" \
    -print_final_stats=1 "$corpus" 2>&1 | follow "$name" "$each" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name: a finding (exit code $status) after $tried inputs; the input is the file named above ($build/)" >&2
    exit "$status"
  fi
  echo "fuzz: $name: $tried inputs ($rate a second), no finding"
done

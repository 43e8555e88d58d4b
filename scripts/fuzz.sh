#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with AddressSanitizer and UBSan) and runs each for a
# given time on a copy of its committed seed corpus.
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]   (default 60 s, every target)
# Environment: FUZZ_BUILD_DIR (default build-fuzz beside the sources), JOBS.
# A finding (a crash or broken property, a leak, a unit running past 10 s, running out of
# memory) stops the script with the target's report; the input that broke it is kept as
# crash-*, leak-*, timeout-* or oom-* in the build folder's fuzz-findings/<target>/. A slow
# unit is only a note: on a busy machine any unit can be slow once, and one that truly
# hangs is a timeout.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(http_answer cookie_jar row_ids request_target row_list local_name release_signature
    top_rewrite)
fi
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: the fuzz targets need clang's libFuzzer." >&2
  exit 2
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZELVANO_FUZZ=ON -DZELVANO_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  mkdir -p "$corpus" "$findings"
  # The answer parser takes its body in pieces of 32 768 bytes: its inputs must be able to
  # cross one.
  max_len=8192
  [ "$target" = http_answer ] && max_len=131072
  echo "== $target: $seconds s"
  # New inputs go to the working corpus in the build folder; the committed seeds stay as
  # they are.
  "$build/fuzz/fuzz_$target" "$corpus" "$root/fuzz/corpus/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -report_slow_units=1000000 -artifact_prefix="$findings/" -print_final_stats=1 2>&1 |
    grep -E '^(==|#[0-9]+[[:space:]]+DONE|Done|stat::number_of_executed_units|SUMMARY|property broken|.*ERROR)' || true
  if compgen -G "$findings/slow-unit-*" >/dev/null; then
    echo "$target: note: slow units in $findings (not a finding)"
  fi
  if compgen -G "$findings/crash-*" >/dev/null || compgen -G "$findings/leak-*" >/dev/null ||
    compgen -G "$findings/timeout-*" >/dev/null || compgen -G "$findings/oom-*" >/dev/null; then
    echo "$target: findings in $findings" >&2
    exit 1
  fi
done
echo "fuzzing: no findings"

#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs every
# test under them, offscreen. Usage: scripts/sanitize.sh [build-dir] [ctest args...]
# (default build-dir: build-asan beside the sources' build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${SANITIZE_BUILD_DIR:-$root/build-asan}}
shift || true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELVANO_SANITIZE=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"
cd "$build"
# Qt keeps some allocations for the process's lifetime on purpose (plugins, fonts, the
# platform integration); leak checking would report those, not ours.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
QT_QPA_PLATFORM=offscreen ctest -j"${JOBS:-$(nproc)}" --output-on-failure --timeout 900 "$@"

#!/usr/bin/env bash
# Sets up, builds and runs every test offscreen; prints ctest's summary, and why any test
# case was skipped (ctest itself keeps that only in its log).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" "$build"
cd "$build"
status=0
QT_QPA_PLATFORM=offscreen ctest -j"$(nproc)" --output-on-failure --timeout 600 || status=$?
if grep -q '^SKIP ' Testing/Temporary/LastTest.log 2>/dev/null; then
  echo "Skipped test cases, and why:"
  grep -A1 '^SKIP ' Testing/Temporary/LastTest.log | grep -v '^--$' | sed 's/^/  /'
fi
exit "$status"

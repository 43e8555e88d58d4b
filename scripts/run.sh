#!/usr/bin/env bash
# Sets up, builds, lays out the program folder (build/program: the executables,
# data/data.mdb, DownLoad/) and starts Zelvano.exe there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" "$build"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "There is no display to show the window on."
  echo "Run it under a virtual display instead:  xvfb-run -a -s '-screen 0 1280x1024x24' $0"
  exit 2
fi
cd "$build/program"
exec ./Zelvano.exe

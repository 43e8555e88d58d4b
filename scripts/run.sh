#!/usr/bin/env bash
# Tries the program on one machine: installs what is missing, builds a copy of the
# programs whose servers are a local publisher on 127.0.0.1 (the addresses are fixed when
# the build is configured), starts that publisher with its sample catalogue, and runs
# Zelvano.exe in the program folder of that build. The publisher stops when the program
# ends.
#   BUILD_DIR      the build directory (default: build-local)
#   ZELVANO_PORT   the local publisher's port (default: 47931)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-local}
port=${ZELVANO_PORT:-47931}

# The display first: the build takes minutes, and the window needs one in the end.
no_display() {
  case "${QT_QPA_PLATFORM:-}" in
    offscreen* | minimal* | vnc* | linuxfb* | eglfs*) return 1 ;;
  esac
  [ -n "${WAYLAND_DISPLAY:-}" ] && return 1
  [ -z "${DISPLAY:-}" ] && return 0
  # A display that is named but not there (an X server that has gone away).
  if command -v xdpyinfo >/dev/null; then ! xdpyinfo >/dev/null 2>&1; else return 1; fi
}
if no_display; then
  echo "There is no display to show the window on (DISPLAY: '${DISPLAY:-}')." >&2
  echo "Run it under a virtual display instead:  xvfb-run -a -s '-screen 0 1280x1024x24' $0" >&2
  exit 2
fi

"$root/scripts/setup.sh" "$build" -DZELVANO_TESTS=OFF \
  -DZELVANO_CATALOGUE_SERVER="127.0.0.1:$port" -DZELVANO_VERSION_SERVER="127.0.0.1:$port"

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
if port_taken "$port"; then
  echo "Port $port on 127.0.0.1 is taken; the local publisher needs it." >&2
  echo "Free it, or choose another:  ZELVANO_PORT=<port> $0" >&2
  exit 1
fi

publisher="$build/tests/support/publisher/zelvano-local-publisher"
"$publisher" --port "$port" &
publisher_pid=$!
trap 'kill "$publisher_pid" 2>/dev/null || true; wait "$publisher_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  port_taken "$port" && break
  kill -0 "$publisher_pid" 2>/dev/null || { echo "The local publisher did not start." >&2; exit 1; }
  sleep 0.1
done
echo "Local publisher on 127.0.0.1:$port; starting Zelvano.exe in $build/program"

cd "$build/program"
status=0
./Zelvano.exe || status=$?
exit "$status"

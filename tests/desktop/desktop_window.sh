#!/usr/bin/env bash
# Runs Zelvano.exe on a virtual X display of its own (Xvfb), under a window manager or
# none, and checks what a user sees: the window's frame, title bar and borders included,
# covers the screen from 0,0 without being maximised; a click on "退出系统" collapses the
# window towards its centre on screen (a shrinking picture of it, drawn), then the process
# ends with code 0 and leaves
# data/data.mdb alone (no -wal, no -shm).
#   desktop_window.sh ZELVANO PUBLISHER SCHEMA WM SCREEN
#     WM      openbox, or none
#     SCREEN  WIDTHxHEIGHT
set -euo pipefail
zelvano=$1 publisher=$2 schema=$3 wm=$4 screen=$5
width=${screen%x*}
height=${screen#*x}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }; done
  exit 1
}
# Polls `condition` every 0.1 s for up to `seconds`.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Under AddressSanitizer: the X platform's keyboard library (libxkbcommon-x11) hands
# strndup buffers without a terminating zero, which the strict string check reports at
# start-up; every other check stays on.
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

tools=(Xvfb xdotool xwininfo xprop import sqlite3)
[ "$wm" = none ] || tools+=("$wm")
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done

# Xvfb picks a free display number and writes it once it accepts clients, so tests can
# run side by side.
# A black root window: what is not drawn shows as one colour.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -br -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY

if [ "$wm" != none ]; then
  "$wm" >"$work/wm.log" 2>&1 &
  pids+=($!)
  wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "$wm did not start"
fi

"$publisher" --port 0 >"$work/publisher.log" 2>&1 &
pids+=($!)
wait_for 20 grep -q "listening on" "$work/publisher.log" || fail "the local publisher did not start"
server=$(sed -n 's/^listening on //p' "$work/publisher.log")

# A catalogue that already holds the publisher's newest paper: no notice comes up.
mkdir -p "$work/program/data" "$work/program/DownLoad"
sqlite3 "$work/program/data/data.mdb" <"$schema" >/dev/null
sqlite3 "$work/program/data/data.mdb" \
  "insert into QMR_TM (F_bh, F_SJMC, F_KM, F_ZT) values ('1006', 'newest', '高考', '下载')"

(cd "$work/program" && ZELVANO_TEST_SERVER=$server ZELVANO_TEST_HIDE_MS=3000 QT_QPA_PLATFORM=xcb exec "$zelvano") \
  >"$work/zelvano.log" 2>"$work/zelvano-errors.log" &
zelvano_pid=$!
pids+=($zelvano_pid)

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zelvano3\.1$' | head -n 1) ||
  fail "the main window did not come up"

# Client area in screen coordinates, "x y width height".
client() {
  xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}
# The window manager's decorations, "left right top bottom".
extents() {
  xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ','
}
frame() {
  local x y w h l=0 r=0 t=0 b=0
  read -r x y w h < <(client)
  if [ "$wm" != none ]; then
    local e
    e=$(extents)
    [ -n "$e" ] || return 1
    read -r l r t b <<<"$e"
  fi
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}
frame_fills_screen() { [ "$(frame)" = "0 0 $width $height" ]; }
if ! wait_for 20 frame_fills_screen; then
  fail "the frame is '$(frame || true)' (client $(client), extents '$(extents)'), not '0 0 $width $height'"
fi
if xprop -id "$window" _NET_WM_STATE | grep -q MAXIMIZED; then fail "the window is maximised"; fi
echo "frame $(frame) on a ${screen} screen (client $(client), extents '$(extents)')"

# Close with the mouse, through the menu bar.
wait_for 20 grep -q "^exit-entry" "$work/zelvano.log" || fail "no menu position"
read -r _ entry_x entry_y < <(grep "^exit-entry" "$work/zelvano.log")
read -r x y _ _ < <(client)
xdotool mousemove --sync $((x + entry_x)) $((y + entry_y)) click 1

# While the process lives, look for its frames: a window of it smaller than the screen,
# with the screen's centre, that shows the window's picture (mostly light, where an
# undrawn window shows the black of the root). Frames under 60 % of the screen come well after the
# window's own frame has gone.
shrunk=()
while kill -0 "$zelvano_pid" 2>/dev/null; do
  for id in $(xdotool search --onlyvisible --pid "$zelvano_pid" 2>/dev/null || true); do
    read -r fx fy fw fh < <(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF}
      /Absolute upper-left Y/ {y = $NF} /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
      END {print x, y, w, h}') || continue
    [ -n "${fh:-}" ] || continue
    if ((fw < width * 6 / 10 && fh < height * 6 / 10 && fw > 20 && fh > 20)) &&
      ((2 * fx + fw - width <= 3 && width - 2 * fx - fw <= 3)) &&
      ((2 * fy + fh - height <= 3 && height - 2 * fy - fh <= 3)); then
      # Brightness of the middle half, in percent.
      light=$(import -window root -crop "$((fw / 2))x$((fh / 2))+$((fx + fw / 4))+$((fy + fh / 4))" \
        -format '%[fx:int(100*mean)]' info: 2>/dev/null || echo 0)
      shrunk+=("${fw}x${fh}+${fx}+${fy}:${light}%")
      ((light > 40)) && drawn=yes
    fi
  done
done
status=0
wait "$zelvano_pid" || status=$?
((status == 0)) || fail "Zelvano.exe ended with code $status"
echo "collapsing frames seen (geometry:brightness): ${shrunk[*]:-none}"
[ "${drawn:-}" = yes ] || fail "no drawn frame of the window collapsing towards the centre was seen"
leftovers=$(ls "$work/program/data")
[ "$leftovers" = data.mdb ] || fail "data/ holds '$leftovers' after the end, not data.mdb alone"
echo "ended with code 0; data/ holds data.mdb alone"

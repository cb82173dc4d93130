#!/usr/bin/env bash
# Starts the real program under a virtual X server on a small competition, opens the
# tablet set-up code ("Ввод с планшетов") for one butt, saves a screenshot and reads the
# code on it back with zbarimg. Prints the path of the PNG and what the scanner read.
#
#   tools/qr-screenshot.sh [output.png] [butt]
#
# BUILD_DIR selects the build directory (default build-screenshot); it is configured and
# built when needed. Needs xvfb-run, xdotool, ImageMagick's import and zbarimg
# (tools/install-deps.sh).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = "--inside-x" ]; then
  exe=$2; out=$3; port=$4; butt=$5
  "$exe" --port "$port" >"$HOME/vantrel.log" 2>&1 &
  pid=$!
  stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  trap stop EXIT
  win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel$' | head -n1)
  sleep 1.5
  xdotool windowmove --sync "$win" 0 0
  xdotool windowsize --sync "$win" 1600 900
  sleep 0.5
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
  # The second button of the tool bar: "Ввод с планшетов".
  xdotool mousemove --sync "${TOOL_X:-62}" "${TOOL_Y:-38}" click 1
  sleep 1
  xdotool type --delay 60 "$butt"
  xdotool key Return
  sleep 1.5
  import -window root "$out"
  exit 0
fi

build=${BUILD_DIR:-$repo/build-screenshot}
out=${1:-$(mktemp -d "${TMPDIR:-/tmp}/vantrel-qr.XXXXXX")/qr.png}
out=$(realpath -m "$out")
butt=${2:-2}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repo" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target vantrel mainwin_sampledb >/dev/null

home=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-home.XXXXXX")
trap 'rm -rf "$home"' EXIT
"$build/tests/mainwindow/mainwin_sampledb" "$home/dornel.db" >/dev/null 2>&1
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

HOME="$home" XDG_RUNTIME_DIR="$home" xvfb-run -a -s "-screen 0 1600x900x24" \
  bash "$repo/tools/qr-screenshot.sh" --inside-x "$build/vantrel" "$out" "$port" "$butt"
echo "$out"
echo "port $port; the code reads: $(zbarimg -q --raw "$out" || echo '(nothing)')"

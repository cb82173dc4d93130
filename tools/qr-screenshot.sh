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

# shellcheck source=tools/screenshot-common.sh
source "$(dirname "$0")/screenshot-common.sh"

if [ "${1:-}" = "--inside-x" ]; then
  exe=$2; out=$3; port=$4; butt=$5
  shot_start_program "$exe" "$port"
  # The second button of the tool bar: "Ввод с планшетов".
  xdotool mousemove --sync "${TOOL_X:-62}" "${TOOL_Y:-38}" click 1
  sleep 1
  xdotool type --delay 60 "$butt"
  xdotool key Return
  sleep 1.5
  shot_capture "$out"
  exit 0
fi

shot_prepare "${1:-}" qr.png vantrel-qr
butt=${2:-2}

shot_run "$repo/tools/qr-screenshot.sh" "$butt"
echo "$out"
echo "port $port; the code reads: $(zbarimg -q --raw "$out" || echo '(nothing)')"

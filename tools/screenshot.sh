#!/usr/bin/env bash
# Starts the real program under a virtual X server, with a throwaway HOME that holds a
# small competition, opens the competition's first round, types a series and saves a
# screenshot of the whole screen (or, with REPORT_ENTRY, of a document's print preview).
# Prints the path of the PNG.
#
#   tools/screenshot.sh [output.png]
#
# BUILD_DIR selects the build directory (default build-screenshot); it is configured and
# built when needed. Needs xvfb-run, xdotool and ImageMagick's import (tools/install-deps.sh).
set -euo pipefail

# shellcheck source=tools/screenshot-common.sh
source "$(dirname "$0")/screenshot-common.sh"

if [ "${1:-}" = "--inside-x" ]; then
  # Second stage, run by xvfb-run with DISPLAY set: drive the program and take the picture.
  exe=$2; out=$3; port=$4
  shot_start_program "$exe" "$port"
  # Positions on a maximized window of a 1600x900 screen.
  click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.5; }
  click 190 "${TAB_Y:-70}"          # "Личное первенство"
  click 143 "${ROUND_TAB_Y:-98}"    # "1 круг"
  # The first archer row of the round's first series: double-click opens the series editor.
  xdotool mousemove --sync "${CELL_X:-420}" "${CELL_Y:-157}" click --repeat 2 --delay 80 1
  sleep 0.7
  for shot in 9 10 8; do
    xdotool type --delay 60 "$shot"
    xdotool key space
  done
  xdotool key Return
  sleep 1
  # Return opened the next archer's series; leave it untouched.
  xdotool key Escape
  sleep 0.5
  # SHOW_TAB_X: click one more tab of the individual championship before the picture
  # (e.g. 50 "Участники", 295 "Результаты").
  if [ -n "${SHOW_TAB_X:-}" ]; then click "$SHOW_TAB_X" "${ROUND_TAB_Y:-98}"; sleep 0.5; fi
  # REPORT_ENTRY=n: open the n-th entry of the menu "Отчеты" (2 "Результаты") and take the
  # picture of its print preview.
  if [ -n "${REPORT_ENTRY:-}" ]; then
    click "${REPORTS_MENU_X:-220}" 8
    for _ in $(seq "$REPORT_ENTRY"); do xdotool key Down; done
    xdotool key Return
    sleep 3
  fi
  shot_capture "$out"
  exit 0
fi

shot_prepare "${1:-}" shot.png

shot_run "$repo/tools/screenshot.sh"
echo "$out"

#!/usr/bin/env bash
# Starts the real program under a virtual X server on the sample competition, seeds the
# individual brackets through "Финалы" / "Заполнить сетку" (accepting the bracket and tie
# dialogs), lays out their butts ("Распределить по щитам"), types a semifinal match in
# "1/2 Финала", ticks its winner and saves a screenshot of the bracket tab. Prints the PNG.
#
#   tools/screenshot-finals.sh [output.png]
#
# SHOW_FINAL=1 takes the picture of the "Финал" tab instead; PRINT=sheet opens the print
# preview of "Финалы" / "Финальная сетка" and PRINT=protocol that of "Отчеты" / "Протоколы"
# (accepting the print selection) and takes the picture of the preview. BUILD_DIR as in
# screenshot.sh.
set -euo pipefail

# shellcheck source=tools/screenshot-common.sh
source "$(dirname "$0")/screenshot-common.sh"

if [ "${1:-}" = "--inside-x" ]; then
  exe=$2; out=$3; port=$4
  shot_start_program "$exe" "$port"
  # Positions on a 1600x900 screen.
  click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.6; }
  click 358 9                       # "Финалы"
  click 400 32                      # "Заполнить сетку"
  sleep 1
  xdotool key Return; sleep 1.5     # the bracket dialog
  xdotool key Return; sleep 1.5     # the sample's one tie (two archers without results)
  click 190 70                      # "Личное первенство"
  click 393 98                      # "1/2 Финала"
  click 358 9                       # "Финалы"
  click 433 96                      # "Распределить по щитам"
  # Petrov's first end (second row of the table), then his other four.
  xdotool mousemove --sync 419 175 click --repeat 2 --delay 80 1
  sleep 0.7
  for v in 28 27 29 26 28; do xdotool type --delay 60 "$v"; xdotool key space; sleep 0.6; done
  xdotool mousemove --sync 419 193 click --repeat 2 --delay 80 1
  sleep 0.7
  for v in 27 27 28 25 26; do xdotool type --delay 60 "$v"; xdotool key space; sleep 0.6; done
  click 966 175                     # Petrov's winner box
  sleep 1
  if [ -n "${SHOW_FINAL:-}" ]; then click 474 98; sleep 0.5; fi
  case "${PRINT:-}" in
    sheet)
      click 358 9                   # "Финалы"
      xdotool key Down Down Return  # "Финальная сетка"
      sleep 3 ;;
    protocol)
      click 220 8                   # "Отчеты"
      xdotool key Down Down Down Down Return  # "Протоколы"
      sleep 1.5
      xdotool key Return            # the print selection as it stands
      sleep 3 ;;
  esac
  shot_capture "$out"
  exit 0
fi

shot_prepare "${1:-}" finals.png

shot_run "$repo/tools/screenshot-finals.sh"
echo "$out"

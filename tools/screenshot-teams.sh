#!/usr/bin/env bash
# Starts the real program under a virtual X server on the sample competition (with team and
# mixed-team events and three more recurve men), creates two teams through "Команды" /
# "Добавить команду" and the tab's add button, two mixed teams through the "Миксы" tab,
# seeds the team and then the mixed-team brackets ("Перестроить сетку"), types the team
# final in "Финал К", ticks its winner and saves a screenshot of the team tab. Prints the
# PNG.
#
#   tools/screenshot-teams.sh [output.png]
#
# SHOW_LIST=1 takes the picture of the "Команды" list instead. BUILD_DIR as in screenshot.sh.
set -euo pipefail

# shellcheck source=tools/screenshot-common.sh
source "$(dirname "$0")/screenshot-common.sh"

if [ "${1:-}" = "--inside-x" ]; then
  exe=$2; out=$3; port=$4
  shot_start_program "$exe" "$port"
  # Positions on a 1600x900 screen.
  click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.8; }
  dbl() { xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1; sleep 0.7; }
  # The n-th entry of the team editor's pop-up menu of candidates.
  pick() { for _ in $(seq 1 "$1"); do xdotool key Down; done; xdotool key Return; sleep 0.5; }
  member() { click 968 423; pick "$1"; }
  ok() { click 853 507; }
  click 348 71                      # "Командное первенство"
  click 426 8; click 480 30         # "Команды" / "Добавить команду"
  sleep 0.7
  xdotool type --delay 120 "Стрелы"; xdotool key Tab; xdotool type --delay 120 "Тула"
  member 2; member 5; member 2; ok  # Иванов, Петров, Кондратьев
  click 82 98                       # the add button of "Команды"
  sleep 0.7
  xdotool type --delay 120 "Луки"; xdotool key Tab; xdotool type --delay 120 "Омск"
  member 1; member 1; member 1; ok  # Волков, Лебедев, Морозов
  click 136 98; click 168 98        # "Миксы" and its add button
  sleep 0.7
  xdotool type --delay 120 "Пара"
  member 3; member 2; ok            # Иванов, Сидорова
  click 168 98
  sleep 0.7
  xdotool type --delay 120 "Дуэт"
  member 6; member 1; ok            # Петров, Александрова-Щербакова
  click 426 8; click 481 52         # "Перестроить сетку": teams
  click 903 473
  sleep 1
  click 426 8; click 481 52         # again for the mixed teams
  click 846 345; click 785 368; click 903 473
  sleep 1
  click 309 98                      # "Финал К"
  dbl 389 156
  for v in 56 55 57 54 6; do xdotool type --delay 60 "$v"; xdotool key Return; sleep 0.7; done
  dbl 389 174
  for v in 52 53 50 55 2; do xdotool type --delay 60 "$v"; xdotool key Return; sleep 0.7; done
  click 921 157                     # the winner box of "Стрелы"
  sleep 1
  if [ -n "${SHOW_LIST:-}" ]; then click 52 98; sleep 0.5; fi
  shot_capture "$out"
  exit 0
fi

shot_prepare "${1:-}" teams.png
# Team events, and three more recurve men for a second team.
/usr/bin/python3 - "$home/dornel.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
comp = db.execute("SELECT MAX(id) FROM competitions").fetchone()[0]
db.execute("UPDATE competitions SET teams = 1, mixes = 1 WHERE id = ?", (comp,))
for last, first in [("Морозов", "Артём"), ("Волков", "Денис"), ("Лебедев", "Никита")]:
    a = db.execute("INSERT INTO archers (comp_id, lastname, firstname, category, gender, city)"
                   " VALUES (?, ?, ?, 2, 0, 'Омск')", (comp, last, first)).lastrowid
    db.execute("INSERT INTO round_results (archer_id, round, result, nines, tens, extra_tens)"
               " VALUES (?, 1, 25, 1, 1, 0)", (a,))
db.commit()
PY

shot_run "$repo/tools/screenshot-teams.sh"
echo "$out"

# shellcheck shell=bash
# Sourced by the screenshot scripts: the real program under a virtual X server, on a
# throw-away HOME that holds the sample competition. A script runs in two stages: outside X
# it calls shot_prepare, changes the sample if it needs to and calls shot_run, which runs
# the script again with --inside-x under xvfb-run; there it calls shot_start_program, drives
# the window with xdotool and ends with shot_capture.
#
# BUILD_DIR selects the build directory (default build-screenshot); it is configured and
# built when needed. Needs xvfb-run, xdotool and ImageMagick's import (tools/install-deps.sh).

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# shot_prepare OUTPUT NAME [PREFIX]: builds the program and the sample database maker and
# sets $build, $out (OUTPUT, or NAME in a new temporary folder PREFIX.XXXXXX, by default
# vantrel-shot), $home (a throw-away HOME with the sample database, removed on exit) and
# $port (a free local port for the data service).
shot_prepare() {
  build=${BUILD_DIR:-$repo/build-screenshot}
  out=${1:-$(mktemp -d "${TMPDIR:-/tmp}/${3:-vantrel-shot}.XXXXXX")/$2}
  out=$(realpath -m "$out")

  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja >/dev/null
  fi
  cmake --build "$build" --target vantrel mainwin_sampledb >/dev/null

  home=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-home.XXXXXX")
  trap 'rm -rf "$home"' EXIT
  "$build/tests/mainwindow/mainwin_sampledb" "$home/dornel.db" >/dev/null 2>&1
  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
}

# shot_run SCRIPT [ARGS...]: runs "SCRIPT --inside-x EXE OUTPUT PORT ARGS..." under a
# 1600x900 virtual X server with the throw-away HOME.
shot_run() {
  local script=$1
  shift
  HOME="$home" XDG_RUNTIME_DIR="$home" xvfb-run -a -s "-screen 0 1600x900x24" \
    bash "$script" --inside-x "$build/vantrel" "$out" "$port" "$@"
}

# shot_start_program EXE PORT (inside X): starts the program, which is stopped again when
# the script ends, waits for its window and sets $win to it.
shot_start_program() {
  "$1" --port "$2" >"$HOME/vantrel.log" 2>&1 &
  shot_pid=$!
  trap shot_stop_program EXIT
  win=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel$' | head -n1)
  sleep 1.5
  # A bare X server has no window manager to maximize the window: give it the screen.
  xdotool windowmove --sync "$win" 0 0
  xdotool windowsize --sync "$win" 1600 900
  sleep 0.5
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
}

shot_stop_program() {
  kill "$shot_pid" 2>/dev/null || true
  wait "$shot_pid" 2>/dev/null || true
}

# shot_capture FILE (inside X): saves a picture of the whole screen.
shot_capture() {
  import -window root "$1"
}

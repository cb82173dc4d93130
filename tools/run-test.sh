#!/usr/bin/env bash
# Runs one test executable in a private sandbox: a fresh temporary directory serves as
# HOME, XDG_RUNTIME_DIR and working directory, and Qt draws offscreen.
set -u
exe="$1"; shift
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-test.XXXXXX")
mkdir -p "$sandbox/home" "$sandbox/runtime" "$sandbox/work"
chmod 700 "$sandbox/runtime"
trap 'rm -rf "$sandbox"' EXIT
cd "$sandbox/work"
HOME="$sandbox/home" XDG_RUNTIME_DIR="$sandbox/runtime" \
XDG_CONFIG_HOME="$sandbox/home/.config" XDG_DATA_HOME="$sandbox/home/.local/share" \
XDG_CACHE_HOME="$sandbox/home/.cache" \
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
  "$exe" "$@"

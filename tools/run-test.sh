#!/usr/bin/env bash
# Runs one test executable in a private sandbox: a fresh temporary directory serves as
# HOME, XDG_RUNTIME_DIR and working directory, and Qt draws offscreen.
#
# In a sanitizer build (ASAN_OPTIONS set by the test's environment) every process of the
# test, also the programs it starts, writes its sanitizer reports into the sandbox; the
# reports are shown and fail the test even when the process that met one was a child whose
# exit status the test did not look at.
set -u
exe="$1"; shift
# A "<test>_mysql" variant needs the test MariaDB server (tools/test.sh starts one and sets
# VANTREL_MYSQL_*); without it the variant is reported as skipped, whatever the test checks.
if [ "${VANTREL_TEST_BACKEND:-}" = mysql ] \
  && { [ -z "${VANTREL_MYSQL_HOST:-}" ] || [ -z "${VANTREL_MYSQL_PORT:-}" ]; }; then
  echo "skipped: no test MariaDB server (VANTREL_MYSQL_* unset; tools/test.sh starts one)"
  exit 77
fi
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-test.XXXXXX")
mkdir -p "$sandbox/home" "$sandbox/runtime" "$sandbox/work" "$sandbox/sanitizer"
chmod 700 "$sandbox/runtime"
trap 'rm -rf "$sandbox"' EXIT
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$sandbox/sanitizer/report"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:log_path=$sandbox/sanitizer/report"
fi
cd "$sandbox/work"
status=0
HOME="$sandbox/home" XDG_RUNTIME_DIR="$sandbox/runtime" \
XDG_CONFIG_HOME="$sandbox/home/.config" XDG_DATA_HOME="$sandbox/home/.local/share" \
XDG_CACHE_HOME="$sandbox/home/.cache" \
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
  "$exe" "$@" || status=$?

for report in "$sandbox"/sanitizer/report*; do
  [ -e "$report" ] || continue
  echo "---- sanitizer report ($(basename "$report")) ----" >&2
  cat "$report" >&2
  status=1
done
exit "$status"

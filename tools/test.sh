#!/usr/bin/env bash
# Installs what is missing, builds Vantrel and runs the whole test suite.
#
#   tools/test.sh [ctest options]              the normal build (./build)
#   tools/test.sh --sanitize [ctest options]   the sanitizer build (./build-asan): any
#                                              sanitizer report fails the test it came from
#
# The tests run against a throw-away MariaDB server (tools/mariadb-test-server.sh; its
# connection facts reach the tests as VANTREL_MYSQL_* variables) and inside a private
# D-Bus session with an unlocked keyring, so the credential store is real. Both are
# stopped when this script ends.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build=build-asan
  bash tools/build.sh --sanitize
else
  bash tools/build.sh
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-testenv.XXXXXX")
cleanup() {
  bash "$root/tools/mariadb-test-server.sh" stop "$scratch/mariadb" || true
  rm -rf "$scratch"
}
trap cleanup EXIT
bash "$root/tools/mariadb-test-server.sh" start "$scratch/mariadb"
# shellcheck disable=SC1091
source "$scratch/mariadb/env"

# The keyring daemon keeps its files in a directory of this run, never in the real home.
mkdir -p "$scratch/keyring"
export VANTREL_KEYRING_DIR="$scratch/keyring"
export VANTREL_KEYRING_PASSWORD
VANTREL_KEYRING_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')

cd "$build"
dbus-run-session -- bash -c '
  printf %s "$VANTREL_KEYRING_PASSWORD" |
    XDG_DATA_HOME="$VANTREL_KEYRING_DIR" gnome-keyring-daemon --unlock --components=secrets >/dev/null
  unset VANTREL_KEYRING_PASSWORD
  exec ctest --output-on-failure -j "$(nproc)" "$@"
' vantrel-tests "$@"

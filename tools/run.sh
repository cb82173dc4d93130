#!/usr/bin/env bash
# Installs what is missing, builds and starts Vantrel. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
exec ./build/vantrel "$@"

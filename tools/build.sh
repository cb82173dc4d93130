#!/usr/bin/env bash
# Installs what is missing, then configures and builds Vantrel into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"

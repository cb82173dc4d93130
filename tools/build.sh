#!/usr/bin/env bash
# Installs what is missing, then configures and builds Vantrel into ./build.
#
#   tools/build.sh              the normal build, in ./build
#   tools/build.sh --sanitize   the program and its tests under AddressSanitizer and
#                               UndefinedBehaviorSanitizer, in ./build-asan (no benchmarks)
#
# VANTREL_WARNINGS_AS_ERRORS=ON (set by CI) fails the build on any compiler warning.
# CMAKE_BUILD_PARALLEL_LEVEL limits the parallel compile jobs (default: all processors).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

dir=build
options=(-DVANTREL_WARNINGS_AS_ERRORS="${VANTREL_WARNINGS_AS_ERRORS:-OFF}")
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  options+=(-DCMAKE_BUILD_TYPE=Debug -DVANTREL_SANITIZE=ON -DVANTREL_BENCHMARKS=OFF)
fi
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

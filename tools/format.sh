#!/usr/bin/env bash
# Formats the C++ sources of the tree with the project's .clang-format.
#
#   tools/format.sh           rewrites every tracked .cpp and .h in place
#   tools/format.sh --check   changes nothing; lists the files that differ and fails if any do
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
  bash tools/install-deps.sh
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || exit 0

if [ "${1:-}" = "--check" ]; then
  bad=$(printf '%s\0' "${files[@]}" |
    xargs -0 -P "$(nproc)" -n 1 sh -c 'clang-format --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' sh)
  if [ -n "$bad" ]; then
    printf 'not formatted: %s\n' $bad
    echo "Run tools/format.sh to format them." >&2
    exit 1
  fi
  exit 0
fi

clang-format -i "${files[@]}"

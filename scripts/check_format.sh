#!/usr/bin/env bash
# Fails when a C or C++ source differs from the house style in .clang-format,
# and names the lines that do (fix with: clang-format -i FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h' '*.hpp')
else
  mapfile -t sources < <(find engine host cli tests bench examples -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' 2>/dev/null)
fi
clang-format --dry-run --Werror "${sources[@]}"

#!/usr/bin/env bash
# Formats the C++ sources by .clang-format; with --check, changes nothing and fails, naming the
# files, when any of them is not formatted. The layout is clang-format 14's (Debian 12), so
# that every machine of the project agrees on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh format
check=0
[ "${1:-}" = --check ] && check=1
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ $check = 0 ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format "$f" | cmp -s - "$f" || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "format: not formatted by .clang-format (bash scripts/format.sh mends them):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format lays them out"

#!/usr/bin/env bash
# Stdin soak: builds the program with the address and undefined-behaviour sanitizers
# (assertions on) in build/sanitize, where `GARNOCK_SANITIZE=1 scripts/test.sh` builds it too,
# builds the move referee, and plays random command lines into the program (scripts/soak.py),
# failing on a signal, an error exit, a hang, an unexplained end or an illegal engine move.
#
#   scripts/soak.sh                     3000 lines, seed 1
#   scripts/soak.sh --ci                400 lines, seed 1: the short run for CI
#   scripts/soak.sh --count 20000 --seed 7 --verbose
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
for a in "$@"; do
  if [ "$a" = --ci ]; then args+=(--count 400 --seed 1); else args+=("$a"); fi
done
bash scripts/setup.sh build soak
dir=build/sanitize
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGARNOCK_SANITIZE=ON -DGARNOCK_BENCH=OFF >/dev/null
cmake --build "$dir" -j4 --target garnock >/dev/null
# The referee uses only the board and notation code, built without sanitizers.
referee_sources=(scripts/soak_check.cpp src/board/*.cpp src/notation/*.cpp)
if [ ! -x "$dir/soak_check" ] || [ -n "$(find "${referee_sources[@]}" src/board/board.h src/notation/notation.h \
     -newer "$dir/soak_check" 2>/dev/null)" ]; then
  g++ -std=c++20 -O2 -Isrc "${referee_sources[@]}" -o "$dir/soak_check"
fi
exec python3 scripts/soak.py --bin "$dir/garnock" --checker "$dir/soak_check" ${args[@]+"${args[@]}"}

#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark (or those named as arguments).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" >&2
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
  for f in bench/*.cpp; do benches+=("$(basename "$f" .cpp)"); done
fi
for b in "${benches[@]}"; do
  echo "== $b"
  build/release/"$b" --benchmark_counters_tabular=true
done

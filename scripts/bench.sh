#!/usr/bin/env bash
# Builds the release configuration (profile-guided, as scripts/run.sh builds the engine) and
# runs every benchmark (or those named as arguments).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/release_build.sh >&2
benches=("$@")
if [ ${#benches[@]} -eq 0 ]; then
  for f in bench/*.cpp; do benches+=("$(basename "$f" .cpp)"); done
fi
for b in "${benches[@]}"; do
  echo "== $b"
  build/release/"$b" --benchmark_counters_tabular=true
done

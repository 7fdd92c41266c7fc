#!/usr/bin/env bash
# Builds the optimised engine and starts it; arguments and standard input pass through.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=OFF >/dev/null
cmake --build build/release --target garnock -j"$(nproc)" >&2
exec build/release/garnock "$@"

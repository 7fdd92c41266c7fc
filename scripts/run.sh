#!/usr/bin/env bash
# Builds the optimised engine and starts it; arguments and standard input pass through.
set -euo pipefail
cd "$(dirname "$0")/.."
# The set-up and the build must not take lines meant for the engine.
bash scripts/setup.sh </dev/null
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=OFF >/dev/null </dev/null
cmake --build build/release --target garnock -j"$(nproc)" >&2 </dev/null
exec build/release/garnock "$@"

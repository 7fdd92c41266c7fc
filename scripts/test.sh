#!/usr/bin/env bash
# Installs what the suites need and the machine lacks, builds the test configuration
# (optimised, assertions on) and runs every suite.
# GARNOCK_SANITIZE=1 builds and runs the same suites under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build test
dir=build/test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGARNOCK_BENCH=OFF)
if [ "${GARNOCK_SANITIZE:-0}" = 1 ]; then
  dir=build/sanitize
  flags+=(-DGARNOCK_SANITIZE=ON)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
cd "$dir"
ctest --output-on-failure -j"$(nproc)"

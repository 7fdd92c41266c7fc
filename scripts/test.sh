#!/usr/bin/env bash
# Installs what the suites need and the machine lacks, builds the test configuration
# (optimised, assertions on) and runs every suite.
# GARNOCK_SANITIZE=1 builds and runs the same suites under AddressSanitizer and UBSan.
# GARNOCK_TSAN=1 builds the search and session suites under ThreadSanitizer in build/tsan and
# runs them; any report of a data race fails the run.
# With the variable CI set (as .ci/run sets it), every compiler warning is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build test
dir=build/test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGARNOCK_BENCH=OFF)
# Under CI a warning fails the build; by hand it does not, even in a directory that CI used.
if [ -n "${CI:-}" ]; then flags+=(-DGARNOCK_WERROR=ON); else flags+=(-DGARNOCK_WERROR=OFF); fi
if [ "${GARNOCK_SANITIZE:-0}" = 1 ]; then
  dir=build/sanitize
  flags+=(-DGARNOCK_SANITIZE=ON)
fi
if [ "${GARNOCK_TSAN:-0}" = 1 ]; then
  dir=build/tsan
  flags+=(-DGARNOCK_TSAN=ON)
  # A report ends the program that races with a status of its own, so no race goes unseen.
  export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
cd "$dir"
ctest --output-on-failure -j"$(nproc)"

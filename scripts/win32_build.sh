#!/usr/bin/env bash
# Cross-builds the Windows console program with MinGW-w64: build/win32/garnock-win32.exe, linked
# statically (it needs no DLL beyond Windows' own), together with the Windows test programs.
# Installs what is missing (Debian, as root or with sudo). Extra arguments go to cmake --build,
# e.g. `--target garnock-win32`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh build win32 </dev/null

cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=ON -DGARNOCK_BENCH=OFF >/dev/null
cmake --build build/win32 -j4 "$@" >&2
echo "build/win32/garnock-win32.exe"

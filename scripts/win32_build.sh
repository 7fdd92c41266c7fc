#!/usr/bin/env bash
# Cross-builds the Windows console program with MinGW-w64: build/win32/garnock-win32.exe, linked
# statically (it needs no DLL beyond Windows' own), together with the Windows test programs.
# Installs what is missing (Debian, as root or with sudo). Extra arguments go to cmake --build,
# e.g. `--target garnock-win32`.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v x86_64-w64-mingw32-gcc-posix >/dev/null || need+=(gcc-mingw-w64-x86-64-posix)
command -v x86_64-w64-mingw32-objdump >/dev/null || need+=(binutils-mingw-w64-x86-64)
command -v cmake >/dev/null || need+=(cmake)
command -v make >/dev/null || need+=(make)
[ -f /usr/include/boost/unordered_map.hpp ] || need+=(libboost-dev)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
if [ ${#need[@]} -gt 0 ]; then
  echo "win32_build: installing ${need[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=ON -DGARNOCK_BENCH=OFF >/dev/null
cmake --build build/win32 -j4 "$@" >&2
echo "build/win32/garnock-win32.exe"

#!/usr/bin/env bash
# Builds the Debian package with CPack: build/garnock_<version>_<arch>.deb, from an optimised
# build in build/package laid out as Debian wants it. Installs what is missing (Debian, as root
# or with sudo). Prints the package's path.
# --win32 also builds build/garnock-<version>-win32.zip: garnock-win32.exe and the README, for
# Windows users (the cross build installs its own tools through scripts/win32_build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
win32=0
case "${1:-}" in
  "") ;;
  --win32) win32=1 ;;
  *) echo "usage: bash scripts/package.sh [--win32]" >&2; exit 2 ;;
esac
# dpkg-shlibdeps computes the dependencies from the binary; CPack finds ELF files with file(1).
bash scripts/setup.sh build package </dev/null

# Debian's usual hardening of a program: stack protection, checked libc calls, a read-only
# relocation table after start-up. None of it changes what the engine computes.
# A package for amd64 must run on every amd64 machine, so it is built for plain x86-64
# (GARNOCK_PORTABLE); the POPCNT build is for machines the user builds on.
dir=build/package
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=OFF -DGARNOCK_BENCH=OFF \
  -DGARNOCK_DEBIAN_LAYOUT=ON -DGARNOCK_PORTABLE=ON \
  -DCMAKE_CXX_FLAGS="-fstack-protector-strong -D_FORTIFY_SOURCE=2" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now" >/dev/null
cmake --build "$dir" -j"$(nproc)" >&2
rm -f build/garnock_*.deb
(cd "$dir" && cpack -G DEB >&2)
ls build/garnock_*.deb

if [ $win32 = 1 ]; then
  bash scripts/win32_build.sh --target garnock-win32 >/dev/null
  version=$(dpkg-deb -f build/garnock_*.deb Version)
  zip=build/garnock-$version-win32.zip
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  mkdir "$stage/garnock-$version"
  cp build/win32/garnock-win32.exe README.md "$stage/garnock-$version/"
  rm -f "$zip"
  (cd "$stage" && cmake -E tar cf "$OLDPWD/$zip" --format=zip "garnock-$version")
  echo "$zip"
fi

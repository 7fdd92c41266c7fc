#!/usr/bin/env bash
# Builds the optimised configuration in build/release (the targets named, or all of them).
# With GCC the build is profile-guided: an instrumented build in build/profile-gen runs the
# benchmarks once as training, and build/release is compiled with the profile that run wrote.
# The profile is made again only when a source file, a build file or this script changes, so
# a build that is already up to date costs no more than a plain one. GARNOCK_PGO=0 builds
# without a profile; profiles are a speed matter only and never change what the engine does.
set -euo pipefail
cd "$(dirname "$0")/.."
release=build/release
profile_gen=build/profile-gen
profile=$PWD/build/profile
targets=()
for t in "$@"; do targets+=(--target "$t"); done
jobs=$(nproc)
# GARNOCK_RELEASE_TESTS=1 also builds the suites in the release configuration, so that CI can
# show the optimised engine computing exactly what the test build computes.
tests=OFF
[ "${GARNOCK_RELEASE_TESTS:-0}" = 1 ] && tests=ON

# GCC's profile files; clang (which also calls itself __GNUC__) has a format of its own.
compiler_is_gcc() {
  local macros
  macros=$("${CXX:-c++}" -dM -E -x c++ /dev/null 2>/dev/null) || return 1
  grep -q '__GNUC__' <<<"$macros" && ! grep -q '__clang__' <<<"$macros"
}

plain_build() {
  cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=$tests -DGARNOCK_PROFILE= >/dev/null
  cmake --build "$release" "${targets[@]}" -j"$jobs"
  rm -f "$release/profile-used"
  exit 0
}

# Two builds at once (matches started side by side) would train into the same directories.
mkdir -p build
exec 9>build/release-build.lock
flock 9

if [ "${GARNOCK_PGO:-1}" = 0 ] || ! compiler_is_gcc; then
  plain_build
fi

# What the profile was trained on: every file that goes into the build.
sources_key() {
  find src bench CMakeLists.txt cmake/version.h.in scripts/release_build.sh -type f -print0 | sort -z |
    xargs -0 sha256sum | sha256sum | cut -d' ' -f1
}
key=$(sources_key)
if [ "$(cat "$profile/trained-on" 2>/dev/null)" != "$key" ]; then
  echo "release build: training a profile (once per change of the sources)" >&2
  rm -rf "$profile"
  cmake -S . -B "$profile_gen" -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=OFF -DGARNOCK_BENCH=ON \
    -DGARNOCK_PROFILE=generate -DGARNOCK_PROFILE_DIR="$profile" >/dev/null
  if ! cmake --build "$profile_gen" --target perft_bench search_bench eval_bench -j"$jobs"; then
    # Google Benchmark missing (scripts/setup.sh installs it) leaves nothing to train with.
    echo "release build: the training benchmarks do not build; building without a profile" >&2
    plain_build
  fi
  # The training: move-path counts, fixed-depth searches of middlegames and endgames (which
  # also run the evaluation, the ordering and the tables) and the evaluation on its own.
  log=$profile_gen/training.log
  : >"$log"
  for run in "perft_bench" "search_bench --benchmark_filter=BM_FixedDepthSearch/6/" \
    "eval_bench --benchmark_min_time=0.2"; do
    # shellcheck disable=SC2086 # each run is a program and its arguments
    "$profile_gen"/$run >>"$log" 2>&1 || { cat "$log" >&2; echo "release build: training failed" >&2; exit 1; }
  done
  echo "$key" >"$profile/trained-on"
fi

cmake -S . -B "$release" -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=$tests \
  -DGARNOCK_PROFILE=use -DGARNOCK_PROFILE_DIR="$profile" >/dev/null
# A new profile changes no file the build tracks, so everything is compiled again with it.
if [ "$(cat "$release/profile-used" 2>/dev/null)" != "$key" ]; then
  cmake --build "$release" --target clean
  rm -f "$release/profile-used"
fi
cmake --build "$release" "${targets[@]}" -j"$jobs"
echo "$key" >"$release/profile-used"

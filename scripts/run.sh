#!/usr/bin/env bash
# Builds the optimised engine and starts it; arguments and standard input pass through.
set -euo pipefail
cd "$(dirname "$0")/.."
# The set-up and the build must not take lines meant for the engine.
bash scripts/setup.sh </dev/null
# A build that finds nothing to do says nothing, so the engine's own text comes first; a real
# build is noted in one line, and its warnings and errors pass through.
bash scripts/release_build.sh garnock </dev/null 2>&1 | awk '
  /^\[ *[0-9]+%\] Built target / || /^Consolidate compiler generated dependencies / { next }
  /^\[ *[0-9]+%\] (Building|Linking) / {
    if (!noted) print "run: building build/release/garnock"
    noted = 1
    fflush()
    next
  }
  { print; fflush() }' >&2
exec build/release/garnock "$@"

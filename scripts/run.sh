#!/usr/bin/env bash
# Builds the optimised engine and starts it; arguments and standard input pass through.
set -euo pipefail
cd "$(dirname "$0")/.."
# The set-up and the build must not take lines meant for the engine.
bash scripts/setup.sh </dev/null
bash scripts/release_build.sh garnock >&2 </dev/null
exec build/release/garnock "$@"

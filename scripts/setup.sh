#!/usr/bin/env bash
# Installs what the machine lacks of the named package groups (scripts/packages.sh lists them);
# without a group, what the build needs. Debian, as root or with sudo. Safe to run again.
#   bash scripts/setup.sh                  the build: compiler, make, CMake, the libraries
#   bash scripts/setup.sh build test       also the real clients the test suites run
set -euo pipefail
. "$(dirname "$0")/packages.sh"
[ $# -gt 0 ] || set -- build
install_missing "$@"

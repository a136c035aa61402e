#!/usr/bin/env bash
# The whole test suite: prepares the machine, builds, and runs every test under Wine.
# Extra arguments go to ctest (for example -R link).
set -euo pipefail
source "$(dirname "$0")/common.sh"
prepare_build_and_wine
cd "$build_dir"
ctest --output-on-failure "$@"

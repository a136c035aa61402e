#!/usr/bin/env bash
# The whole test suite: prepares the machine, builds, and runs every test under Wine.
# Extra arguments go to ctest (for example -R link).
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$repo_root/tools/setup.sh"
"$repo_root/tools/build.sh" >/dev/null
"$repo_root/tools/wine-prefix.sh" start
"$repo_root/tools/wine-prefix.sh" trust
trap '"$repo_root/tools/wine-prefix.sh" stop' EXIT
cd "$build_dir"
ctest --output-on-failure "$@"

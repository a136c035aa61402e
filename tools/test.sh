#!/usr/bin/env bash
# The whole test suite: prepares the machine, builds, and runs every test under Wine.
# Extra arguments go to ctest (for example -R link).
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$repo_root/tools/setup.sh"
build_log="$build_dir/build.log"
mkdir -p "$build_dir"
if ! "$repo_root/tools/build.sh" >"$build_log" 2>&1; then
    grep -E -B2 -A8 'error|FAILED' "$build_log" | head -n 80 >&2
    echo "build failed; the whole log is $build_log" >&2
    exit 1
fi
"$repo_root/tools/wine-prefix.sh" start
trap '"$repo_root/tools/wine-prefix.sh" stop' EXIT
"$repo_root/tools/wine-prefix.sh" trust
cd "$build_dir"
ctest --output-on-failure "$@"

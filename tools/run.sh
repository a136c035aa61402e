#!/usr/bin/env bash
# The main job: prepares the machine, builds, and loads the plug-in in the host.
#   tools/run.sh                 load the plug-in as a browser does and report each step
#   tools/run.sh [options] page.js   run a page script against it (see host/README.md)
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
[ $# -gt 0 ] || set -- --info
ZEZO_WINE_TIMEOUT=${ZEZO_WINE_TIMEOUT:-120} "$repo_root/tools/wine-run.sh" "$build_dir/bin/zezo-host.exe" "$@"

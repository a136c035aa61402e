#!/usr/bin/env bash
# The main job: prepares the machine, builds, and loads the plug-in in the host.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$repo_root/tools/setup.sh"
"$repo_root/tools/build.sh" >/dev/null
"$repo_root/tools/wine-prefix.sh" start
"$repo_root/tools/wine-prefix.sh" trust
trap '"$repo_root/tools/wine-prefix.sh" stop' EXIT
cd "$build_dir/bin"
ZEZO_WINE_TIMEOUT=60 "$repo_root/tools/wine-run.sh" zezo-host.exe zezo_daduz.dll "$@"

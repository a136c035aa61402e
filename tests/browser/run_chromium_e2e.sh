#!/usr/bin/env bash
# Runs chromium_e2e.js: a fresh profile in RUN_DIR wired to zezo-bridge.exe under Wine, the
# message-center stand-in reporting the accounts of tests/e2e/fixtures/accounts.txt.
#   run_chromium_e2e.sh RUN_DIR
set -euo pipefail
source "$(dirname "$0")/../../tools/common.sh"
run_dir=$1
rm -rf "$run_dir"
mkdir -p "$run_dir"
run_dir=$(cd "$run_dir" && pwd)
to_wine() { local p="Z:$1"; echo "${p//\//\\}"; }
export ZEZO_MC_TRANSCRIPT=$(to_wine "$run_dir/transcript.txt")
export ZEZO_MC_ACCOUNTS=$(to_wine "$repo_root/tests/e2e/fixtures/accounts.txt")
export ZEZO_MC_LIFETIME=300
"$repo_root/tools/chromium-profile.sh" "$run_dir/profile"
export ZEZO_REPO=$repo_root ZEZO_BIN=$build_dir/bin ZEZO_RUN_DIR=$run_dir ZEZO_PROFILE=$run_dir/profile
export ZEZO_TRANSCRIPT=$run_dir/transcript.txt
export NODE_PATH="$build_dir/node/node_modules"
exec timeout -k 10 540 node "$repo_root/tests/browser/chromium_e2e.js" </dev/null

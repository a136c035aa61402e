#!/usr/bin/env bash
# Runs program_test.js with the build's Wine settings.
set -euo pipefail
source "$(dirname "$0")/../../tools/common.sh"
export ZEZO_BIN="$build_dir/bin"
exec timeout -k 10 300 node "$(dirname "$0")/program_test.js" </dev/null

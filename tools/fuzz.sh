#!/usr/bin/env bash
# The wire fuzzer on demand: prepares the machine, builds, and posts N hostile blocks
# (default 10000) to the built plug-in from an in-process message center, then prints the
# table of outcomes by mutation class. Exit status 0 only when nothing failed.
#   tools/fuzz.sh [N] [--seed S] [--first I] [--verbose]
#   tools/fuzz.sh --seed S --case I [--dump FILE]      replay one case
# Any case is made from (seed, case number) alone: the replay line printed for a failing
# case gives it back exactly.
set -euo pipefail
source "$(dirname "$0")/common.sh"
args=()
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
    args=(--blocks "$1")
    shift
elif [[ " $* " != *" --case "* ]]; then
    args=(--blocks 10000)
fi
prepare_build_and_wine
# Wine's own time limit is the runner's: it watches every block itself.
ZEZO_WINE_TIMEOUT=${ZEZO_WINE_TIMEOUT:-7200} "$repo_root/tools/wine-run.sh" "$build_dir/bin/wire_fuzzer.exe" "${args[@]}" "$@"

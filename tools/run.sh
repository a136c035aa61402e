#!/usr/bin/env bash
# The main job: prepares the machine, builds, and runs the round trip between a page, the
# plug-in and the message center (examples/round-trip.js) in the host.
#   tools/run.sh                     the round trip, from a clean start (no message center
#                                    running); the message center's transcript is
#                                    build/round-trip-transcript.txt
#   tools/run.sh --info              load the plug-in as a browser does and report each step
#   tools/run.sh [options] page.js   run a page script against it (see host/README.md)
set -euo pipefail
source "$(dirname "$0")/common.sh"
prepare_build_and_wine
if [ $# -eq 0 ]; then
    # A clean start: no message center left running, no old transcript.
    quit_message_centers
    transcript="$build_dir/round-trip-transcript.txt"
    rm -f "$transcript"
    export ZEZO_MC_TRANSCRIPT="Z:${transcript//\//\\}"
    export ZEZO_MC_LIFETIME=120
    # The message center that the plug-in starts writes its own progress to the same
    # output; the page already reports what it received, from the transcript. Whatever the
    # page did, the message center is asked to quit, which also ends the pipe.
    set +e
    {
        "$repo_root/tools/wine-run.sh" "$build_dir/bin/zezo-host.exe" "$repo_root/examples/round-trip.js"
        status=$?
        "$repo_root/tools/wine-run.sh" "$build_dir/bin/message-center.exe" --quit >/dev/null 2>&1 || true
        exit $status
    } | grep --line-buffered -v '^message-center: '
    exit "${PIPESTATUS[0]}"
fi
ZEZO_WINE_TIMEOUT=${ZEZO_WINE_TIMEOUT:-120} "$repo_root/tools/wine-run.sh" "$build_dir/bin/zezo-host.exe" "$@"

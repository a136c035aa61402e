#!/usr/bin/env bash
# The Wine prefix that runs the plug-in, its host and its tests: 32-bit, headless (null
# graphics driver), kept in the build folder. Every Wine command here has a time limit.
#   wine-prefix.sh prepare   create the prefix once (idempotent)
#   wine-prefix.sh start     start a persistent wineserver for it
#   wine-prefix.sh trust     make the prefix trust the build's test signing root (idempotent;
#                            after the build, with the server started)
#   wine-prefix.sh stop      stop that wineserver and every process of the prefix
set -euo pipefail
source "$(dirname "$0")/common.sh"

case "${1:-}" in
prepare)
    if [ ! -f "$WINEPREFIX/.zezo-ready" ]; then
        echo "wine-prefix: creating the Wine prefix"
        rm -rf "$WINEPREFIX"
        mkdir -p "$(dirname "$WINEPREFIX")"
        timeout 300 wineboot -i >/dev/null 2>&1 </dev/null || true
        # Windows without a display: the null graphics driver.
        timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 </dev/null
        timeout 30 wineserver -k >/dev/null 2>&1 </dev/null || true
        [ -f "$WINEPREFIX/system.reg" ] || { echo "wine-prefix: wineboot failed" >&2; exit 1; }
        touch "$WINEPREFIX/.zezo-ready"
    fi
    ;;
start)
    # A persistent server keeps each test process's start-up short. Detached, output
    # redirected, so that no calling shell waits for it.
    setsid wineserver -p >/dev/null 2>&1 </dev/null &
    sleep 0.5
    # The first program of a session starts Wine's own services, which outlive it; start them
    # here, detached from any pipe, so that no test's output pipe is held open by them.
    timeout 120 wine cmd /c exit 0 >/dev/null 2>&1 </dev/null || true
    ;;
trust)
    # The notification library is signed at build time under a test root made in the build
    # tree; the plug-in loads it only when its signer chain ends in a trusted root.
    root="$build_dir/signing/test-root-ca.der"
    if [ -f "$root" ] && [ -f "$build_dir/bin/trust-root.exe" ]; then
        timeout 60 wine "$build_dir/bin/trust-root.exe" "$(timeout 30 winepath -w "$root" 2>/dev/null </dev/null)" \
            </dev/null || { echo "wine-prefix: could not trust the test signing root" >&2; exit 1; }
    fi
    ;;
stop)
    timeout 30 wineserver -k >/dev/null 2>&1 </dev/null || true
    ;;
*)
    echo "usage: $0 prepare|start|trust|stop" >&2; exit 2 ;;
esac

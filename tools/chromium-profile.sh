#!/usr/bin/env bash
# Makes a Chromium profile folder in which the extension can reach zezo-bridge.exe under Wine:
# the bridge's own manifests and registry keys (zezo-bridge.exe --register), a host manifest
# in the profile's NativeMessagingHosts folder, and the wrapper it names, which runs the
# bridge under Wine with this build's prefix. The message-center settings in the environment
# (ZEZO_MC_TRANSCRIPT, ZEZO_MC_ACCOUNTS, ZEZO_MC_LIFETIME) are kept for the bridge's children.
# The wrapper appends its process id to PROFILE/bridge-pids.
#   tools/chromium-profile.sh PROFILE
set -euo pipefail
source "$(dirname "$0")/common.sh"
profile=$1
bin="$build_dir/bin"
mkdir -p "$profile/NativeMessagingHosts"
profile=$(cd "$profile" && pwd)

"$repo_root/tools/wine-run.sh" "$bin/zezo-bridge.exe" --register

wrapper="$profile/zezo-bridge-host.sh"
{
    echo '#!/bin/sh'
    echo '# Runs the native-messaging host under Wine; the browser gives it its standard streams.'
    for name in WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES ZEZO_MC_TRANSCRIPT ZEZO_MC_ACCOUNTS ZEZO_MC_LIFETIME; do
        [ -n "${!name:-}" ] && printf 'export %s=%q\n' "$name" "${!name}"
    done
    printf 'echo $$ >> %q\n' "$profile/bridge-pids"
    # Wine's and the bridge's own complaints go to a file: the browser's output is not theirs.
    printf 'exec 2>>%q\n' "$profile/bridge-errors.txt"
    printf 'exec timeout -k 5 %q wine %q "$@"\n' "${ZEZO_BRIDGE_TIMEOUT:-900}" "$bin/zezo-bridge.exe"
} > "$wrapper"
chmod +x "$wrapper"

# The host manifest for this profile: the bridge's own, with the wrapper as its program.
node -e '
const fs = require("fs");
const [source, target, wrapper] = process.argv.slice(1);
const manifest = JSON.parse(fs.readFileSync(source, "utf8"));
manifest.path = wrapper;
fs.writeFileSync(target, JSON.stringify(manifest, null, 2) + "\n");
' "$bin/com.ulo.zezo_daduz.json" "$profile/NativeMessagingHosts/com.ulo.zezo_daduz.json" "$wrapper"

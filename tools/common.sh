# Shared settings of the project's scripts; sourced, not run.
# ZEZO_BUILD_DIR (relative to the repository, default "build") holds everything the
# scripts make: the CMake tree, build/bin, the Debian sources and the Wine prefix.
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir="$repo_root/${ZEZO_BUILD_DIR:-build}"
third_party_dir="$build_dir/third_party"
export WINEPREFIX="$build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and installing them would need the network.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Installs what is missing, builds (showing the errors if that fails), and starts the Wine
# server for this shell, stopped again when the shell exits.
prepare_build_and_wine() {
    "$repo_root/tools/setup.sh"
    local build_log="$build_dir/build.log"
    mkdir -p "$build_dir"
    if ! "$repo_root/tools/build.sh" >"$build_log" 2>&1; then
        grep -E -B2 -A8 'error|FAILED' "$build_log" | head -n 80 >&2
        echo "build failed; the whole log is $build_log" >&2
        exit 1
    fi
    "$repo_root/tools/wine-prefix.sh" start
    trap '"$repo_root/tools/wine-prefix.sh" stop' EXIT
    "$repo_root/tools/wine-prefix.sh" trust
}

# Asks every message center still running (left from an earlier run) to quit, until none
# answers: a clean start for a run that starts its own.
quit_message_centers() {
    local status
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        status=0
        "$repo_root/tools/wine-run.sh" "$build_dir/bin/message-center.exe" --quit >/dev/null 2>&1 || status=$?
        [ "$status" = 1 ] && break
    done
}

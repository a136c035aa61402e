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

#!/usr/bin/env bash
# Configures and builds everything for 32-bit Windows; binaries land in build/bin/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cmake -S "$repo_root" -B "$build_dir" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE="${ZEZO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" -- -k 0 "$@"

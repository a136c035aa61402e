#!/usr/bin/env bash
# Prepares a Debian machine to build and test the plug-in: cross compiler, Wine (32-bit),
# signing tools, the installer package tool (wixl), the Debian sources of TinyXML and
# Duktape, and a headless Wine prefix.
# Safe to run again: every step checks whether it is already done.
set -euo pipefail
source "$(dirname "$0")/common.sh"
export DEBIAN_FRONTEND=noninteractive

log() { printf 'setup: %s\n' "$*"; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo -n "$@"; fi; }

packages=(g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          mingw-w64-i686-dev cmake ninja-build make patch dpkg-dev osslsigncode openssl
          wine wine32:i386 googletest wixl gnuplot-nox chromium)
# Node and npm drive the browser test; a machine without them gets Debian's.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    log "adding the i386 architecture"
    as_root dpkg --add-architecture i386
    need_update=1
fi

src_list=/etc/apt/sources.list.d/debian.sources
if [ -f "$src_list" ] && grep -q '^Types: deb$' "$src_list"; then
    log "enabling deb-src"
    as_root sed -i 's/^Types: deb$/Types: deb deb-src/' "$src_list"
    need_update=1
elif [ ! -f "$src_list" ] && ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    log "enabling deb-src"
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/zezo-src.list >/dev/null
    need_update=1
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
    log "installing ${missing[*]:-(package index only)}"
    as_root apt-get update -qq -o DPkg::Lock::Timeout=600 >/dev/null
    if [ ${#missing[@]} -gt 0 ]; then
        as_root apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}" >/dev/null
    fi
fi

# Debian's sources (with Debian's patches applied), unpacked beside the build, never committed.
mkdir -p "$third_party_dir"
fetch_source() { # package, a file that shows the unpacked tree is complete
    local name=$1 marker=$2
    if [ ! -e "$third_party_dir/$name/$marker" ]; then
        log "fetching the Debian source of $name"
        rm -rf "${third_party_dir:?}/$name" "$third_party_dir/$name"-* "$third_party_dir/$name"_*
        (cd "$third_party_dir" && apt-get source -qq "$name" >/dev/null 2>&1) ||
            { echo "setup: apt-get source $name failed" >&2; exit 1; }
        ln -sfn "$(cd "$third_party_dir" && ls -d "$name"-*/ | head -n1 | tr -d /)" "$third_party_dir/$name"
    fi
}
fetch_source tinyxml tinyxml.h
fetch_source duktape src/duktape.c

# The DevTools client of the browser test, from npm into the build folder; it drives the
# installed chromium and never downloads a browser.
node_dir="$build_dir/node"
if [ ! -d "$node_dir/node_modules/puppeteer-core" ]; then
    log "installing puppeteer-core into $node_dir"
    mkdir -p "$node_dir"
    PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$node_dir" --no-audit --no-fund --silent \
        puppeteer-core@24 >/dev/null
fi

"$repo_root/tools/wine-prefix.sh" prepare

#!/usr/bin/env bash
# The benchmark: builds, runs zezo_bench.exe under Wine (the plug-in's message paths measured
# beside their floors), prints its table, and writes docs/performance.md with the figures,
# the machine and a chart of time and memory against the number of accounts
# (docs/performance.png, drawn by gnuplot).
#   tools/bench.sh            the full run (several minutes); rewrites docs/performance.*
#   tools/bench.sh --quick    fewer repetitions, for a look while working; figures stay in
#                             build/bench and the docs are left alone
set -euo pipefail
source "$(dirname "$0")/common.sh"
quick=0
[ "${1:-}" = "--quick" ] && quick=1
prepare_build_and_wine

out="$build_dir/bench"
rm -rf "$out"
mkdir -p "$out"
args=(--out "$(timeout 30 winepath -w "$out" 2>/dev/null </dev/null)")
[ $quick = 1 ] && args+=(--quick)
status=0
ZEZO_WINE_TIMEOUT=3600 "$repo_root/tools/wine-run.sh" "$build_dir/bin/zezo_bench.exe" "${args[@]}" || status=$?
[ -s "$out/table.md" ] || { echo "bench: no figures (exit status $status)" >&2; exit 1; }
[ $quick = 1 ] && exit $status

docs="$repo_root/docs"
gnuplot <<GNUPLOT
set terminal pngcairo size 1100,420 font "DejaVu Sans,10"
set output "$docs/performance.png"
set multiplot layout 1,2
set logscale x
set xlabel "accounts in the list"
set key top left
set grid
set title "time per account (median)"
set ylabel "µs per account"
set yrange [0:*]
plot "$out/scaling.dat" using 1:5 with linespoints lw 2 title "plug-in: receive → page", \
     "" using 1:6 with linespoints lw 2 title "TinyXML parsing the same text"
set title "peak extra private memory while the list is handled"
set ylabel "× the UTF-16 payload"
set yrange [0:*]
plot "$out/scaling.dat" using 1:(\$7/\$2) with linespoints lw 2 title "plug-in", \
     "" using 1:(\$8/\$2) with linespoints lw 2 title "TinyXML's document", \
     4.0 with lines dt 2 title "goal"
unset multiplot
GNUPLOT

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
{
    echo "# Performance"
    echo
    echo "Measured by \`tools/bench.sh\` (sources in \`bench/\`), which rewrites this file. The"
    echo "benchmark loads the built plug-in through its exports with a lean browser, plays the"
    echo "message center in the same process, and measures each path beside its floor in one run:"
    echo "the floor is a window of the benchmark's own doing the same Win32 work with no XML"
    echo "(open, map, copy, unmap, close, acknowledge), or TinyXML alone parsing (and freeing) the"
    echo "same text. Each repetition times the plug-in and its floor back to back; the ratio is"
    echo "the median of those paired ratios, which holds up when the machine's load comes and"
    echo "goes (the minimums' ratio is shown beside it). Memory is the highest private committed memory sampled (a walk of the"
    echo "address space every millisecond) while the plug-in handles the list, above what the"
    echo "process held just before, each sample in a fresh process; handles are counted from the"
    echo "system's handle table."
    echo
    echo "## Figures"
    echo
    echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'):"
    echo
    cat "$out/table.md"
    echo
    echo "![time per account and peak memory against the number of accounts](performance.png)"
    echo
    echo "| accounts | payload MB | plug-in ms | TinyXML ms | plug-in µs/account | TinyXML µs/account | plug-in peak MB | TinyXML peak MB |"
    echo "|---|---|---|---|---|---|---|---|"
    awk '!/^#/ { printf "|"; for (i = 1; i <= NF; i++) printf " %s |", $i; print "" }' "$out/scaling.dat"
    echo
    echo "## Machine"
    echo
    echo "- CPU: $cpu, $(nproc) cores, shared with other work while measuring"
    echo "- $(uname -sr), $(. /etc/os-release && echo "$PRETTY_NAME")"
    echo "- $(timeout 30 wine --version 2>/dev/null </dev/null), 32-bit prefix, null graphics driver"
    echo "- $(i686-w64-mingw32-g++-posix --version | head -n1), build type ${ZEZO_BUILD_TYPE:-RelWithDebInfo}"
    echo
    cat "$repo_root/bench/history.md"
} >"$docs/performance.md"
echo "bench: wrote docs/performance.md and docs/performance.png"
exit $status

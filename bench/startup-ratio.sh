#!/usr/bin/env bash
# The real app's start beside a trivial Qt window's: on one virtual X display,
# with a fixture home (three AI tools, one reading), runs alternate between the
# app and bench/reference/PlainWindow (Qt Widgets and libcurl, so the same TLS
# library comes in). Each is timed by the X server's own MapNotify, from the
# program's exec to its window's mapping (bench/support/MapClock), and ended.
# Reports both medians and the app's ratio to the window's.
#
#   bench/startup-ratio.sh [runs of each] [meterix binary]
# Binaries default to the optimised build in build/release (built with the
# benchmarks when missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/common.sh"
runs=${1:-8}
app=${2:-$root/build/release/src/meterix}
plain=$root/build/release/bench/PlainWindow
clock=$root/build/release/bench/MapClock

if [ "${INSIDE_XVFB:-}" != 1 ]; then
    if [ ! -x "$app" ] || [ ! -x "$plain" ] || [ ! -x "$clock" ]; then
        cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMETERIX_BENCH=ON >/dev/null
        cmake --build "$root/build/release" --parallel 3 --target meterix PlainWindow MapClock >/dev/null
    fi
    INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp -noreset" "$0" "$runs" "$app"
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
"$root/tests/e2e/make-fixture-home.sh" "$home"
home_env "$home"

median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }
# One start of each first, unmeasured: the libraries and fonts in the page cache.
"${app_env[@]}" "$clock" Meterix 10 "$app" > /dev/null 2>&1
"${app_env[@]}" "$clock" Meterix 10 "$plain" > /dev/null 2>&1
apps=()
plains=()
for ((i = 1; i <= runs; i++)); do
    apps+=("$("${app_env[@]}" "$clock" Meterix 10 "$app" 2> "$home/app.log")") ||
        { echo "run $i: the bar was never mapped: $(tail -5 "$home/app.log")" >&2; exit 1; }
    plains+=("$("${app_env[@]}" "$clock" Meterix 10 "$plain" 2> /dev/null)")
    echo "run $i: bar mapped after ${apps[-1]} ms, the plain window after ${plains[-1]} ms"
done
a=$(printf '%s\n' "${apps[@]}" | median)
p=$(printf '%s\n' "${plains[@]}" | median)
echo "median: bar mapped after $a ms, the plain window after $p ms; ratio $(awk -v a="$a" -v p="$p" 'BEGIN {printf "%.2f", a / p}')"

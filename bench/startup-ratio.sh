#!/usr/bin/env bash
# The real app's start beside a trivial Qt window's: on one virtual X display,
# with a fixture home (three AI tools, one reading), runs alternate between the
# app and bench/reference/PlainWindow (Qt Widgets and libcurl, so the same TLS
# library comes in). Each is timed by the X server's own MapNotify, from the
# program's exec to its window's mapping (bench/support/MapClock), and ended.
# Reports both medians and the app's ratio to the window's. The bar's window
# is mapped as soon as the bar is shown, hidden by an empty shape; its reveal,
# 0.14 s after the bar's last size report for its content to settle, gives it
# its shape. The app's own moments are reported beside it: from its exec to its
# bar's first size report and to its reveal, and their ratios to the window's.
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
reports=()
reveals=()
plains=()
# moment <what>: when the app's trace says it happened, in ms since its exec.
moment() {
    local at; at=$(sed -n "s/^meterix: $1 at \([0-9]*\) ms.*/\1/p" "$home/app.log" | head -1)
    [ -n "$at" ] || { echo "run $i: no $1 in the app's trace" >&2; exit 1; }
    echo $((at - launched))
}
for ((i = 1; i <= runs; i++)); do
    # Ended a moment after its mapping, so the reveal has come by then.
    read -r mapped launched < <("${app_env[@]}" METERIX_TRACE_STARTUP=1 "$clock" Meterix 10 --linger=1 "$app" 2> "$home/app.log") ||
        { echo "run $i: the bar was never mapped: $(tail -5 "$home/app.log")" >&2; exit 1; }
    apps+=("$mapped")
    reports+=("$(moment "first size report")")
    reveals+=("$(moment reveal)")
    read -r mapped _ < <("${app_env[@]}" "$clock" Meterix 10 "$plain" 2> /dev/null)
    plains+=("$mapped")
    echo "run $i: bar mapped after ${apps[-1]} ms (its first size report after ${reports[-1]} ms, its reveal" \
        "after ${reveals[-1]} ms), the plain window after ${plains[-1]} ms"
done
a=$(printf '%s\n' "${apps[@]}" | median)
r=$(printf '%s\n' "${reports[@]}" | median)
v=$(printf '%s\n' "${reveals[@]}" | median)
p=$(printf '%s\n' "${plains[@]}" | median)
ratio() { awk -v a="$1" -v p="$2" 'BEGIN {printf "%.2f", a / p}'; }
echo "median: bar mapped after $a ms, the plain window after $p ms; ratio $(ratio "$a" "$p")"
echo "median: the bar's first size report after $r ms; ratio to the plain window's mapping $(ratio "$r" "$p")"
echo "median: the bar revealed after $v ms; ratio to the plain window's mapping $(ratio "$v" "$p")"

#!/usr/bin/env bash
# How long the real app takes to quit once it has been used: on a virtual X
# display with a fixture home (three AI tools, one reading) and a session bus
# with the accessibility bus on it, as a desktop has, each run starts the app,
# opens the status-item panel (a second start, as where there is no tray),
# its settings screen (Ctrl+,), closes it, opens Claude Code's detail card (a
# click on its segment) and closes it again; QUIT_SETTLE seconds later (1 by
# default) a SIGTERM ends the app, timed from the signal to the process's end.
# Reports every run's time and the median, the 90th percentile and the slowest,
# with the steps of the slowest quit as the app traced them (METERIX_TRACE_QUIT).
# The same quit of a bar never used is timed first, as the floor.
#
#   bench/quit-after-use.sh [runs] [meterix binary]
# The binary defaults to the optimised build in build/release (built when missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/common.sh"
runs=${1:-100}
app=${2:-$root/build/release/src/meterix}
settle=${QUIT_SETTLE:-1}

if [ "${INSIDE_XVFB:-}" != 1 ]; then
    if [ ! -x "$app" ]; then
        cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMETERIX_TESTS=OFF >/dev/null
        cmake --build "$root/build/release" --parallel --target meterix >/dev/null
    fi
    INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp -noreset" "$0" "$runs" "$app"
fi

# The end-to-end tests' session pieces: a session bus with the desktop's
# accessibility bus on it, as a desktop session has.
. "$root/tests/e2e/lib.sh"
home=$(mktemp -d)
pid=
finish() {
    [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
    cleanup
}
trap finish EXIT
"$root/tests/e2e/make-fixture-home.sh" "$home"
start_a11y_bus > /dev/null
home_env "$home"
app_env+=("${a11y_env[@]}" METERIX_TRACE_QUIT=1)

named_window() { xwininfo -root -tree | awk -v name="\"$1\": (\"meterix\"" 'index($0, name) {print $1; exit}'; }
shown() { local w; w=$(named_window "$1"); [ -n "$w" ] && xwininfo -id "$w" | grep -q IsViewable; }
# until <what> <command...>: polls for up to 20 s.
until_true() {
    local what=$1; shift
    for ((t = 0; t < 200; t++)); do "$@" && return 0; sleep 0.1; done
    echo "quit-after-use.sh: $what never happened" >&2
    exit 1
}
not() { ! "$@"; }
height_of() { xwininfo -id "$1" | awk '/Height:/ {print $NF}'; }
test_height() { [ "$(height_of "$1")" = "$2" ]; }

# use: the panel with a screen, then a card, each closed again.
use() {
    "${app_env[@]}" "$app" > /dev/null 2>&1 # a second start opens the first one's panel
    until_true "the panel's opening" shown "Meterix panel"
    xdotool key ctrl+comma
    sleep 0.5
    xdotool key Escape
    until_true "the panel's closing" not shown "Meterix panel"
    local x y
    read -r x y <<< "$(xwininfo -id "$(named_window Meterix)" | awk '/Absolute upper-left X/ {x=$NF}
        /Absolute upper-left Y/ {y=$NF} END {print x, y}')"
    # Claude Code's segment: the bleed, the grab handle and divider, half a label.
    local bar; bar=$(named_window Meterix)
    local closed; closed=$(height_of "$bar")
    xdotool mousemove $((x + 76)) $((y + 57)) click 1
    until_true "the card's opening" not test_height "$bar" "$closed"
    xdotool mousemove 700 600 click 1
    until_true "the card's closing" test_height "$bar" "$closed"
}

# quit_ms <used>: one start, the use when asked for, and the quit's time in
# quit_took (milliseconds).
quit_ms() {
    "${app_env[@]}" "$app" > "$home/app.log" 2>&1 &
    pid=$!
    until_true "the bar's showing" shown Meterix
    sleep 1
    [ "$1" = 0 ] || use
    sleep "$settle"
    local start=$EPOCHREALTIME status=0
    kill -TERM "$pid"
    wait "$pid" || status=$?
    local end=$EPOCHREALTIME
    pid=
    [ "$status" = 0 ] || { echo "quit-after-use.sh: the app ended with $status" >&2; exit 1; }
    quit_took=$(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.0f", (e - s) * 1000}')
    quit_steps=$(sed -n 's/^meterix: quit: //p' "$home/app.log")
}

report() { sort -n | awk '{v[NR] = $1} END {printf "median %d ms, 90th percentile %d ms, slowest %d ms over %d runs\n",
    v[int((NR + 1) / 2)], v[int(NR * 0.9 + 0.5)], v[NR], NR}'; }

unused=()
for ((i = 1; i <= 5; i++)); do quit_ms 0; unused+=("$quit_took"); done
echo "never used: $(printf '%s\n' "${unused[@]}" | report)"
used=()
slowest=-1
for ((i = 1; i <= runs; i++)); do
    quit_ms 1
    used+=("$quit_took")
    [ "$quit_took" -le "$slowest" ] || { slowest=$quit_took; slowest_steps=$quit_steps; }
    echo "run $i: quit in ${used[-1]} ms after the panel, a screen and a card"
done
echo "after use: $(printf '%s\n' "${used[@]}" | report)"
echo "the slowest quit's steps: $slowest_steps"

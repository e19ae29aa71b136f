#!/usr/bin/env bash
# End to end under a window manager (openbox, which puts every window it maps
# in a frame of its own): the first drag after a start moves the bar with the
# pointer and saves where it was dropped. Without a tray and with one, on a
# fresh start, from a saved place, and on a small screen that brought a place
# saved on a larger one onto it. A drag is what a hand does, as XTest sends
# it: a press on the grip, 25 moves of 4 px, the release. Each case starts the
# app anew more than once, since a window manager's reports race the app's
# start.
#
#   first-drag-under-xvfb.sh <meterix> [small]
#
# With "small" it runs the small screen's cases alone, on a display of its own.
set -euo pipefail
window_manager=openbox
source "$(dirname "$0")/lib.sh"
small=${2:-}
[ -z "$small" ] || screen_size=960x540
start_display 1 "<meterix> [small]" "$1"
app=$1
make_home
settings="$home/.config/Meterix/Meterix.conf"

# save_place [<x> <y>]: the settings hold that place for the bar, or none.
save_place() {
    mkdir -p "$(dirname "$settings")"
    printf '[General]\n%b' "${1:+panelOriginX=$1\npanelOriginY=$2\npanelWidth=280\npanelHeight=94\n}" > "$settings"
}
saved_place() { awk -F= '/^panelOrigin[XY]=/ {printf "%s ", $2}' "$settings"; }
# rest: the bar shown and resting (the same place twice, 0.1 s apart).
rest() {
    local last= now
    same() { now=$(geometry); [ "$now" = "$last" ] || { last=$now; return 1; }; }
    wait_for "$hang" same || fail "the bar never came to rest"
    read -r rest_x rest_y rest_w rest_h <<< "$now"
}
# first_drag <case> [<sign>]: a start, then a drag by the grip 100 px right
# and 100 down (sign -: left and up); the bar stands there at once, and there
# it is saved.
first_drag() {
    start_shown
    rest
    local from_x=$((rest_x + 30)) from_y=$((rest_y + rest_h - 37)) by=$((${2:-}100)) step to_x to_y x y
    to_x=$((rest_x + by)) to_y=$((rest_y + by))
    xdotool mousemove "$from_x" "$from_y" mousedown 1
    for step in $(seq 25); do xdotool mousemove $((from_x + by * step / 25)) $((from_y + by * step / 25)); done
    xdotool mouseup 1
    dropped() { read -r x y _ _ <<< "$(geometry)"; [ "$x $y" = "$to_x $to_y" ]; }
    wait_for "$hang" dropped || fail "$1: the first drag from $rest_x $rest_y by $by $by left the bar at $(geometry)"
    stop_app
    [ "$(saved_place)" = "$to_x $to_y " ] || fail "$1: the drop at $to_x $to_y was saved as: $(saved_place)"
    echo "$1: dragged from $rest_x $rest_y to $to_x $to_y, saved"
}

if [ -n "$small" ]; then
    # A small screen, its tray, and a place saved on a large one partly beyond it.
    start_tray
    for run in 1 2; do save_place 800 450; first_drag "small screen $run" -; done
    echo "PASS: under openbox on a small screen the first drag follows the pointer and is saved where it is dropped"
    exit 0
fi
for run in 1 2 3; do save_place; first_drag "fresh start $run"; done
for run in 1 2; do save_place 200 300; first_drag "saved place $run"; done
start_tray
for run in 1 2 3; do save_place; first_drag "fresh start with a tray $run"; done
echo "PASS: under openbox the first drag follows the pointer and is saved where it is dropped"

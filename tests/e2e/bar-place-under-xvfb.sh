#!/usr/bin/env bash
# End to end: only a drag saves where the bar stands. Thirteen providers on
# the bar, first on a 1440 x 900 screen, then on a 960 x 540 one, then back:
# never moved, the bar stands at the top centre of each and nothing is written
# to the settings file; dragged on the large screen, it is saved there; on the
# small screen it is brought onto the screen without that being written; back
# on the large screen it stands where it was dropped. Screenshots in the
# output folder.
#
#   bar-place-under-xvfb.sh <meterix> <screen-grab> <output folder>
set -euo pipefail
screen_size=1440x900
source "$(dirname "$0")/lib.sh"
start_display 3 "<meterix> <screen-grab> <output folder>" "$@"
app=$1 grab=$2 out=$3
mkdir -p "$out"
make_home
settings="$home/.config/Meterix/Meterix.conf"
mkdir -p "$(dirname "$settings")"
thirteen=$(printf '\\"%s\\",' claude codex agy cursor copilot deepseek openrouter groq ollama mistral kimi elevenlabs \
    windsurf)
printf '[General]\nhasCustomizedProviders=true\nenabledProvidersJSON="[%s]"\n' "${thirteen%,}" > "$settings"

# on_screen <size>: the display is replaced by one of that size (the app is not running).
on_screen() {
    kill -TERM "$display_pid" && wait "$display_pid" 2>/dev/null || true
    rm -rf "$display_dir"
    screen_size=$1
    start_display 3 "<meterix> <screen-grab> <output folder>" "$app" "$grab" "$out"
    screen_width=${1%x*} screen_height=${1#*x}
}
# start_and_rest: the app started, the bar resting (the same place twice).
start_and_rest() {
    start_shown
    local last= now
    same() { now=$(geometry); [ "$now" = "$last" ] || { last=$now; return 1; }; }
    wait_for "$hang" same || fail "the bar never came to rest"
    read -r rest_x rest_y rest_w rest_h <<< "$now"
}
saved_place() { awk -F= '/^panelOrigin[XY]=/ {printf "%s ", $2}' "$settings"; }
centred() { local d=$(((rest_x + rest_w / 2) - screen_width / 2)); [ "${d#-}" -le 1 ]; }
on_the_screen() { [ "$rest_x" -ge 0 ] && [ $((rest_x + rest_w)) -le "$screen_width" ] &&
    [ "$rest_y" -ge 0 ] && [ $((rest_y + rest_h)) -le "$screen_height" ]; }
screen_width=1440 screen_height=900

# 1. Never moved: the top centre of each screen, nothing written.
start_and_rest
centred || fail "never moved, the bar is not centred on 1440x900 ($rest_x $rest_y $rest_w $rest_h)"
"$grab" "$out/place-1440-centred.png"
stop_app
[ -z "$(saved_place)" ] || fail "a bar nobody moved had its place written: $(saved_place)"
on_screen 960x540
start_and_rest
on_the_screen || fail "the bar does not lie on 960x540 ($rest_x $rest_y $rest_w $rest_h)"
"$grab" "$out/place-960-centred.png"
stop_app
[ -z "$(saved_place)" ] || fail "the bar placed on 960x540 had its place written: $(saved_place)"

# 2. Dragged on the large screen: saved where it was dropped.
on_screen 1440x900
start_and_rest
centred || fail "back on 1440x900 the bar is not centred ($rest_x $rest_y)"
from_x=$((rest_x + 30)) from_y=$((rest_y + rest_h - 37))
xdotool mousemove "$from_x" "$from_y" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove $((from_x - 10 * step)) $((from_y + 60 * step)); done
xdotool mouseup 1
moved() { read -r x y _ _ <<< "$(geometry)"; [ "$x" = $((rest_x - 100)) ] && [ "$y" = $((rest_y + 600)) ]; }
wait_for "$hang" moved || fail "the bar did not follow the drag ($(geometry))"
dropped_x=$((rest_x - 100)) dropped_y=$((rest_y + 600))
stop_app
[ "$(saved_place)" = "$dropped_x $dropped_y " ] || fail "the drop at $dropped_x $dropped_y was saved as: $(saved_place)"

# 3. On the small screen it is brought onto it, and that is not written.
on_screen 960x540
start_and_rest
on_the_screen || fail "the dropped bar does not lie on 960x540 ($rest_x $rest_y $rest_w $rest_h)"
[ "$rest_x $rest_y" != "$dropped_x $dropped_y" ] || fail "the bar was not moved onto 960x540"
"$grab" "$out/place-960-clamped.png"
stop_app
[ "$(saved_place)" = "$dropped_x $dropped_y " ] || fail "the clamp on 960x540 was written: $(saved_place)"

# 4. Back on the large screen: where it was dropped.
on_screen 1440x900
start_and_rest
[ "$rest_x $rest_y" = "$dropped_x $dropped_y" ] ||
    fail "back on 1440x900 the bar stands at $rest_x $rest_y, not where it was dropped ($dropped_x $dropped_y)"
"$grab" "$out/place-1440-dropped.png"
stop_app
echo "PASS: only a drag saves the bar's place; screenshots in $out"

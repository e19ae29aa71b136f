#!/usr/bin/env bash
# End to end: the panel of the real app with every provider on the bar, on a
# screen of the size given, used by keyboard alone and read as a screen reader
# reads it, in English and in Korean. In English it opens from the icon of a
# tray at the bottom of the screen and stands on it; in Korean, opened by a
# second start without a tray, it hangs from the top. Either way the overview
# shows its commands, or the thumb that tells it scrolls (the strip it runs in
# changes as the list scrolls to its end). Tab goes through every control in
# order, the commands last, and each one focused lies wholly in the panel's
# visible part (under its title bar, inside its card and the screen). Opening
# DeepSeek's screen (shorter than the overview) leaves the panel's frame where
# it was; there, with no
# browser to be found, "Plan usage dashboard" says in its own row, in sight,
# that the link could not be opened. Screenshots in the output folder.
#
#   panel-reach-under-xvfb.sh <width>x<height> <meterix> <screen-grab> <screen-diff> <accessible-texts> <output folder>
set -euo pipefail
screen_size=${1:?usage: $0 <width>x<height> <meterix> <screen-grab> <screen-diff> <accessible-texts> <output folder>}
shift
source "$(dirname "$0")/lib.sh"
start_display 5 "<width>x<height> <meterix> <screen-grab> <screen-diff> <accessible-texts> <output folder>" "$@"
app=$1 grab=$2 diff=$3 texts=$4 out=$5
mkdir -p "$out"
screen_w=${screen_size%x*} screen_h=${screen_size#*x}
make_home
# No opener of links on the app's path: a link cannot be opened.
mkdir -p "$home/no-browser"

every=$(printf '\\"%s\\",' claude codex agy cursor copilot deepseek openrouter groq ollama mistral kimi elevenlabs \
    windsurf zed)
read_texts() { "$texts" Meterix > "$out/$1.txt" 2> "$home/texts.log" || fail "the app could not be read: $(cat "$home/texts.log")"; }
panel_geometry() { geometry_of "$(panel_window)"; }
# The panel's visible part that its screens show in: inside the card (18 px
# within the window) and the screen, below the title bar (at least 48 px).
visible_part() {
    local x y w h; read -r x y w h <<< "$(panel_geometry)"
    view_left=$(( x + 18 > 0 ? x + 18 : 0 )) view_right=$(( x + w - 18 < screen_w ? x + w - 18 : screen_w ))
    view_top=$(( (y + 18 > 0 ? y + 18 : 0) + 48 )) view_bottom=$(( y + h - 18 < screen_h ? y + h - 18 : screen_h ))
}
# at_rest <shot>: two grabs in a row agree over the panel's window (its fade,
# slide and springs are over); the last is kept as <shot>.
at_rest() {
    local x y w h; read -r x y w h <<< "$(panel_geometry)"
    "$grab" "$home/now.png" || return 1
    if [ -f "$home/last.png" ] && [ "$("$diff" "$home/last.png" "$home/now.png" "$x" "$y" "$w" "$h")" = 0 ]; then
        mv "$home/now.png" "$1" && rm -f "$home/last.png"
        return 0
    fi
    mv "$home/now.png" "$home/last.png"
    return 1
}
# in_sight <x y w h>: the box lies wholly in the visible part.
in_sight() {
    [ "$1" -ge "$view_left" ] && [ $(($1 + $3)) -le "$view_right" ] &&
        [ "$2" -ge "$view_top" ] && [ $(($2 + $4)) -le "$view_bottom" ]
}
# focused <name>: the control with keyboard focus, its box and its name.
focused() { read_texts "$1"; awk -F'\t' '$5 == "focused" {print $1 "\t" $3; exit}' "$out/$1.txt"; }
# box_of <name> <pattern>: the box of the first push button whose name matches.
box_of() { awk -F'\t' -v p="$2" '$2 == "push button" && $3 ~ p {print $1; exit}' "$out/$1.txt"; }

for lang in english korean; do
    mkdir -p "$home/.config/Meterix"
    printf '[General]\nhasCustomizedProviders=true\nenabledProvidersJSON="[%s]"\nappLanguage=%s\n' "${every%,}" "$lang" \
        > "$home/.config/Meterix/Meterix.conf"
    if [ $lang = english ]; then
        refresh='^(Refresh All|Refreshing…)$' settings='^Settings…$' about='^About Meterix' quit='^Quit Meterix$'
        deepseek='^DeepSeek, ' dashboard='^Plan usage dashboard$' failed='The link could not be opened'
    else
        refresh='^(모두 새로 고침|새로 고침 중\.\.\.)$' settings='^설정\.\.\.$' about='^Meterix 정보' quit='^Meterix 종료$'
        deepseek='^DeepSeek, ' dashboard='^요금제 사용량 대시보드$' failed='링크를 열지 못했습니다'
    fi
    if [ $lang = english ]; then
        start_tray
    fi
    start_app PATH="$home/no-browser"
    wait_for "$hang" bar_shown || fail "$lang: the bar never showed"
    if [ $lang = english ]; then
        tray_docked
        read -r ix iy iw ih <<< "$(geometry_of "$(xwininfo -tree -id "$tray_window" | awk '!found && /"Meterix"/ {print $1; found = 1}')")"
        xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
        wait_for "$hang" panel_open || fail "$lang: a click on the tray icon did not open the panel"
    else
        run_app PATH="$home/no-browser" > "$home/second.log" 2>&1 || fail "$lang: the second start failed: $(cat "$home/second.log")"
        wait_for "$hang" panel_open || fail "$lang: a second start did not open the panel"
    fi
    wait_for "$hang" at_rest "$out/reach-$screen_size-$lang-overview.png" || fail "$lang: the panel never came to rest"
    visible_part
    read_texts "$lang-overview"

    # The commands in sight, or the thumb that says the list goes on.
    commands_in_sight=yes
    for p in "$refresh" "$settings" "$about" "$quit"; do
        box=$(box_of "$lang-overview" "$p")
        [ -n "$box" ] || fail "$lang: no command matching $p was read: $(cat "$out/$lang-overview.txt")"
        in_sight $box || commands_in_sight=no
    done

    # Tab through everything: each control focused lies in sight; the commands
    # come last, in order. The first control comes round again at the end.
    names=() first= last=
    for i in $(seq 1 40); do
        xdotool key Tab
        # Read until the key has landed: focus on a control other than the last.
        moved() { now=$(focused "$lang-tab"); [ -n "$now" ] && [ "${now#*$'\t'}" != "$last" ]; }
        wait_for 10 moved || true
        [ -n "$now" ] || fail "$lang: Tab $i left no control focused"
        box=${now%%$'\t'*} name=${now#*$'\t'}
        [ "$name" = "$first" ] && break
        first=${first:-$name} last=$name
        visible_part
        in_sight $box || { "$grab" "$out/reach-$screen_size-$lang-out-of-sight.png";
            fail "$lang: Tab $i focused \"$name\" at $box, outside the panel's visible part ($view_left $view_top $view_right $view_bottom)"; }
        names+=("$name")
        # The list at its end, the last command focused.
        if [[ "$name" =~ $quit ]]; then "$grab" "$out/reach-$screen_size-$lang-end.png" || fail "no screenshot"; fi
    done
    count=${#names[@]}
    [ "$count" -ge 18 ] || fail "$lang: Tab reached only $count controls: ${names[*]}"
    last4=("${names[@]: -4}")
    for k in 0 1 2 3; do
        p=("$refresh" "$settings" "$about" "$quit")
        [[ "${last4[$k]}" =~ ${p[$k]} ]] || fail "$lang: the commands are not the last four Tab reaches, in order: ${names[*]}"
    done
    if [ $commands_in_sight = no ]; then
        # The list scrolled to its end: the thumb's strip along the card's
        # right edge, under the title bar, where nothing else is drawn, shows
        # it moved well down from where it stood at first.
        strip=$("$diff" "$out/reach-$screen_size-$lang-overview.png" "$out/reach-$screen_size-$lang-end.png" \
            $((view_right - 6)) "$view_top" 5 $((view_bottom - view_top)))
        [ "$strip" -ge 20 ] || fail "$lang: the commands lie out of sight and no thumb says the list scrolls ($strip %)"
        echo "$lang: commands below the edge at first; the thumb moved ($strip % of its strip)"
    fi

    # DeepSeek's screen: Tab to its row (from the first control), Enter.
    before=$(panel_geometry)
    until [[ "$(focused "$lang-tab" | cut -f2)" =~ $deepseek ]]; do
        xdotool key Tab
        count=$((count - 1)); [ $count -ge 0 ] || fail "$lang: Tab never reached DeepSeek's row"
    done
    xdotool key Return
    opened() { read_texts "$lang-deepseek"; grep -qE 'DeepSeek (screen|화면)' "$out/$lang-deepseek.txt"; }
    wait_for "$hang" opened || fail "$lang: DeepSeek's screen did not open"
    wait_for "$hang" at_rest "$out/reach-$screen_size-$lang-deepseek.png" || fail "$lang: DeepSeek's screen never came to rest"
    [ "$(panel_geometry)" = "$before" ] || fail "$lang: opening DeepSeek's screen moved the panel from $before to $(panel_geometry)"
    # Tab to the dashboard row and press it: no browser to open it with.
    tabs=0
    until [[ "$(focused "$lang-tab" | cut -f2)" =~ $dashboard ]]; do
        xdotool key Tab
        tabs=$((tabs + 1)); [ $tabs -le 40 ] || fail "$lang: Tab never reached the dashboard row"
    done
    xdotool key Return
    said() { read_texts "$lang-link"; grep -qF "$failed" "$out/$lang-link.txt"; }
    wait_for "$hang" said || fail "$lang: nothing said the link could not be opened"
    box=$(awk -F'\t' -v t="$failed" 'index($3, t) == 1 {print $1; exit}' "$out/$lang-link.txt")
    visible_part
    in_sight $box || fail "$lang: \"$failed\" is at $box, outside the panel's visible part"
    "$grab" "$out/reach-$screen_size-$lang-link.png" || fail "no screenshot"
    echo "$lang: ${#names[@]} controls in sight by Tab; \"$failed\" at $box; the panel at $before throughout"
    stop_app
    if [ $lang = english ]; then
        kill -9 "$tray_pid"
        wait "$tray_pid" 2>/dev/null || true
        wait_for "$hang" sh -c '! xwininfo -root -tree | grep -q trayer'
    fi
done
echo "PASS: the panel within reach on $screen_size; screenshots in $out"

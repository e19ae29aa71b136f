#!/usr/bin/env bash
# End to end: the signals that end a program from a terminal (its closing,
# SIGHUP, and Ctrl+\, SIGQUIT) quit the real app as its Quit command does:
# status 0, and a reading filed just before (a click on Claude Code's segment
# selects it, which refreshes it) written to the usage store under the fixture
# home's $XDG_DATA_HOME/Meterix. A stray signal whose default would kill
# (SIGUSR1) sent over and over from a SIGTERM on until the app has ended is as
# harmless in the quit's last moments as before it: status 0, and neither the
# single-instance lock nor its socket left behind. The quit after a card's
# reading has shown finds no fetch left to wait for.
#
#   quit-signals-under-xvfb.sh <meterix>
set -euo pipefail

source "$(dirname "$0")/lib.sh"
start_display 1 "<meterix>" "$@"
app=$1
make_home

for signal in HUP QUIT; do
    start_app METERIX_TRACE_QUIT=1
    wait_for "$hang" bar_shown || fail "SIG$signal: the bar never showed"
    wait_for "$hang" claude_shown || fail "SIG$signal: no Claude Code reading on the bar"
    send_signal() { kill -"$signal" "$app_pid"; }
    quit_right_after_a_reading click_claude send_signal
    app_ended "SIG$signal"
    quit_wrote_the_reading
    # The card's refresh has ended once its reading shows, and nothing else
    # was asked for: the quit finds no fetch to wait for and returns from main.
    grep -q '^meterix: quit:.* fetches and watcher .* returning from main' "$home/app.log" ||
        fail "SIG$signal: the quit found work left running: $(grep '^meterix: quit:' "$home/app.log")"
    [ ! -e "$home/run/meterix.sock" ] || fail "SIG$signal: the single-instance socket was left behind"
done
start_app
wait_for "$hang" bar_shown || fail "SIGUSR1 after SIGTERM: the bar never showed"
# Once the start's refresh is over, the quit returns from main (with a fetch
# still running it would end the process at once) and passes through the
# moments after the relay's end.
wait_for "$hang" claude_shown || fail "SIGUSR1 after SIGTERM: no Claude Code reading on the bar"
terminate_app
# As fast as the shell can send them: nothing but builtins between two.
while read -r _ _ state _ < "/proc/$app_pid/stat" && [ "$state" != Z ]; do
    kill -USR1 "$app_pid" 2>/dev/null || true
done 2>/dev/null
app_ended "SIGTERM followed by SIGUSR1 until the end"
[ ! -e "$home/run/meterix.lock" ] || fail "SIGUSR1 after SIGTERM: the single-instance lock was left behind"
[ ! -e "$home/run/meterix.sock" ] || fail "SIGUSR1 after SIGTERM: the single-instance socket was left behind"
echo "PASS: SIGHUP and SIGQUIT quit with status 0, the reading filed just before saved; SIGUSR1 after SIGTERM is harmless to the end"

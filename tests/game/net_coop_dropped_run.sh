#!/bin/sh
# Two engine processes on this machine play MAP01 together over 127.0.0.1 as
# in net_coop_run.sh, until one of them is killed (SIGKILL: it says nothing
# to the other) once its level time has reached 150. The other is told by
# its machine that the peer's port is closed: it prints "The connection
# from Player was dropped.", plays on alone until level time 700 and quits
# normally.
#   net_coop_dropped_run.sh <velmor_probe> <guest|host>   (the side killed)
# Exit 77 (skipped) without freedoom2.wad or without an OpenGL context.
program=$(realpath "$1")
case "$2" in
guest) killed=guest survivor=host ;;
host) killed=host survivor=guest ;;
*) echo "FAILED: unknown side $2 (guest or host)"; exit 1 ;;
esac
. "$(dirname "$0")/headless_setup.sh"
. "$(dirname "$0")/net_coop_host.sh"

play="+routedrive sent +attime 150 gameflow +attime 700 \"gameflow;quit\""
start_coop_game "$play"
if [ "$killed" = guest ]; then killedpid=$guestpid survivorpid=$hostpid; else killedpid=$hostpid survivorpid=$guestpid; fi

at_level_time_150() {
	grep -q "^gameflow state level map MAP01 time 150$" $killed.txt && return 0
	kill -0 "$killedpid" 2>/dev/null || fail "the $killed stopped before level time 150"
	return 1
}
wait_until 400 "the $killed did not reach level time 150" at_level_time_150
kill -KILL "$killedpid"
# The rest of the game takes 16 seconds at 35 tics a second; a survivor that
# waits for its lost peer never gets there.
wait_for "$survivorpid" 300
wait "$survivorpid"
status=$?
[ "$status" -eq 0 ] || fail "the $survivor ended with status $status"
grep -qx "The connection from Player was dropped." $survivor.txt || fail "the $survivor did not see the $killed go"
grep -qx "gameflow state level map MAP01 time 700" $survivor.txt || fail "the $survivor did not play on to level time 700"
[ "$(grep -c "was dropped" $survivor.txt)" -eq 1 ] || fail "the $survivor reported the drop more than once"
echo "the $survivor saw the $killed go and played on"

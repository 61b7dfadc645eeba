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
victim="$2"
. "$(dirname "$0")/headless_setup.sh"
. "$(dirname "$0")/net_coop_host.sh"

play="+routedrive sent +attime 150 gameflow +attime 700 \"gameflow;quit\""
start_coop_game "$play"
case "$victim" in
guest) killed=guest; killedpid=$guestpid; survivor=host; survivorpid=$hostpid ;;
host) killed=host; killedpid=$hostpid; survivor=guest; survivorpid=$guestpid ;;
*) fail "unknown side $victim" ;;
esac

waited=0
until grep -q "^gameflow state level map MAP01 time 150$" $killed.txt; do
	kill -0 "$killedpid" 2>/dev/null || fail "the $killed stopped before level time 150"
	[ "$waited" -ge 4000 ] && fail "the $killed did not reach level time 150 within 400s"
	sleep 0.1; waited=$((waited + 1))
done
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

#!/bin/sh
# Two engine processes play MAP01 together over 127.0.0.1 as in
# net_coop_run.sh until, at level time 100, an error ends the game on both
# (as a script that fails fails in every world of a network game): each
# prints the error, leaves the game for the full console, and later quits
# normally; the freed level's pawns are no longer reached (the network
# game's prediction did, and the process crashed).
#   net_coop_error_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad or without an OpenGL context.
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/headless_setup.sh"
. "$here/net_coop_host.sh"

# The wait is typed before the error, which drops the rest of its own line.
start_coop_game "+attime 90 \"wait 150; gameflow; quit\" +attime 100 \"error BrokenOnPurpose\""
wait_for "$hostpid" 400
wait_for "$guestpid" 120
for side in host guest; do
	pid=$hostpid
	[ "$side" = guest ] && pid=$guestpid
	wait "$pid"
	status=$?
	[ "$status" -eq 0 ] || fail "the $side ended with status $status"
	grep -qx "BrokenOnPurpose" $side.txt || fail "the $side did not print the error"
	grep -q "^gameflow state fullconsole " $side.txt || fail "the $side did not go to the console"
done
echo "both sides left the game for the console and quit"

#!/bin/sh
# Two engine processes on this machine play a two-player co-operative game
# of MAP01 over 127.0.0.1, the second joining the first by its address. Each
# player's commands are the fixture route's (routedrive sent: only what a
# node sends carries them, so each world sees the commands that travelled),
# both play 2100 tics with no display and no sound, and both worlds end in
# the same state hash, in which both players stand.
#   net_coop_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad or without an OpenGL context.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
. "$(dirname "$0")/coop_end_state.sh"
pids=""
trap 'kill $pids 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*"; for f in "$scratch"/*.txt; do echo "== $f"; cat "$f"; done; exit 1; }
skip_without_context() {
	if grep -Eq "Could not create OpenGL window|Could not initialize SDL video|Failed to initialize display" "$1"; then
		echo "skipped: no OpenGL context on SDL's offscreen driver"
		cat "$1"
		exit 77
	fi
}

# Each side quits once it has printed its hash; neither waits for the other.
play="+routedrive sent +attime 2100 \"statehash;quit\""
# A sanitized engine takes tens of seconds to start on a loaded machine, and
# the game itself a minute of real time: every wait is long, and only a
# failure reaches it.
wait_for() {
	pid=$1; limit=$2; waited=0
	while kill -0 "$pid" 2>/dev/null; do
		[ "$waited" -ge $((limit * 10)) ] && fail "process $pid still running after ${limit}s"
		sleep 0.1; waited=$((waited + 1))
	done
}

# The host takes a port of the 55xx range by this script's process number
# and moves on when it is taken (another test's game may hold it).
tries=0
while :; do
	port=$((5510 + ($$ + tries * 7) % 80))
	eval "\"\$program\" -iwad \"\$iwad\" -nosound -nodraw -host 2 -port $port +map MAP01 $play" > host.txt 2>&1 &
	hostpid=$!
	pids="$hostpid"
	waited=0
	until grep -q "Console player number\|BindToPort" host.txt || ! kill -0 "$hostpid" 2>/dev/null; do
		[ "$waited" -ge 2400 ] && fail "the host did not open its port within 120s"
		sleep 0.05; waited=$((waited + 1))
	done
	if grep -q "BindToPort" host.txt; then
		tries=$((tries + 1))
		[ "$tries" -ge 8 ] && fail "no free port"
		continue
	fi
	kill -0 "$hostpid" 2>/dev/null || { skip_without_context host.txt; fail "the host stopped before the game"; }
	break
done
eval "\"\$program\" -iwad \"\$iwad\" -nosound -nodraw -join 127.0.0.1:$port $play" > guest.txt 2>&1 &
guestpid=$!
pids="$pids $guestpid"
wait_for "$hostpid" 400
wait_for "$guestpid" 60

same_end_state host.txt guest.txt
echo "both players end in state $host"

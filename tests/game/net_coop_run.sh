#!/bin/sh
# Two engine processes on this machine play a two-player co-operative game
# of MAP01 over 127.0.0.1, the second joining the first by its address. Each
# player's commands are the fixture route's (routedrive sent: only what a
# node sends carries them, so each world sees the commands that travelled),
# both play 2100 tics with no display and no sound, and both worlds end in
# the same state hash. The host names the map with +map, as the launcher's
# host words do.
#   net_coop_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad or without an OpenGL context.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
. "$(dirname "$0")/coop_end_state.sh"
. "$(dirname "$0")/net_coop_host.sh"

# Both sides report at level time 2100 and play on until both have: a side
# that quit at once would leave its player's departure in the other world,
# when that world is behind (a loaded machine), before its 2100th tic.
play="+routedrive sent +attime 2100 statehash"
start_coop_game "$play"
end_once_both_reported

same_end_state host.txt guest.txt
# The host's +map names the game's first map, as the launcher's host words
# give it; the start-up goes there, and does not run it again as the map
# command, which a network game refuses.
! grep -q "is for single-player only" host.txt || fail "the host refused its own first map as a command"
echo "both players end in state $host"

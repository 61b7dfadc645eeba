#!/bin/sh
# Two engine processes on this machine play freedoom2's MAP01 together over
# 127.0.0.1 and leave it as players do: each is given a weapon of its own,
# the guest (Bob) says a line, the host takes the exit, the co-operative
# status screen comes up on both, and their use presses, which travel in
# their tic commands, end it. Both must enter MAP02 with their own weapon,
# their worlds in the same state, and grow by no more than a single-player
# game played the same way beside them (a travelling body once made its new
# sector's list of things a ring, and every pass of the view's prediction
# then filled memory without end).
#   net_coop_level_change_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad or without an OpenGL context.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
. "$(dirname "$0")/net_coop_host.sh"

# Use is pressed for three tics at a time, again and again from where the
# status screen is up, until the other machine's press or one's own has
# turned its pages; the rest go to MAP02's first room, where they open
# nothing. The level time stands still on the status screen and starts
# again at 0 on MAP02, so the last command runs there.
presses="wait 90;+use;wait 3;-use;wait 30;+use;wait 3;-use;wait 30;+use;wait 3;-use;wait 30;+use;wait 3;-use"
# The two players report at level time 150 and play on until both have: a
# side that quit at once would leave its player's departure in the other
# world, when that world is behind (a loaded machine), before its 150th tic.
report="+attime 150 \"gameflow;memory;printinv;statehash\""
host="+sv_cheats 1 +attime 20 \"give shotgun\" +attime 40 memory +attime 60 \"special 243 0;$presses\" $report"
guest="+name Bob +attime 20 \"give chaingun\" +attime 30 \"say hello from bob\" +attime 40 memory +attime 60 \"$presses\" $report"
single="$host +attime 151 quit"

# Each player has a home of its own. The single-player game needs no port:
# it runs while the two start.
mkdir -p single guest
(VELMOR_HOME="$scratch/single"; export VELMOR_HOME; run_engine "+map MAP01 $single") > single.txt 2>&1 &
singlepid=$!
pids="$pids $singlepid"
start_coop_host "+map MAP01 $host"
(VELMOR_HOME="$scratch/guest"; export VELMOR_HOME; run_engine "-join 127.0.0.1:$port $guest") > guest.txt 2>&1 &
guestpid=$!
pids="$pids $guestpid"

# A node that loops after the change fills memory at gigabytes a second; it
# is stopped long before the machine has to.
resident() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$1/status" 2>/dev/null; }
all_ended() {
	for pid in $hostpid $guestpid $singlepid; do
		size=$(resident "$pid")
		[ -n "$size" ] && [ "$size" -gt 2000000 ] && fail "a process grew to $size kB after the level change"
	done
	! kill -0 "$singlepid" 2>/dev/null && grep -q "^statehash time 150 " host.txt && grep -q "^statehash time 150 " guest.txt
}
wait_until 500 "the three games did not reach MAP02's level time 150" all_ended
kill "$hostpid" "$guestpid" 2>/dev/null

for side in host guest single; do
	flow=$(sed -n 's/^gameflow state \([a-z]*\) map \([A-Z0-9]*\) time \([0-9]*\)$/\1 \2 \3/p' $side.txt)
	[ "$flow" = "level MAP02 150" ] || fail "the $side was at '$flow', expected MAP02 at level time 150"
done
grep -qx "Bob: hello from bob" host.txt || fail "the host did not see Bob's whole line"

# The weapon each was given, carried over with the rest of its inventory.
holds() { awk '/^Inventory for Player/ { n++; next } n && /^    / { print $1 }' "$1.txt" | grep -qx "$2"; }
holds host Shotgun || fail "the host entered MAP02 without its shotgun"
holds guest Chaingun || fail "the guest entered MAP02 without its chaingun"
holds single Shotgun || fail "the single player entered MAP02 without its shotgun"

# Both worlds hold both players with the same inventories.
hash() { sed -n 's/^statehash time 150 actors [0-9]* hash \([0-9a-f]*\)$/\1/p' "$1.txt"; }
[ -n "$(hash host)" ] && [ "$(hash host)" = "$(hash guest)" ] ||
	fail "the host's MAP02 is in state '$(hash host)', the guest's in '$(hash guest)'"

# Growth of the peak resident size from MAP01 (level time 40) to MAP02
# (150) of each side. (The resident size itself goes up and down by a
# hundred megabytes in a sanitized build as its allocator returns memory.)
single=$(peak_growth single.txt)
for side in host guest; do
	grown=$(peak_growth $side.txt)
	echo "$side grew by $grown kB from MAP01 to MAP02, the single player by $single kB"
	[ "$grown" -le $((single + 16384)) ] || fail "the $side grew by $grown kB over the level change, the single player by $single kB"
done
echo "both players entered MAP02 with their weapons"

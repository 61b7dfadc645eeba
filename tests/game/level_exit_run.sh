#!/bin/sh
# A game of freedoom2's MAP01 left by its exit switch, as a player leaves it,
# with no display and no sound card: the player walks over the shotgun (picks
# it up and takes it in hand), fires it once, is given the blue key card, then stands at the exit
# switch, turns to it and presses use. The status screen must come up and
# wait for the player; fire and use turn its pages; MAP02 starts with the
# weapons and ammunition held at the exit, and without the key, which opens
# doors of its own level only.
#   level_exit_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad or without an OpenGL context.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
fail() { cat exit.txt; echo "FAILED: $*"; exit 1; }

# Warp and give travel as network commands and arrive some tics after they
# are typed: each step leaves them time. The exit switch's line runs
# east-west at y -616, seen from the south: the player faces north to press
# it. After the exit the level clock stops: the status screen's steps are
# timed by the console's wait. The game runs one tic per command it builds
# (fastticks): a loaded machine otherwise runs several tics between two
# commands, and a press of fewer tics than that is never seen.
timeout 400 "$program" -iwad "$iwad" -nosound -nodraw +map MAP01 +fastticks \
	+'attime 10 "warp 1500 -160"' +'attime 30 "+forward"' +'attime 40 "-forward"' \
	+'attime 70 "+attack"' +'attime 100 "-attack"' \
	+'attime 110 "give bluecard"' +'attime 130 "printinv"' \
	+'attime 135 "warp 216 -650"' +'attime 155 "face 90"' \
	+'attime 160 "+use;wait 10;-use;wait 100;gameflow;wait 150;gameflow;+use;wait 5;-use;wait 10;+attack;wait 5;-attack;wait 150;gameflow;printinv;quit"' \
	> exit.txt 2>&1
status=$?
if [ "$status" -ne 0 ] && grep -Eq "Could not create OpenGL window|Could not initialize SDL video|Failed to initialize display" exit.txt; then
	echo "skipped: no OpenGL context on SDL's offscreen driver"
	cat exit.txt
	exit 77
fi
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"

grep -Fqx "You got the pump-action shotgun!" exit.txt || fail "walking over the shotgun did not pick it up"
flow=$(sed -n 's/^gameflow state \([a-z]*\) map \([A-Z0-9]*\) .*/\1 \2/p' exit.txt | tr '\n' ',')
[ "$flow" = "cutscene MAP01,cutscene MAP01,level MAP02," ] ||
	fail "after the exit switch the game went '$flow', expected the status screen (waiting for a key), then MAP02"

# The two inventories, each item as "class (amount/maximum)".
inventory() {
	awk -v want="$1" '/^Inventory for Player/ { n++; next } n == want && /^    / { sub(/ #[0-9]+/, ""); print $1, $2 }' exit.txt
}
before=$(inventory 1)
after=$(inventory 2)
echo "$before" | grep -q "^Shotgun " || fail "no shotgun held at the exit: $before"
echo "$before" | grep -q "^BlueCard " || fail "no blue key held at the exit: $before"
shells=$(echo "$before" | sed -n 's/^Shell (\([0-9]*\)\/.*/\1/p')
[ -n "$shells" ] && [ "$shells" -lt 8 ] || fail "the shotgun was not fired: $shells shells of the 8 it brings"
expected=$(echo "$before" | grep -v "^BlueCard ")
[ "$after" = "$expected" ] || fail "MAP02 starts with
$after
expected what was held at the exit, less the key:
$expected"
echo "all passed"

#!/bin/sh
# End states of whole games, compared by the test program's state hash (the
# engine with the test commands statehash, attime, routedrive, fastticks and
# savenow), with no display, no sound card and no drawing:
#   1. the committed route demo on freedoom2's MAP01 (the player moves, fires,
#      opens a door and walks through it) played as a timed demo: the state
#      at level time 2100 has the committed hash;
#   2. the same route played as a game (same random seed), saved at level time
#      1000, and the save loaded in a new process and played on to 2100: the
#      same hash;
#   3. a game recorded with -record and played back with -playdemo: the same
#      state at level time 700 as the recorded game's;
#   4. scripts/demo_cross_check's comparison of two runs' hashes at every
#      35th tic names the tic and the actor of a difference: a copy of run 1
#      with one actor moved at tic 1050;
#   5. the route demo again with sound on (OpenAL Soft's null driver): the
#      game asks for the sounds of the weapon, the door and the monsters,
#      asking for them changes nothing in the world (the committed hash at
#      2100), and the audio libraries print nothing to the terminal;
#   6. a crusher that crushes the (god-mode) player in sector 114 of MAP01,
#      whose crushes draw the crush and wall-blood streams, saved at 200
#      between two crushes and loaded in a new process: from then on the same
#      world and the same named random streams as the game played through.
#   end_state_run.sh <velmor_probe> <route demo> <file with the expected hash>
# Exit 77 (skipped) without freedoom2.wad or without an OpenGL context.
program=$(realpath "$1")
demo=$(realpath "$2")
expected=$(cat "$3")
compare=$(realpath "$(dirname "$0")/../../scripts/demo_cross_check")
# The route demo's random seed, 0x5EED.
seed=24301
. "$(dirname "$0")/headless_setup.sh"
fail() { echo "FAILED: $*"; exit 1; }

# After an error the engine waits at its full console for a player who is not
# there: every run has a time limit.
sound=-nosound
run() {
	out="$1"; shift
	timeout 400 "$program" -iwad "$iwad" $sound "$@" > "$out" 2>&1
	status=$?
	if [ "$status" -ne 0 ] && grep -Eq "Could not create OpenGL window|Could not initialize SDL video|Failed to initialize display" "$out"; then
		echo "skipped: no OpenGL context on SDL's offscreen driver"
		cat "$out"
		exit 77
	fi
	[ "$status" -eq 0 ] || { cat "$out"; fail "$out: exit status $status, expected 0"; }
}
# The hash of a run's statehash line at the given level time.
hash_at() {
	sed -n "s/^statehash time $2 actors [0-9]* hash \([0-9a-f]*\)\$/\1/p" "$1" | head -n 1
}

cp "$demo" route.lmp
run demo.txt -timedemo route -nodraw +'tichashes 35' +'attime 250 "currentpos;printinv"' +'attime 2100 "statehash;quit"'
# Whatever the hash, the route must still do what it is for: at 250 the
# player stands east of the door (x 704..720), which it could only pass open,
# and has fired (the pistol's 50 bullets are fewer).
x=$(sed -n 's/^Current player position: (\(-\{0,1\}[0-9]*\)\..*/\1/p' demo.txt | head -n 1)
[ -n "$x" ] && [ "$x" -gt 720 ] || { cat demo.txt; fail "at 250 the route's player is at x '$x', not through the door"; }
bullets=$(sed -n 's/^ *Clip #[0-9]* (\([0-9]*\)\/[0-9]*)$/\1/p' demo.txt | head -n 1)
[ -n "$bullets" ] && [ "$bullets" -lt 50 ] || { cat demo.txt; fail "at 250 the route's player has $bullets bullets, fired none"; }
demo_hash=$(hash_at demo.txt 2100)
[ -n "$demo_hash" ] || { cat demo.txt; fail "the route demo printed no state hash at 2100"; }
[ "$demo_hash" = "$expected" ] ||
	fail "the route demo ends in state $demo_hash, expected $expected (the committed hash)"

# What scripts/demo_cross_check compares across builds and machines: the same
# run compares equal, and a copy with the tenth actor moved at 1050 (its
# position and the tic's hash changed) is named by tic, actor and field.
[ "$(grep -c '^tichash ' demo.txt)" -eq 61 ] || { cat demo.txt; fail "the route demo printed no hash at every 35th tic to 2100"; }
"$compare" compare demo.txt demo.txt > same.txt || { cat same.txt; fail "a run compares unequal to itself"; }
awk '$1 == "tichash" && $2 == 1050 { $4 = "0000000000000000" }
	$1 == "ticactor" && $2 == 1050 && $3 == 9 { $6 = $6 "1" } { print }' demo.txt > moved.txt
! "$compare" compare demo.txt moved.txt > moved_report.txt || fail "a moved actor compares equal"
grep -q "^first difference at tic 1050:" moved_report.txt && grep -q "^first actor that differs: actor 9 (.*), in position$" moved_report.txt ||
	{ cat moved_report.txt; fail "the moved actor is not reported with its tic and actor"; }

run saving.txt -rngseed $seed +map MAP01 +fastticks +routedrive +'attime 1000 savenow route1000' +'attime 1001 quit'
grep -Fqx "Game saved." saving.txt || { cat saving.txt; fail "the route game did not save at 1000"; }
run loading.txt -loadgame route1000 +fastticks +routedrive +'attime 2100 "statehash;quit"'
loaded_hash=$(hash_at loading.txt 2100)
[ -n "$loaded_hash" ] || { cat loading.txt; fail "the loaded game printed no state hash at 2100"; }
[ "$loaded_hash" = "$expected" ] ||
	fail "saved at 1000 and loaded, the route ends in state $loaded_hash, the demo in $expected"

run recording.txt +map MAP01 +fastticks +routedrive -record recorded +'attime 700 "statehash;quit"'
recorded_hash=$(hash_at recording.txt 700)
[ -n "$recorded_hash" ] || { cat recording.txt; fail "the recorded game printed no state hash at 700"; }
[ -f recorded.lmp ] || fail "-record recorded wrote no recorded.lmp"
run playback.txt -timedemo recorded -nodraw +'attime 700 "statehash;quit"'
played_hash=$(hash_at playback.txt 700)
[ "$played_hash" = "$recorded_hash" ] ||
	{ cat playback.txt; fail "the recorded game ended in state $recorded_hash, its playback in '$played_hash'"; }
# OpenAL Soft's null driver: the sounds go through the OpenAL output on every
# machine, and none reaches a loudspeaker.
sound=""
ALSOFT_DRIVERS=null run sounds.txt -timedemo route -nodraw +'attime 2100 "statehash;soundcount;quit"'
sound_hash=$(hash_at sounds.txt 2100)
[ "$sound_hash" = "$expected" ] ||
	{ cat sounds.txt; fail "with sound on the route ends in state '$sound_hash', with -nosound in $expected"; }
# How many sounds whose names match the pattern the game started.
started() {
	awk -v pattern="^($1)$" '$1 == "soundcount" && $2 ~ pattern { n += $3 } END { print n + 0 }' sounds.txt
}
for kind in "weapons/pistol:the pistol" "doors/.*:a door" "(grunt|shotguy|imp|demon|chainguy)/.*:a monster"; do
	[ "$(started "${kind%%:*}")" -gt 0 ] || { cat sounds.txt; fail "with sound on no sound of ${kind#*:} was started"; }
done
! grep -Eq "ALSA lib|AL lib" sounds.txt ||
	{ cat sounds.txt; fail "the audio libraries printed to the terminal"; }
# Each named stream a load puts back must be the one the game was saved
# with; the unnamed ones are never stored.
crush() {
	run "$@" +fastticks +'tichashes 35' +'attime 400 "statehash;quit"'
}
named_streams() {
	awk -v time="$2" '$1 == "ticrng" && $2 == time && $3 != "00000000"' "$1"
}
crusher='"special Ceiling_CrushAndRaise 18 16 10"'
crush crushed.txt -rngseed $seed +map MAP01 +'attime 5 "god;warp 1088 624"' +"attime 10 $crusher"
bleeds=$(awk '$1 == "ticactor" && $4 == "Blood" { print ($2 < 200 ? "before" : "after") }' crushed.txt | sort -u | tr '\n' ' ')
[ "$bleeds" = "after before " ] || { cat crushed.txt; fail "the crusher spilled no blood both before and after 200 ($bleeds)"; }
run crush_saving.txt -rngseed $seed +map MAP01 +fastticks +'attime 5 "god;warp 1088 624"' +"attime 10 $crusher" \
	+'attime 200 savenow crush200' +'attime 201 quit'
grep -Fqx "Game saved." crush_saving.txt || { cat crush_saving.txt; fail "the crushed game did not save at 200"; }
crush crush_loading.txt -loadgame crush200
for time in 210 315 385; do
	named_streams crushed.txt $time > played.txt
	named_streams crush_loading.txt $time > loaded.txt
	[ -s played.txt ] && cmp -s played.txt loaded.txt ||
		{ diff played.txt loaded.txt; fail "saved at 200 and loaded, the named random streams differ at $time"; }
done
[ "$(hash_at crush_loading.txt 400)" = "$(hash_at crushed.txt 400)" ] ||
	fail "saved at 200 and loaded, the crushed game ends in state $(hash_at crush_loading.txt 400), played through in $(hash_at crushed.txt 400)"
echo "all passed: $expected"

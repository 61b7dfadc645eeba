#!/bin/sh
# The headless engine program (no SDL; stand-ins that stop the program in
# place of the sound, movie, picture and archive libraries) plays the
# committed route demo as scripts/demo_cross_check plays it on aarch64: every
# 35th tic hashed, and the state at level time 2100 the committed one. A
# start-up step that reaches a left-out library ends the run with the
# stand-in's name.
#   route_demo_run.sh <headless_probe> <route demo> <file with the expected hash>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
demo=$(realpath "$2")
expected=$(cat "$3")
iwad=/usr/share/games/doom/freedoom2.wad
if [ ! -f "$iwad" ]; then
	echo "skipped: $iwad is missing (Debian's freedoom package)"
	exit 77
fi
fail() { echo "FAILED: $*"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
export VELMOR_HOME="$scratch/home"
mkdir -p "$VELMOR_HOME"

cp "$demo" route.lmp
timeout 400 "$program" -iwad "$iwad" -nosound -timedemo route -nodraw +'tichashes 35' +'attime 2100 "statehash;quit"' \
	> demo.txt 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -n 40 demo.txt; fail "the headless program's run ended with status $status"; }
hash=$(sed -n 's/^statehash time 2100 actors [0-9]* hash \([0-9a-f]*\)$/\1/p' demo.txt | head -n 1)
[ -n "$hash" ] || { tail -n 40 demo.txt; fail "the headless program printed no state hash at 2100"; }
[ "$hash" = "$expected" ] || fail "the headless program ends the route in state $hash, expected $expected (the committed hash)"
hashes=$(grep -c '^tichash ' demo.txt)
[ "$hashes" -eq 61 ] || fail "the headless program printed $hashes hashes, not one at every 35th tic to 2100 (61)"
echo "passed: $hashes hashes, state at 2100 $hash"

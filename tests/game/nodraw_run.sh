#!/bin/sh
# A run that draws nothing ("-nodraw") starts no video at all: SDL's video
# driver is set to one that does not exist, so a window or a GPU context would
# end the run with a fatal error. The run still plays MAP01, saves, takes a
# screenshot (none can be made: said, not crashed) and quits; its save loads
# in a second such run, which reaches the state the first one had.
#   nodraw_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
# No Mesa library loaded up front either: nothing may need one.
export SDL_VIDEODRIVER=no_such_driver LD_PRELOAD=
fail() { cat "$out"; echo "FAILED: $*"; exit 1; }
run() {
	out="$1"; shift
	timeout 400 "$program" -iwad "$iwad" -nosound -nodraw "$@" > "$out" 2>&1
	status=$?
	[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
	grep -Fqx "Using no video driver: nothing is drawn" "$out" || fail "the run did not use the no-drawing device"
	grep -Eq "^Using video driver |^GL_VENDOR: |^Vulkan device: |Vulkan failed" "$out" &&
		fail "the run started video"
}
hash_at() {
	sed -n "s/^statehash time $2 actors [0-9]* hash \([0-9a-f]*\)\$/\1/p" "$1" | head -n 1
}

run saving.txt +map MAP01 +fastticks +'attime 70 savenow nodraw70' +'attime 80 screenshot' +'attime 100 "statehash; quit"'
grep -Fqx "Game saved." "$out" || fail "the game did not save"
grep -Fqx "Could not create screenshot." "$out" || fail "the screenshot without a picture was not reported"
saved=$(hash_at saving.txt 100)
[ -n "$saved" ] || fail "no state hash at 100"
find "$VELMOR_HOME" -name 'nodraw70.*' | grep -q . || fail "no savegame file"

run loading.txt -loadgame nodraw70 +fastticks +'attime 100 "statehash; quit"'
loaded=$(hash_at loading.txt 100)
[ "$loaded" = "$saved" ] || fail "loaded, the game is in state '$loaded' at 100, played through in $saved"
echo "passed"

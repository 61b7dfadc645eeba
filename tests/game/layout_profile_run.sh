#!/bin/sh
# The touch controls' layout editor saves a named profile that the next
# start restores, on freedoom2's MAP01, as a player's fingers do it: a tap on
# the overlay's arrange button opens the editor, a finger drags the D-pad
# elsewhere, the profiles menu's "Save as New Profile" asks for a name, which
# is typed, "Create" stores it and "Save" leaves the editor. The program is
# then quit and started again with the same user folder: the overlay shows
# the new profile, each control where the first run left it. SDL's own
# finger and text events through the engine's input pump, in a window of the
# private X server this script runs under (xvfb-run).
#   layout_profile_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/x11_play.sh"
export VELMOR_SCREEN=1280x720
fail() { cat "$scratch/edit.txt" "$scratch/restart.txt" 2>/dev/null; echo "FAILED: $*"; exit 1; }
run() {
	play_map01 "$1.cfg" "$1.txt" || fail "the $1 run ended with status $status, expected 0"
}
# The controls listed by the n-th touchcontrols of a run's output.
controls() {
	awk -v want="$2" '/^touchprofile / { n++; next } n == want && /^touchcontrol / { print $2, $3, $4, $5 }' "$1"
}
profile() {
	sed -n 's/^touchprofile //p' "$1" | sed -n "$2p"
}

# The D-pad (tag 12) sits at the lower left; dragged right and up it stays
# clear of the trash at the top. One tic per pass of the main loop
# (everytic), each pass with its own pump of SDL's events: a loaded machine
# otherwise runs several tics, and the waits between the taps, in one pass,
# and a tap comes before what it should tap is shown. The X server has no
# touch screen, where the touch controls wait for a first touch: each run
# starts with a finger resting on the aim area and lifted.
cat > edit.cfg <<'CFG'
everytic; fingerdrag 0.75 0.5 0.75 0.5; fingerlift; wait 35; touchcontrols; tap arrow.up.left.and.down.right.and.arrow.up.right.and.down.left; wait 10; dragcontrol 12 300 -60; wait 10; tap Profiles; wait 10; tap "Save as New Profile"; wait 10; typetext Thumbs; wait 5; tap Create; wait 10; tap Save; wait 10; touchcontrols; quit
CFG
cat > restart.cfg <<'CFG'
everytic; fingerdrag 0.75 0.5 0.75 0.5; fingerlift; wait 35; touchcontrols; quit
CFG
run edit
run restart

first=$(controls edit.txt 1)
edited=$(controls edit.txt 2)
restored=$(controls restart.txt 1)
echo "controls (tag x y size) at the first start:"; echo "$first"
echo "after the editor saved the profile \"$(profile edit.txt 2)\":"; echo "$edited"
echo "at the next start, with the profile \"$(profile restart.txt 1)\":"; echo "$restored"
[ "$(echo "$first" | wc -l)" -eq 9 ] || fail "the first start shows $(echo "$first" | wc -l) controls, not the factory layout's nine"
[ "$(profile edit.txt 2)" = Thumbs ] || fail "the editor did not make \"Thumbs\" the current profile"
# A snap to a neighbour's guide may shift the drop a little.
{ echo "$first" | grep '^12 '; echo "$edited" | grep '^12 '; } |
	awk 'NR == 1 { x = $2; y = $3 } NR == 2 { moved = $2 - x; raised = y - $3 } END {
		printf "the D-pad moved %.1f right and %.1f up\n", moved, raised; exit (NR == 2 && moved > 200 && raised > 20) ? 0 : 1 }' ||
	fail "the drag in the editor did not move the D-pad, or the overlay does not show it moved"
[ "$(profile restart.txt 1)" = Thumbs ] || fail "the next start's profile is \"$(profile restart.txt 1)\", not the one saved"
[ "$restored" = "$edited" ] || fail "the next start does not show the controls where the saved profile has them"
echo "passed"

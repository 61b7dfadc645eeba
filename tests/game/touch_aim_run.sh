#!/bin/sh
# A finger dragged across the touch layer's aim area turns the player's view
# on freedoom2's MAP01, and resting the finger stops the turn: SDL's own
# finger events (the probe's fingerdrag) through the engine's input pump, in
# a window of the private X server this script runs under (xvfb-run): the
# touch aim, like the pointer, reaches the game only while its window has
# the keyboard focus, which SDL's offscreen driver never gives.
#   touch_aim_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/x11_play.sh"
out="$scratch/run.txt"
fail() { cat "$out"; echo "FAILED: $*"; exit 1; }

# The aim area is the right half of the window, above the buttons. The
# second and third positions are a second apart: the finger rests between.
cat > aim.cfg <<'CFG'
wait 5; currentpos; fingerdrag 0.6 0.25 0.8 0.25; wait 35; currentpos; wait 35; currentpos; fingerlift; wait 5; quit
CFG
play_map01 aim.cfg "$out" || fail "exit status $status, expected 0"
angles=$(sed -n 's/^Current player position: .*, angle: \([0-9.]*\), floorheight.*/\1/p' "$out")
echo "view angles before the drag, after it and a second later: $(echo $angles)"
[ "$(echo "$angles" | wc -l)" -eq 3 ] || fail "expected three positions"
# A drag to the right turns the view right (the angle goes down).
echo "$angles" | awk 'NR == 1 { before = $1 } NR == 2 { dragged = $1 } NR == 3 { rested = $1 }
	END { turned = before - dragged; if (turned < 0) turned += 360; printf "the drag turned %.3f degrees\n", turned;
		exit (turned > 0.1 && turned < 180 && dragged == rested) ? 0 : 1 }' ||
	fail "the drag across the aim area did not turn the view right, or the turning did not stop"
echo "passed"

#!/bin/sh
# A game controller plugged in while freedoom2's MAP01 runs moves the
# player: its left stick pushed up walks forward, its right stick pushed
# right turns the view right, and its right trigger fires the pistol; pulled
# out with the trigger held, it stops the firing. The touch controls give
# way to the pad while it is plugged in; on this X server, which has no
# touch screen, they wait for a first touch. The pad is SDL's virtual one (the
# probe's padattach), so its events come out of SDL's joystick and
# controller layers into the engine's input pump as a plugged-in pad's do;
# SDL passes a pad's events on only while a window of the process has the
# keyboard focus, which the private X server this script runs under
# (xvfb-run) gives and SDL's offscreen driver never does.
#   game_controller_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/x11_play.sh"
out="$scratch/run.txt"
fail() { cat "$out"; echo "FAILED: $*"; exit 1; }

# The sticks are let go before the next control: the walk, the turn and the
# shot are told apart by the positions between them; the trigger is still
# held when the pad goes. One tic per pass of the main loop (everytic),
# each pass with its own pump of SDL's events: a loaded machine otherwise
# runs several tics, and the waits between the commands, in one pass, and a
# pad moved before the engine has taken it in moves nothing. The X server
# has no touch screen: the touch controls are hidden until a first touch
# (a finger resting on the aim area and lifted) shows them, before the pad
# comes.
cat > pad.cfg <<'CFG'
everytic; wait 5; touchcontrols; fingerdrag 0.75 0.5 0.75 0.5; fingerlift; wait 5; touchcontrols; padattach; wait 10; touchcontrols; currentpos; padaxis lefty -32768; wait 20; padaxis lefty 0; wait 10; currentpos; padaxis rightx 32767; wait 10; padaxis rightx 0; wait 10; currentpos; printinv; padaxis righttrigger 32767; wait 20; paddetach; wait 20; printinv; touchcontrols; wait 35; printinv; quit
CFG
play_map01 pad.cfg "$out" || fail "exit status $status, expected 0"
grep -q "^padattach: " "$out" || fail "SDL gave no virtual pad"
grep -q "^GCController connected: " "$out" || fail "the engine did not take the pad as a game controller"
# The touch controls shown before the first touch, after it, while the pad
# is in, and after it went.
shown=$(awk '/^touchprofile / { if (n) print count; n++; count = 0; next } /^touchcontrol / { count++ }
	END { if (n) print count }' "$out" | tr '\n' ' ')
echo "touch controls shown before the first touch, after it, with the pad in and after it went: $shown"
[ "$shown" = "0 9 0 9 " ] ||
	fail "the touch controls showed before a touch, did not show after it, did not give way to the pad, or did not come back after it"

# x y angle of each position.
positions=$(sed -n 's/^Current player position: (\([-0-9.]*\),\([-0-9.]*\),[-0-9.]*), angle: \([-0-9.]*\), floorheight.*/\1 \2 \3/p' "$out")
echo "positions (x y angle) at the start, after the walk and after the turn:"
echo "$positions"
[ "$(echo "$positions" | wc -l)" -eq 3 ] || fail "expected three positions"
echo "$positions" | awk 'NR == 1 { x = $1; y = $2; a = $3 } NR == 2 { dx = $1 - x; dy = $2 - y; walked = $3 }
	END { r = a * 3.14159265 / 180; ahead = dx * cos(r) + dy * sin(r); aside = -dx * sin(r) + dy * cos(r);
		printf "the stick walked %.1f units ahead, %.1f aside\n", ahead, aside;
		exit (ahead > 32 && aside < 8 && aside > -8 && walked == a) ? 0 : 1 }' ||
	fail "the left stick pushed up did not walk the player forward"
echo "$positions" | awk 'NR == 2 { before = $3 } NR == 3 { after = $3 }
	END { turned = before - after; if (turned < 0) turned += 360; printf "the stick turned %.3f degrees\n", turned;
		exit (turned > 0.1 && turned < 180) ? 0 : 1 }' ||
	fail "the right stick pushed right did not turn the view right"

clips=$(awk '/^    Clip / { sub(/^    Clip [^(]*\(/, ""); sub(/\/.*/, ""); print }' "$out")
echo "bullets before the trigger, after the pad was pulled out with it held, and a second later: $(echo $clips)"
[ "$(echo "$clips" | wc -l)" -eq 3 ] || fail "expected three inventories with bullets"
echo "$clips" | awk 'NR == 1 { before = $1 } NR == 2 { after = $1 } END { exit (after < before) ? 0 : 1 }' ||
	fail "the right trigger did not fire"
echo "$clips" | awk 'NR == 2 { pulled = $1 } NR == 3 { later = $1 } END { exit (later == pulled) ? 0 : 1 }' ||
	fail "the pad pulled out with its trigger held kept the player firing"
echo "passed"

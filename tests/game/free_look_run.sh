#!/bin/sh
# Looking up and down on freedoom2 at the default settings (free look on,
# no map or server setting against it), with no display and no sound card,
# the input posted through the platform's input adapter as a player's mouse
# and keys post it:
# - the player starts with the view limits of the hardware renderer, 90
#   degrees up and down;
# - 100 units of vertical mouse motion pitch the view by 100 x 16 / 65536
#   of a full turn, 8.789 degrees down;
# - PgUp held (bound to +lookup) pitches it up, centerview levels it;
# - after the exit to MAP02 the travelling player keeps its limits, and
#   PgDn held pitches it down;
# - with sv_nofreelook set the view levels off, looking does nothing, and
#   the console says why once, however long the mouse and keys go on.
#   free_look_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
out="$scratch/run.txt"
fail() { cat "$out"; echo "FAILED: $*"; exit 1; }

# One line: a wait holds back the rest of its own line. The status screen
# after changemap waits for use, then for fire.
cat > look.cfg <<'CFG'
wait 5; viewpitch; mousemotion 0 100; wait 35; viewpitch; keydown pgup; wait 20; keyup pgup; wait 35; viewpitch; centerview; wait 35; viewpitch; changemap MAP02; wait 100; +use; wait 5; -use; wait 10; +attack; wait 5; -attack; wait 100; +use; wait 5; -use; wait 10; +attack; wait 5; -attack; wait 100; gameflow; keydown pgdn; wait 20; keyup pgdn; wait 35; viewpitch; sv_nofreelook true; wait 35; viewpitch; mousemotion 0 100; wait 5; mousemotion 0 -100; wait 5; keydown pgup; wait 20; keyup pgup; wait 35; viewpitch; quit
CFG
timeout 500 "$program" -iwad "$iwad" -nosound -nodraw -warp 1 -skill 3 -exec look.cfg > "$out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"

pitches=$(sed -n 's/^viewpitch \(-*[0-9.]*\) limits .*/\1/p' "$out")
echo "pitches: $(echo $pitches)"
[ "$(echo "$pitches" | wc -l)" -eq 7 ] || fail "expected seven pitches"
pitch() { echo "$pitches" | sed -n "${1}p"; }
limits=$(sed -n 's/^viewpitch .* limits \(.*\)/\1/p' "$out" | sort -u)
[ "$limits" = "-90 90" ] || fail "the view limits were '$(echo $limits)', expected -90 90 on both maps"

[ "$(pitch 1)" = "0.000" ] || fail "the player does not start level"
[ "$(pitch 2)" = "8.789" ] || fail "the mouse motion pitched the view to $(pitch 2), expected 8.789 degrees"
# 20 tics at 450 / 65536 of a turn each are 49.4 degrees; a loaded machine
# may build a tic more or less while the key is down.
echo "$(pitch 2) $(pitch 3)" | awk '{ exit ($1 - $2 > 40 && $1 - $2 < 60) ? 0 : 1 }' ||
	fail "PgUp held pitched the view from $(pitch 2) to $(pitch 3), expected about 49 degrees up"
[ "$(pitch 4)" = "0.000" ] || fail "centerview left the view at $(pitch 4)"
grep -q "^gameflow state level map MAP02 " "$out" || fail "the game did not go on to MAP02"
echo "$(pitch 5)" | awk '{ exit ($1 > 40 && $1 < 60) ? 0 : 1 }' ||
	fail "PgDn held on MAP02 pitched the view to $(pitch 5), expected about 49 degrees down"

[ "$(pitch 6)" = "0.000" ] || fail "with sv_nofreelook the view stayed at $(pitch 6)"
[ "$(pitch 7)" = "0.000" ] || fail "with sv_nofreelook the mouse and PgUp pitched the view to $(pitch 7)"
told=$(grep -c "^Looking up and down is turned off in this game (sv_nofreelook)$" "$out")
[ "$told" -eq 1 ] || fail "the console said $told times that free look is off, expected once"
echo "passed"

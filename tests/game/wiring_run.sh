#!/bin/sh
# The engine's own start-up on freedoom2 with no display, sound or drawing,
# then what the running program must reach:
# - every hook table and single hook of the list (tests/game/hook_tables.h)
#   is filled, but for the seams empty by design; none was filled before
#   the program's sequence of fills ran (by a static initialiser, which the
#   start-up does not show), every one was filled right after it, before
#   any other start-up code, and none was filled again later, so that the
#   sequence alone is the program's wiring (hookcheck,
#   tests/game/hook_check.cpp); no console command was defined twice;
# - pointer motion posted through the platform's input adapter, as the
#   touch aim posts it, turns the player's view (the angles printed);
# - a colour typed at the console is in the player's record.
#   wiring_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
out="$scratch/run.txt"
fail() { cat "$out"; echo "FAILED: $*"; exit 1; }

# One line: a wait holds back the rest of its own line. The check runs
# once the main loop does, after the whole start-up. A loaded machine builds
# tic commands ahead of the tic that runs, by up to half the backup of 35:
# the turn waits two seconds of tics to be sure it has run.
cat > wiring.cfg <<'CFG'
wait 1; hookcheck; wait 5; currentpos; mousemotion 100 0; wait 70; currentpos; color "ff 00 00"; wait 5; playerinfo 0; quit
CFG
timeout 500 "$program" -iwad "$iwad" -nosound -nodraw -warp 1 -skill 3 -exec wiring.cfg > "$out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"

grep "^hookcheck: " "$out"
summary="hookcheck: [0-9]+ tables, [0-9]+ entries, [0-9]+ seams empty by design, [0-9]+ unfilled, [0-9]+ filled before"
summary="$summary the start-up, [0-9]+ empty after the sequence of fills, [0-9]+ changed after it"
grep -Eqx "$summary" "$out" || fail "no summary of the hook check"
grep -Eqx "hookcheck: .*, 0 unfilled, .*" "$out" || fail "a hook is not filled after start-up"
grep -Eqx "hookcheck: .*, 0 filled before the start-up, .*" "$out" ||
	fail "a hook is filled before the program's sequence of fills"
grep -Eqx "hookcheck: .*, 0 empty after the sequence of fills, .*" "$out" ||
	fail "a hook is filled later than the program's sequence of fills"
grep -Eqx "hookcheck: .*, 0 changed after it" "$out" ||
	fail "a hook is replaced after the program's sequence of fills"
grep -E "^Adding CCMD .* twice\.$" "$out" && fail "a console command is defined twice"

# 100 units of motion at the default sensitivities turn the view right by
# 100 x 16 / 65536 of a full turn.
angles=$(sed -n 's/^Current player position: .*, angle: \([0-9.]*\), floorheight.*/\1/p' "$out")
echo "view angles before and after the motion: $(echo $angles)"
[ "$(echo "$angles" | wc -l)" -eq 2 ] || fail "expected two positions"
echo "$angles" | awk 'NR == 1 { before = $1 } NR == 2 { after = $1 }
	END { turned = before - after; if (turned < 0) turned += 360; printf "turned %.3f degrees\n", turned;
		exit (turned > 8.788 && turned < 8.790) ? 0 : 1 }' || fail "the motion did not turn the view by 8.789 degrees"

grep -Eqx " +color: ff 00 00" "$out" || fail "the colour typed at the console is not in the player's record"
echo "passed"

#!/bin/sh
# The game played to its ends, with no display and no sound card (the
# engine with the test commands gameflow, menustate, keydown and
# screenboxes), each exit taken by the exit special as the exit switch
# does, each page turned by a key:
#   1. freedoom1's E1M1: the tally stands on the first episode's map, and
#      the page of the level ahead splatters E1M1 and points at E1M2, which
#      then loads;
#   2. freedoom1's E1M8 to E4M8: after the tally, the episode's text on its
#      flat, then the episode's end (CREDIT, VICTORY2, the scroll from PFUB1
#      that ends in "THE END" over PFUB2, ENDPIC), and a key on it leads to
#      the title;
#   3. freedoom2's MAP30: after the tally and the text, the cast call over
#      BOSSBACK, from which the menu's "end game" (F7, then y) leads to the
#      title, the cast call gone;
#   4. an add-on's MAPINFO whose maps end the game with "endgame" blocks
#      (a picture, the cast call) and belong to no cluster: each shows its
#      end at once after the tally.
# No exit loads its map again, and nothing says a script or the next map is
# missing.
#   game_endings_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom1.wad or freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
doom1=$(dirname "$iwad")/freedoom1.wad
if [ ! -f "$doom1" ]; then
	echo "skipped: $doom1 is missing (Debian's freedoom package)"
	exit 77
fi
out=
fail() { [ -n "$out" ] && grep -v '^screenbox ' "$out"; echo "FAILED: $*"; exit 1; }

key() { echo "keydown $1;wait 3;keyup $1"; }
space=$(key space)
# The pictures of the frame now, one name a line, after a marker line.
look() { echo "echo look $1;screenboxes 640 480"; }
# The exit, and the two keys that show the totals and leave the tally (the
# end of an episode has no level ahead to show).
exit_tally="special 243 0;wait 20;$space;wait 10;$space;wait 30"
# The text of an ending: the first key shows all of it, the second leaves.
text_pages="$space;wait 10;$space;wait 20"
run() {
	out="$1"; shift
	timeout 400 "$program" -nosound -nodraw +fastticks "$@" > "$out" 2>&1
	status=$?
	[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
	! grep -q "No next map specified\|Intermission script .* not found" "$out" ||
		fail "a missing next map or intermission script"
}
# The names drawn on the look of that marker.
drawn() {
	awk -v mark="look $1" '$0 == mark { on = 1; next } /^look / { on = 0 } on && /^screenbox / { print $2 }' "$out" |
		sort -u | tr '\n' ' '
}
expect_drawn() {
	for name in $2; do
		case " $(drawn "$1") " in
		*" $name "*) ;;
		*) fail "$1: $name is not drawn (drawn: $(drawn "$1"))" ;;
		esac
	done
}
# Each map's banner once: the exit never loaded it again.
loaded_once() {
	for map in "$@"; do
		[ "$(grep -c "^$map - " "$out")" -eq 1 ] || fail "$map was loaded $(grep -c "^$map - " "$out") times"
	done
}

# 1 and 2. The pointer blinks (on for 20 tics of 32): of two looks 16 tics
# apart one shows it. Each episode's end is entered from the title by "map".
episode() {
	echo "map E$1M8;wait 40;$exit_tally;$(look "text $1");$text_pages;$(look "end $1");$2;$space;wait 20;gameflow"
}
run doom1.txt -iwad "$doom1" +map E1M1 +"attime 20 \"special 243 0;wait 20;$(look tally);$space;wait 10;$space;wait 5;$(look ahead1);wait 16;$(look ahead2);wait 200;gameflow;$(episode 1);$(episode 2);$(episode 3 "$space;wait 100;$(look theend)");$(episode 4);quit\""
expect_drawn tally "WIMAP0"
case " $(drawn tally) " in *" INTERPIC "*) fail "the episode's tally stands on INTERPIC" ;; esac
expect_drawn ahead1 "WIMAP0 WISPLAT WIENTER"
case " $(drawn ahead1) $(drawn ahead2) " in
*" WIURH0 "* | *" WIURH1 "*) ;;
*) fail "no pointer on the level ahead" ;;
esac
# The splat stands on E1M1's spot of the map (185,164 of 320x200, which
# fills 640x480), the pointer on E1M2's (148,143): freedoom1's pictures of
# them are a transparent pixel, so their boxes are the spots themselves.
spot() {
	awk -v mark="look $1" -v name="$2" -v x="$3" -v y="$4" '$0 == mark { on = 1; next } /^look / { on = 0 }
		on && $1 == "screenbox" && $2 ~ name { found = 1; if ($3 > x * 2 + 20 || $5 < x * 2 - 20 || $4 > y * 2.4 + 20 || $6 < y * 2.4 - 20) bad = 1 }
		END { exit !(found && !bad) }' "$out"
}
spot ahead1 "^WISPLAT$" 185 164 || fail "the splat is not on E1M1"
spot ahead1 "^WIURH" 148 143 || spot ahead2 "^WIURH" 148 143 || fail "the pointer is not on E1M2"
grep -q "^E1M2 - " "$out" || fail "E1M2 did not follow"
expect_drawn "text 1" "FLOOR4_8 -"
expect_drawn "end 1" "CREDIT"
expect_drawn "text 2" "SFLR6_1 -"
expect_drawn "end 2" "VICTORY2"
expect_drawn "text 3" "MFLR8_4 -"
expect_drawn "end 3" "PFUB1"
expect_drawn theend "PFUB2 END6"
expect_drawn "text 4" "MFLR8_3 -"
expect_drawn "end 4" "ENDPIC"
flow=$(sed -n 's/^gameflow state \([a-z]*\) .*/\1/p' "$out" | tr '\n' ',')
[ "$flow" = "level,demoscreen,demoscreen,demoscreen,demoscreen," ] ||
	fail "the game went '$flow', expected E1M2, then the title after each episode's end"
loaded_once E1M1 E1M8 E2M8 E3M8 E4M8

# 3. The cast call loops as long as the player watches; the menu ends it.
run doom2.txt -iwad "$iwad" -warp 30 +"attime 20 \"$exit_tally;$(look text);$text_pages;$(look cast);wait 10;$(key f7);wait 5;menustate;$(key y);wait 20;gameflow;screenboxes 640 480;quit\""
expect_drawn text "RROCK17 -"
expect_drawn cast "BOSSBACK"
drawn cast | grep -q "POSS" || fail "the cast call shows no zombieman (drawn: $(drawn cast))"
grep -Fqx "menustate MessageBoxMenu" "$out" || fail "F7 did not ask to end the game"
grep -q "^gameflow state demoscreen" "$out" || fail "ending the game did not lead to the title"
grep -Fqx "screenboxes none" "$out" || fail "the cast call still runs under the title"
loaded_once MAP30

# 4. An add-on's ends; MAP02's exit has music for its text screen but no
# text, which leaves the cast call to play without one.
mkdir addon
cat > addon/mapinfo.txt <<'EOF'
map MAP01 "The picture's end"
{
	next = endgame
	{
		pic = "CREDIT"
	}
}

map MAP02 "The cast's end"
{
	next = endgame
	{
		cast
	}
	textmusic = Normal, "D_RUNNIN"
}
EOF
run addon.txt -iwad "$iwad" -file addon +map MAP01 +"attime 20 \"$exit_tally;$(look picture);$(key f7);wait 5;$(key y);wait 20;gameflow;map MAP02;wait 40;$exit_tally;$(look cast);quit\""
expect_drawn picture "CREDIT"
expect_drawn cast "BOSSBACK"
grep -q "^gameflow state demoscreen" "$out" || fail "ending the game did not lead to the title"
loaded_once MAP01 MAP02
echo "all passed"

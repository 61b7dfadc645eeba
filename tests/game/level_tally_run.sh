#!/bin/sh
# The level-end tally of freedoom2's MAP01, left for MAP03 by the console's
# changemap, with no display and no sound card (the engine with the test
# commands gameflow, menustate, keydown and screenboxes):
#   1. the exit special typed under the tally leaves the chosen MAP03 as it
#      is (it chose MAP02, MAP01's usual next map, and a second tally);
#   2. F10 on the tally asks to quit, as it does in the game, and the tally
#      stays; the answer "no" closes the question;
#   3. at 640x480, 1280x720, 1280x1024 and 2560x1080 every picture and
#      glyph of the totals, and of the page of the level ahead, lies inside
#      the screen and inside the backdrop (INTERPIC, fitted to the screen at
#      its 4:3 shape).
#   level_tally_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
fail() { cat tally.txt; echo "FAILED: $*"; exit 1; }

# A key is pressed and released through the platform's input adapter, as the
# keyboard's are; the waits leave the tally its two tics before it listens.
key() { echo "keydown $1;wait 3;keyup $1"; }
sizes="640 480,1280 720,1280 1024,2560 1080"
boxes=$(echo "$sizes" | sed 's/\([0-9]*\) \([0-9]*\)/screenboxes \1 \2/g; s/,/;/g')
timeout 300 "$program" -iwad "$iwad" -nosound -nodraw +map MAP01 +fastticks \
	+"attime 20 \"changemap MAP03;wait 20;gameflow;special 243 0;wait 10;$(key f10);wait 5;menustate;$(key n);wait 5;menustate;gameflow;$(key space);wait 10;echo totals;$boxes;$(key space);wait 10;echo ahead;$boxes;wait 300;gameflow;quit\"" \
	> tally.txt 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"

flow=$(sed -n 's/^gameflow state \([a-z]*\) map \([A-Z0-9]*\) .*/\1 \2/p' tally.txt | tr '\n' ',')
[ "$flow" = "cutscene MAP01,cutscene MAP01,level MAP03," ] ||
	fail "the game went '$flow', expected the tally of MAP01 twice (before the exit special and after F10), then MAP03"
grep -q "^MAP02 - " tally.txt && fail "MAP02 was loaded"

menus=$(sed -n 's/^menustate //p' tally.txt | tr '\n' ',')
[ "$menus" = "MessageBoxMenu,none," ] || fail "F10 on the tally showed '$menus', expected the quit question, then none"

# Every box of a page, at each size, against the screen and the backdrop;
# a page also needs its pictures drawn, or an empty page would pass ("-"
# stands for the glyphs of the numbers).
check_page() {
	page=$1 wanted=$2
	awk -v page="$page" -v wanted="$wanted" '
		/^(totals|ahead)$/ { current = $0; next }
		current != page { next }
		/^screenboxes [0-9]/ { w = $2; h = $3; sizes++; bg = 0; next }
		/^screenbox / {
			name = $2; left = $3; top = $4; right = $5; bottom = $6
			if (name == "INTERPIC") { bl = left; bt = top; br = right; bb = bottom; bg = 1; next }
			if (!bg) { print "at " w "x" h " " name " is drawn before the backdrop"; bad = 1; next }
			if (left < -0.5 || top < -0.5 || right > w + 0.5 || bottom > h + 0.5)
				{ print "at " w "x" h " " name " " left "," top "-" right "," bottom " leaves the screen"; bad = 1 }
			if (left < bl - 0.5 || right > br + 0.5 || top < bt - 0.5 || bottom > bb + 0.5)
				{ print "at " w "x" h " " name " " left "," top "-" right "," bottom " leaves the backdrop " bl "," bt "-" br "," bb; bad = 1 }
			seen[w "x" h " " name] = 1
		}
		END {
			if (sizes != 4) { print page ": " sizes + 0 " sizes drawn, expected 4"; bad = 1 }
			n = split(wanted, names, " ")
			split("640x480 1280x720 1280x1024 2560x1080", shapes, " ")
			for (i = 1; i <= 4; i++) for (j = 1; j <= n; j++)
				if (!((shapes[i] " " names[j]) in seen)) { print page ": " names[j] " not drawn at " shapes[i]; bad = 1 }
			exit bad
		}' tally.txt
}
problems=$(check_page totals "WIOSTK WIOSTI WISCRT2 WITIME WIMSTT WIPAR -") || fail "the totals: $problems"
problems=$(check_page ahead "WIENTER CWILV02") || fail "the page of the level ahead: $problems"
echo "all passed"

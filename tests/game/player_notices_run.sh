#!/bin/sh
# What a player is told on screen when the start goes wrong, with no display
# and no sound card (the engine with the test commands savenow and
# menustate):
#   1. -loadgame of a savegame cut in half: the title starts, and over it a
#      message box gives the reason the console prints;
#   2. an add-on named garbage.pk3 that is no archive at all: it is loaded
#      as one lump, and the start says so once, in the terminal, in the log
#      and in a message box;
#   3. a home that names a file (VELMOR_HOME=<file>/x): the start says which
#      folders cannot be used and why, in the terminal and in a message box,
#      a screenshot that cannot be written gives the system's reason, and the
#      settings are kept in the current folder, as the start said;
#   4. a map the game does not have asked for on the command line (+map
#      MAP99): the title starts and says so on the screen's notify lines as
#      well as in the console.
#   player_notices_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
fail() { echo "FAILED: $*"; exit 1; }
# Whether the message box of the run's "menustate" shows the text: the box
# breaks its text into lines where it likes, so both are compared without
# their blanks.
shown() {
	grep '^menutext ' "$1" | sed 's/^menutext //' | tr -d ' \n' > shown.txt
	printf '%s' "$2" | tr -d ' \n' > wanted.txt
	grep -Fq -f wanted.txt shown.txt
}
run() {
	out="$1"; shift
	timeout 300 "$program" -iwad "$iwad" -nosound "$@" > "$out" 2>&1
}

# 1. A savegame cut in half.
run save.txt +map MAP01 +"wait 10; savenow whole; wait 10; quit" || { cat save.txt; fail "the save run"; }
saves=$(dirname "$(find "$VELMOR_HOME" -name whole.qvs)")
[ -f "$saves/whole.qvs" ] || { cat save.txt; fail "no savegame was written"; }
head -c $(($(wc -c < "$saves/whole.qvs") / 2)) "$saves/whole.qvs" > "$saves/half.qvs"
run load.txt -loadgame half +"wait 35; gameflow; menustate; quit" || { cat load.txt; fail "the load run"; }
reason="Could not read savegame $saves/half.qvs: The file is damaged or cut short: the end of its directory is missing."
grep -Fqx "$reason" load.txt || { cat load.txt; fail "the console does not give the reason"; }
grep -q "^gameflow state demoscreen" load.txt || { cat load.txt; fail "the title did not start"; }
grep -Fqx "menustate MessageBoxMenu" load.txt && shown load.txt "$reason" ||
	{ cat load.txt; fail "the player is not shown the reason"; }

# 2. An add-on whose name says ZIP and whose bytes are none.
printf 'no archive here, only text\n' > garbage.pk3
run garbage.txt -file garbage.pk3 +logfile "$scratch/garbage-log.txt" +"wait 10; menustate; quit" ||
	{ cat garbage.txt; fail "the run with garbage.pk3"; }
notice="garbage.pk3 is not a ZIP archive: loaded as one lump"
for said in garbage.txt garbage-log.txt; do
	[ "$(grep -Fxc "$notice" "$said")" -eq 1 ] || { cat "$said"; fail "$said does not say once: $notice"; }
done
grep -Eq "^adding (.*/)?garbage.pk3, 1 lumps$" garbage.txt || { cat garbage.txt; fail "garbage.pk3 was not loaded as one lump"; }
grep -Fqx "menustate MessageBoxMenu" garbage.txt && shown garbage.txt "$notice" ||
	{ cat garbage.txt; fail "the player is not shown: $notice"; }

# 3. A home that cannot be made.
: > file
home="$scratch/file/x"
VELMOR_HOME="$home" run home.txt +"wait 10; screenshot; wait 5; menustate; quit" ||
	{ cat home.txt; fail "the run with the unusable home"; }
grep -Fqx "menustate MessageBoxMenu" home.txt || { cat home.txt; fail "no message box at the start"; }
for folder in "configuration folder $home/.config/velmor" "data folder $home/.local/share/velmor" \
	"cache folder $home/.cache/velmor"; do
	grep -Fqx "Cannot use the $folder: Not a directory" home.txt || { cat home.txt; fail "the start does not say: $folder"; }
	shown home.txt "Cannot use the $folder: Not a directory" || { cat home.txt; fail "not on screen: $folder"; }
done
grep -Fqx "The settings are kept in $scratch instead" home.txt || { cat home.txt; fail "the start does not say where the settings go"; }
grep -Eq "^Could not open $home/.local/share/velmor/Screenshots/Screenshot_.*\.png: Not a directory$" home.txt ||
	{ cat home.txt; fail "the screenshot's failure has no reason"; }
[ -f "$scratch/velmor.ini" ] || { cat home.txt; fail "the settings were not kept where the start said"; }

# 4. A map that is not there.
run nomap.txt +map MAP99 +"wait 5; gameflow; notifylines; quit" || { cat nomap.txt; fail "the run with +map MAP99"; }
grep -Fqx "No map MAP99" nomap.txt || { cat nomap.txt; fail "the console does not say there is no MAP99"; }
grep -q "^gameflow state demoscreen" nomap.txt || { cat nomap.txt; fail "the title did not start"; }
grep -Fqx "notifyline No map MAP99" nomap.txt || { cat nomap.txt; fail "the title's notify lines do not say so"; }
echo "passed"

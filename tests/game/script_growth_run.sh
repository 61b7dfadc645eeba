#!/bin/sh
# Add-ons whose scripts grow without end, played by the test program with no
# display, sound or drawing: an event handler that doubles a string, or
# pushes onto an array or a map, in a loop when the level is loaded. Each run
# ends the script with a script error that says what grew and names the
# handler's function and line; the program stays up and quits when asked.
#   script_growth_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
fail() { cat "$out"; echo "FAILED: $case: $*"; exit 1; }

# name | the loop's body (line 10 of the script) | the start of the message
while IFS='|' read -r case body message; do
	python3 - "$case.pk3" "$body" <<'EOF'
import sys, zipfile
script = """version "4.14"
class GrowHandler : StaticEventHandler
{
	override void WorldLoaded(WorldEvent e)
	{
		String s = "x";
		Array<int> a;
		Map<int, int> m;
		int i = 0;
		for (;;) { %s }
	}
}
""" % sys.argv[2]
with zipfile.ZipFile(sys.argv[1], "w") as pk3:
    pk3.writestr("fennic.fs", script)
    pk3.writestr("mapinfo.txt", 'gameinfo\n{\n\tAddEventHandlers = "GrowHandler"\n}\n')
EOF
	[ $? -eq 0 ] || { echo "FAILED: $case: the add-on could not be written"; exit 1; }
	out="$scratch/$case.txt"
	# The map is started from the console, as a player starts one: a script
	# error during start-up is fatal. The error ends the game; the program
	# waits at the console for the quit.
	timeout 400 "$program" -iwad "$iwad" -file "$case.pk3" -nosound -nodraw +'wait 2; map MAP01; wait 70; quit' \
		> "$out" 2>&1
	status=$?
	[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
	grep -F "VM execution aborted: $message" "$out" | grep -Eq " in GrowHandler\.WorldLoaded at [^ ]*fennic\.fs, line 10\$" ||
		fail "no script error naming GrowHandler.WorldLoaded and line 10"
	grep -Eq "^Called from GrowHandler\.WorldLoaded at [^ ]*fennic\.fs, line 10\$" "$out" ||
		fail "the error's trace does not name the handler's line"
	grep -q "bad_alloc\|Could not malloc\|Could not realloc" "$out" && fail "the engine ran out of memory"
	echo "$case: $(grep -F "VM execution aborted: " "$out" | head -n 1)"
done <<'CASES'
concatenation|s = s .. s;|String too long (134217728 characters, the limit is 67108864)
appendformat|s.AppendFormat("%s", s);|String too long (134217728 characters, the limit is 67108864)
push|a.Push(1);|Array too large (4194305 elements, the limit is 4194304)
map|m.Insert(i++, 1);|Map too large (4194305 entries, the limit is 4194304)
CASES
echo "passed"

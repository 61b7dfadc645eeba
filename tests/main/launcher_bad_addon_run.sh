#!/bin/sh
# A damaged add-on launched from the launcher, as a new player meets it: a
# home of the test's own whose Documents folder ($XDG_DATA_HOME/velmor) holds
# garbage.pk3, whose MAPINFO is no MAPINFO at all. The program is started
# without arguments and its launcher window driven by a script: the release
# notes are closed, the editor chooses freedoom2.wad and garbage.pk3, and
# "Launch Now without saving" starts the engine, which ends with the script
# error. The player, who has no terminal, is shown the reason in a window:
# with no display for SDL's message box, the launcher's own, whose texts the
# drive prints before it closes it. The reason is the last text of the
# folder's logfile.txt.
#   launcher_bad_addon_run.sh <velmor_launcher_drive>
# Exit 77 (skipped) without freedoom2.wad, python3 or a video driver.
program=$(realpath "$1")
. "$(dirname "$0")/launcher_home.sh"
mkdir -p "$documents"
# SDL's box would wait on the tester's own desktop for a hand to close it.
unset DISPLAY WAYLAND_DISPLAY

python3 - "$documents/garbage.pk3" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as archive:
    archive.writestr('mapinfo.txt', 'garbage here\n')
EOF

cat > "$VELMOR_LAUNCHER_DRIVE" <<EOF
expect Close
click Close
click symbol:plus
click Freedoom: Phase 2
click garbage.pk3
click Launch Now without saving
EOF
run_launcher 300 "$home/run.txt"
log="$documents/logfile.txt"
[ -f "$log" ] || { cat "$home/run.txt"; fail "the engine wrote no log (exit status $status)"; }
[ $status -eq 255 ] || { cat "$home/run.txt" "$log"; fail "exit status $status, not the fatal error's"; }
reason="garbage: Unknown top level keyword"
shown="launcher drive: fatal error window:"
printf '%s\n' "$shown Velmor: Fatal error" "$shown Script error, \"garbage.pk3:mapinfo.txt\" line 1:" \
	"$shown $reason" "$shown Close" > "$home/window.txt"
grep "^$shown" "$home/run.txt" | cmp -s - "$home/window.txt" ||
	{ cat "$home/run.txt"; fail "the player was not shown the reason in a window"; }
[ "$(tail -n 1 "$log")" = "$reason" ] ||
	{ tail -n 20 "$log"; fail "the reason is not the last text of logfile.txt"; }
grep -q "^Script error, \"garbage.pk3:mapinfo.txt\" line 1:" "$log" || { tail -n 20 "$log"; fail "the log names no script error"; }
echo "passed"

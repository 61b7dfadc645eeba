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
iwad=/usr/share/games/doom/freedoom2.wad
[ -f "$iwad" ] || { echo "SKIPPED: $iwad not installed (freedoom)"; exit 77; }
command -v python3 > /dev/null || { echo "SKIPPED: no python3 to make the add-on"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

home=$(mktemp -d)
trap '[ -n "$KEEP" ] || rm -rf "$home"' EXIT
documents="$home/data/velmor"
mkdir -p "$home/config" "$home/cache" "$documents"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export VELMOR_LAUNCHER_DRIVE="$home/steps"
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
click FreeDoom: Phase 2
click garbage.pk3
click Launch Now without saving
EOF
timeout 300 "$program" > "$home/run.txt" 2>&1
status=$?
grep -q "no video driver\|no window to show the launcher" "$home/run.txt" && { cat "$home/run.txt"; echo "SKIPPED: no window"; exit 77; }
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

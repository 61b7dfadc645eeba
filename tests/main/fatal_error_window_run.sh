#!/bin/sh
# A fatal error of an engine started from a terminal, as a player meets it:
# the game's window was on screen (SDL's X11 driver, in the X server the
# CTest entry starts), and -warp 40 names a map freedoom2.wad does not have.
# The window goes, and the reason is put before the player in a window of
# its own ("Velmor: Fatal error": SDL's message box, or where that cannot be
# shown the launcher's), which waits for the player: Return closes it and
# the engine ends with the fatal error's status. The log named by +logfile
# ends with the reason, as it does after a launcher start.
#   fatal_error_window_run.sh <velmor>; runs inside an X server.
# Exit 77 (skipped) without freedoom2.wad, xdotool or xwininfo.
program=$(realpath "$1")
iwad=/usr/share/games/doom/freedoom2.wad
[ -f "$iwad" ] || { echo "SKIPPED: $iwad not installed (freedoom)"; exit 77; }
for tool in xdotool xwininfo; do
	command -v $tool > /dev/null || { echo "SKIPPED: no $tool to close the window"; exit 77; }
done
home=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
fail() { echo "FAILED: $*"; cat "$home/out.txt"; exit 1; }

VELMOR_HOME="$home" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" -iwad "$iwad" -warp 40 \
	+logfile "$home/logfile.txt" > "$home/out.txt" 2>&1 &
pid=$!
# The window's title is UTF-8 text, which xdotool's search does not read.
box() { xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Velmor: Fatal error".*/\1/p' | head -n 1; }
# A sanitized engine takes tens of seconds to start on a loaded machine.
waited=0
while [ -z "$(box)" ]; do
	kill -0 "$pid" 2>/dev/null || { wait "$pid"; fail "the engine ended (status $?) without showing the reason in a window"; }
	[ $waited -ge 1800 ] && fail "no window with the reason within 180 s"
	sleep 0.1; waited=$((waited + 1))
done
grep -q "^Fatal error: Could not find map MAP40" "$home/out.txt" || fail "the terminal was not told"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the window did not wait for the player"
xdotool key --window "$(box)" Return 2> /dev/null
waited=0
while kill -0 "$pid" 2>/dev/null; do
	[ $waited -ge 300 ] && fail "Return did not close the window"
	sleep 0.1; waited=$((waited + 1))
done
wait "$pid"
status=$?
pid=""
[ $status -eq 255 ] || fail "exit status $status, not the fatal error's"
[ "$(tail -n 1 "$home/logfile.txt")" = "Could not find map MAP40" ] ||
	{ tail -n 5 "$home/logfile.txt"; fail "the reason is not the last text of the log"; }
echo "passed"

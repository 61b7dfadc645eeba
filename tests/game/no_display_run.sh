#!/bin/sh
# With no display (no DISPLAY or WAYLAND_DISPLAY, no SDL_VIDEODRIVER: a
# terminal over ssh), the engine and the launcher say at once that no display
# could be opened and end with a failure, instead of running unseen on SDL's
# offscreen driver; a timed demo still runs there, and so does a run that
# asks for the offscreen driver.
#   no_display_run.sh <velmor> <fixture_demo_writer>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
writer=$(realpath "$2")
. "$(dirname "$0")/headless_setup.sh"
fail() { echo "FAILED: $*"; exit 1; }
message="No display could be opened (SDL's driver"
advice="): set DISPLAY, or use -nodraw or -timedemo for a run without a window"

# unseen <log> <arguments...>: a run with no display, ended after a minute if
# it runs unseen (the old way; +quit would end it with status 0).
unseen() {
	out="$1"; shift
	env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$program" "$@" > "$out" 2>&1
}
# refused <log> <status> <what>: the run ended with a failure, having said so.
refused() {
	[ "$2" -ne 0 ] && [ "$2" -ne 124 ] || { cat "$1"; fail "$3: exit status $2, expected a failure at once"; }
	grep -F "$message" "$1" | grep -Fq "found no display; DISPLAY is not set$advice" ||
		{ cat "$1"; fail "$3: no message that no display could be opened"; }
	! grep -q "^Resolution: " "$1" || { cat "$1"; fail "$3: a window was made"; }
}

unseen engine.txt -iwad "$iwad" -nosound +quit
refused engine.txt $? "the engine"
# Without arguments the launcher would be shown.
unseen launcher.txt
refused launcher.txt $? "the launcher"
! grep -q "^Launcher: no window" launcher.txt || { cat launcher.txt; fail "the launcher started the engine instead"; }

"$writer" fixture.lmp 70 || fail "the fixture writer failed"
unseen timedemo.txt -iwad "$iwad" -nosound -timedemo fixture +vid_vsync 0
status=$?
[ "$status" -eq 0 ] || { cat timedemo.txt; fail "-timedemo with no display: exit status $status, expected 0"; }
grep -Eq "^timed 70 gametics" timedemo.txt || { cat timedemo.txt; fail "-timedemo with no display: no timed line"; }

SDL_VIDEODRIVER=offscreen timeout 60 "$program" -iwad "$iwad" -nosound +quit > asked.txt 2>&1
status=$?
[ "$status" -eq 0 ] || { cat asked.txt; fail "offscreen asked for: exit status $status, expected 0"; }
grep -Fqx "Using video driver offscreen" asked.txt || { cat asked.txt; fail "offscreen asked for: not used"; }
! grep -Fq "No display could be opened" asked.txt || { cat asked.txt; fail "offscreen asked for: refused"; }
echo "passed"

#!/bin/sh
# Timed demos with no display and no sound card: the engine plays the fixture
# demo, without and with drawing, on SDL's offscreen driver (an OpenGL
# context on Mesa's llvmpipe through EGL) with sound off and its user folders
# in a scratch folder.
#   headless_run.sh <velmor> <fixture_demo_writer>
# Exit 77 (skipped) without freedoom2.wad or without an OpenGL context.
program="$1"
writer="$2"
. "$(dirname "$0")/headless_setup.sh"
fail() { echo "FAILED: $*"; exit 1; }

"$writer" fixture.lmp 70 || fail "the fixture writer failed"
"$writer" longform.lmp 70 1000 || fail "the fixture writer failed"

# After an error the engine waits at its full console for a player who is not
# there: every run has a time limit.
play() {
	out="$1"; shift
	timeout 400 "$program" -iwad "$iwad" -nosound "$@" > "$out" 2>&1
}
# The gametic count of a run's "timed" line.
timed_tics() {
	sed -n 's/^timed \([0-9][0-9]*\) gametics in [1-9][0-9]* realtics ([0-9.]* fps)$/\1/p' "$1"
}
no_context() {
	grep -Eq "Could not create OpenGL window|Could not initialize SDL video|Failed to initialize display" "$1"
}

play nodraw.txt -timedemo fixture -nodraw
status=$?
if [ "$status" -ne 0 ] && no_context nodraw.txt; then
	echo "skipped: no OpenGL context on SDL's offscreen driver"
	cat nodraw.txt
	exit 77
fi
[ "$status" -eq 0 ] || { cat nodraw.txt; fail "-timedemo -nodraw exit status $status, expected 0"; }
tics=$(timed_tics nodraw.txt)
[ -n "$tics" ] || { cat nodraw.txt; fail "-timedemo -nodraw printed no timed line"; }
# One gametic for each of the demo's 70 records; its end byte ends the run.
[ "$tics" -eq 70 ] || { cat nodraw.txt; fail "-nodraw ran $tics gametics for 70 records"; }
grep -Fqx "(This is not really an error.)" nodraw.txt || { cat nodraw.txt; fail "-timedemo end line"; }
# The run's own time follows, in milliseconds, for the same gametics.
grep -Eqx "timed 70 gametics in [0-9]+\.[0-9]{3} ms \([0-9]+\.[0-9] tics/s\)" nodraw.txt ||
	{ cat nodraw.txt; fail "-timedemo printed no time in milliseconds"; }
# A run that draws nothing has no frame time split.
! grep -q "^frame time split" nodraw.txt || { cat nodraw.txt; fail "-timedemo -nodraw printed a frame time split"; }

# Drawn at 640x400 (windowed: full screen takes the offscreen driver's
# display size) without waiting for the display: the video driver is said
# before the result. The second run plays a demo whose form claims 1000 bytes
# more than the file holds: it is read within the file, all its records play
# and the run ends normally, with the same tics as the first. (Each start of
# the sanitized engine costs seconds of processor time: the long form is not
# given a run of its own.)
for demo in fixture longform; do
	VELMOR_SCREEN=640x400 play "$demo.txt" -timedemo "$demo" +vid_vsync 0 +vid_fullscreen 0
	status=$?
	[ "$status" -eq 0 ] || { cat "$demo.txt"; fail "drawn run of $demo exit status $status, expected 0"; }
	video=$(grep -nFx "Using video driver offscreen" "$demo.txt" | head -n 1 | cut -d: -f1)
	result=$(grep -nE "^timed [0-9]+ gametics" "$demo.txt" | head -n 1 | cut -d: -f1)
	[ -n "$video" ] || { cat "$demo.txt"; fail "drawn run of $demo did not use the offscreen driver"; }
	[ -n "$result" ] && [ -n "$(timed_tics "$demo.txt")" ] || { cat "$demo.txt"; fail "drawn run of $demo printed no timed line"; }
	[ "$video" -lt "$result" ] || fail "drawn run of $demo: the timed line came before the video driver"
	[ "$(timed_tics "$demo.txt")" = "$tics" ] ||
		{ cat "$demo.txt"; fail "drawn run of $demo played $(timed_tics "$demo.txt") gametics, -nodraw $tics"; }
	# The split of the drawn frames' time: one frame a tic, the scene's share
	# measured (a level drawn at 640x400 takes more than a microsecond).
	split=$(sed -n 's/^frame time split over \([0-9][0-9]*\) frames: scene \([0-9]*\.[0-9]\{3\}\) ms, back end [0-9]*\.[0-9]\{3\} ms, present [0-9]*\.[0-9]\{3\} ms, the rest -\{0,1\}[0-9]*\.[0-9]\{3\} ms$/\1 \2/p' "$demo.txt")
	[ -n "$split" ] || { cat "$demo.txt"; fail "drawn run of $demo printed no frame time split"; }
	frames=${split% *}
	[ "$frames" -ge $((tics - 2)) ] && [ "$frames" -le $((tics + 1)) ] ||
		{ cat "$demo.txt"; fail "drawn run of $demo split $frames frames for $tics gametics"; }
	[ "${split#* }" != "0.000" ] || { cat "$demo.txt"; fail "drawn run of $demo measured no scene time"; }
done
# A drawn run that changes level, as a demo of several maps does: its real
# tics and its milliseconds are the same span of time (real tics are whole
# 35ths of a second, the milliseconds their exact value).
"$writer" --exit 100 change.lmp 400 || fail "the fixture writer failed"
VELMOR_SCREEN=640x400 play change.txt -timedemo change +vid_fullscreen 0
status=$?
[ "$status" -eq 0 ] || { cat change.txt; fail "drawn run across a level change: exit status $status, expected 0"; }
grep -q "^MAP02 - " change.txt || { cat change.txt; fail "the demo did not change to MAP02"; }
realtics=$(sed -n 's/^timed 400 gametics in \([0-9][0-9]*\) realtics .*/\1/p' change.txt)
milliseconds=$(sed -n 's/^timed 400 gametics in \([0-9.]*\) ms .*/\1/p' change.txt)
[ -n "$realtics" ] && [ -n "$milliseconds" ] || { cat change.txt; fail "drawn run across a level change printed no timed lines"; }
awk -v tics="$realtics" -v ms="$milliseconds" 'BEGIN { d = tics - ms * 35 / 1000; exit !(d > -1.01 && d < 0.01) }' ||
	{ cat change.txt; fail "$realtics real tics are not the $milliseconds ms of the same run"; }
echo "all passed"

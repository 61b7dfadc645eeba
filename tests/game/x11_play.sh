# Sourced by the test scripts that play freedoom2's MAP01 in a window of the
# private X server they run under (xvfb-run): SDL passes a pad's and a
# finger's events and typed text on only to a window with the keyboard focus,
# which its offscreen driver never gives. Does headless_setup.sh's work
# (program paths given as arguments must be made absolute before) and
# defines play_map01.
. "$(dirname "$0")/headless_setup.sh"
export SDL_VIDEODRIVER=x11
# SDL's X11 driver starts D-Bus, whose library keeps one connection buffer
# for the process's life.
printf 'leak:libdbus-1.so\n' > leaks.txt
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$scratch/leaks.txt"

# play_map01 <config> <output>: MAP01 on skill 3 running the config's
# console commands, everything it prints into the output file; false, with
# the exit status in status, unless the program ends with status 0.
play_map01() {
	timeout 500 "$program" -iwad "$iwad" -nosound -warp 1 -skill 3 +vid_preferbackend 0 -exec "$1" > "$2" 2>&1
	status=$?
	[ "$status" -eq 0 ]
}

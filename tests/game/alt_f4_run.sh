#!/bin/sh
# Alt+F4 where no window manager takes it for closing the window: the game
# gets the key, and the player meant to leave. At freedoom2's title, with no
# display and no sound card, the key comes through SDL's event queue (the
# probe's keypress): Alt+F4 brings up the quit prompt, while F4 alone still
# opens its options menu.
#   alt_f4_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
fail() { cat "$2"; echo "FAILED: $1"; exit 1; }
for keys in "F4 alt" "F4"; do
	out="$scratch/$(echo "$keys" | tr ' ' '-').txt"
	# One tic per pass of the main loop, each with its own pump of SDL's
	# events: a loaded machine otherwise runs the waits in one pass, before
	# the key has been pumped.
	timeout 300 "$program" -iwad "$iwad" -nosound +"everytic; wait 10; keypress $keys; wait 5; menustate; quit" > "$out" 2>&1 ||
		fail "the run with $keys" "$out"
	case "$keys" in
	"F4 alt")
		grep -Fqx "menustate MessageBoxMenu" "$out" && grep -q "^menutext " "$out" || fail "Alt+F4 did not ask to quit" "$out" ;;
	*)
		grep -q "^menustate .*OptionMenu" "$out" || fail "F4 alone did not open its menu" "$out" ;;
	esac
done
echo "passed"

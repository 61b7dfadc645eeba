# Sourced by the test scripts that play freedoom2 with no display and no
# sound card: skips (exit 77) without the game data, keeps Mesa's libraries
# loaded, and moves into a scratch folder, gone when the script ends, that
# holds the user folder. Sets iwad and scratch; program paths given as
# arguments must be made absolute before.
iwad=/usr/share/games/doom/freedoom2.wad
if [ ! -f "$iwad" ]; then
	echo "skipped: $iwad is missing (Debian's freedoom package)"
	exit 77
fi
. "$(dirname "$0")/mesa_preload.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
export VELMOR_HOME="$scratch/home"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
mkdir -p "$VELMOR_HOME"
# peak_growth <output>: how many kB the peak resident size grew from the
# first to the last line of the probe's memory command in the output.
peak_growth() {
	sed -n 's/^memory resident [0-9]* kB peak \([0-9]*\) kB$/\1/p' "$1" | awk 'NR == 1 { first = $1 } END { print $1 - first }'
}

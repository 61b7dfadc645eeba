# Sourced by the test scripts that drive the launcher window, after they set
# program to the absolute path of velmor_launcher_drive: skips (exit 77)
# without freedoom2.wad or python3, and gives the player a home of the test's
# own (gone when the script ends, kept when KEEP is set) whose Documents
# folder is $documents ($XDG_DATA_HOME/velmor) and whose drive script is
# $VELMOR_LAUNCHER_DRIVE. Sets iwad, home and documents, and defines fail and
# run_launcher.
iwad=/usr/share/games/doom/freedoom2.wad
[ -f "$iwad" ] || { echo "SKIPPED: $iwad not installed (freedoom)"; exit 77; }
command -v python3 > /dev/null || { echo "SKIPPED: no python3 to make the add-on"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

home=$(mktemp -d)
trap '[ -n "$KEEP" ] || rm -rf "$home"' EXIT
documents="$home/data/velmor"
mkdir -p "$home/config" "$home/cache"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export VELMOR_LAUNCHER_DRIVE="$home/steps"

# run_launcher <seconds> <output> [here]: one start of the program with the
# drive script, its output in the file and its exit status in status;
# skipped where the launcher has no window to show. With "here" the program
# is started as a player starts it from its own folder, by the relative path
# ./<name>, which the launcher's change of working folder must not lose.
run_launcher() {
	if [ "$3" = here ]; then
		(cd "$(dirname "$program")" && exec timeout "$1" "./$(basename "$program")") > "$2" 2>&1
	else
		timeout "$1" "$program" > "$2" 2>&1
	fi
	status=$?
	grep -q "no video driver\|no window to show the launcher" "$2" && { cat "$2"; echo "SKIPPED: no window"; exit 77; }
	return 0
}

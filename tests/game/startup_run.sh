#!/bin/sh
# Runs the engine program over the freedoom base game: a -norun start-up, a
# start-up that enters the main loop and leaves it on "quit", and a program
# without its engine archive. Exit 77 (skipped) without the freedoom package.
# The second argument picks one group of runs (steps, demos or files; all by
# default): each start costs seconds of sanitized CPU time, and the groups
# run side by side as separate CTest entries.
program="$1"
group="${2:-all}"
iwad=/usr/share/games/doom/freedoom2.wad
[ -f "$iwad" ] || exit 77
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The configuration and user folders go to the scratch folder, not the
# user's own.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
# The engine opens its window on SDL's offscreen driver: an OpenGL context on
# Mesa's software rasteriser through EGL, no display needed.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2
. "$(dirname "$0")/mesa_preload.sh"
mkdir -p "$HOME"
cd "$scratch" || exit 1
fail() { echo "FAILED: $*"; exit 1; }

# The start-up steps, the command line and the main loop.
steps() {
	# A patch file with bad numbers: the base game's patch applies before it.
	printf 'Patch File for DeHackEd v3.0\nDoom version = 19\nPatch format = 6\n\nFrame 900\nUnknown 1 = 998\n\n[CODEPTR]\nFrame 900 = Spawn\n[SPRITES]\n2000000000 = HUGE\n' > bad.deh
	"$program" -iwad "$iwad" -deh bad.deh -norun > norun.txt 2>&1
	status=$?
	cat norun.txt
	[ "$status" -eq 57 ] || fail "-norun exit status $status, expected 57"
	expected="M_LoadDefaults: Load system defaults.
W_Init: Init WADfiles.
S_Init: Setting up sound.
I_Init: Setting up machine state.
V_Init: allocate screen.
ST_Init: Init startup screen.
Checking cmd-line parameters...
S_InitData: Load sound definitions.
G_ParseMapInfo: Load map definitions.
Texman.Init: Init texture manager.
ParseTeamInfo: Load team definitions.
LoadActors: Load actor definitions.
R_Init: Init Doom refresh subsystem.
DecalLibrary: Load decals.
M_Init: Init menus.
P_Init: Init Playloop state.
D_CheckNetGame: Checking network game status."
	printf '%s\n' "$expected" > expected.txt
	grep -Fx -f expected.txt norun.txt > seen.txt
	cmp -s expected.txt seen.txt || { diff expected.txt seen.txt; fail "start-up steps missing or out of order"; }
	# The engine archive's scripts compile cleanly: the load reports its time and
	# nothing it would complain with.
	grep -Fq "script parsing took " norun.txt || fail "the actor definitions were not loaded"
	grep -Eiq "script error|errors? while|warnings while|unknown actor property|referenced but not defined" norun.txt &&
		fail "the engine archive's scripts were reported"
	# The base game's DeHackEd patch applies through the engine archive's
	# support tables without a complaint.
	grep -Fqx "Adding dehacked patch freedoom2.wad:DEHACKED" norun.txt || fail "the base game's DEHACKED was not applied"
	sed -n '/freedoom2.wad:DEHACKED/,/Patch installed/p' norun.txt | grep -Eq "Could not load DEH support data|Unknown code pointer|out of range" &&
		fail "the base game's DEHACKED was reported"
	# The -deh file of the first run follows it; its bad numbers are reported
	# and start-up goes on.
	for line in "Adding dehacked patch bad.deh" "Sprite 2000000000 out of range." "No class found for dehackednum 999!"; do
		grep -Fqx "$line" norun.txt || fail "missing: $line"
	done

	# The editor numbers of MAPINFO are resolved at start-up: map things find
	# their player starts and classes.
	echo "wait 1; dumpmapthings; quit" > things.cfg
	"$program" -iwad "$iwad" -exec things.cfg > things.txt 2>&1
	grep -Eqx " +1 [$]Player1Start" things.txt || { cat things.txt; fail "editor number 1 is not a player start"; }
	grep -Eqx " +11 [$]DeathmatchStart" things.txt || { cat things.txt; fail "editor number 11 is not a deathmatch start"; }
	grep -Eqx " +14 TeleportDest" things.txt || { cat things.txt; fail "editor number 14 has no class"; }

	# The wait holds the quit back until the main loop runs the delayed commands.
	echo "wait 10; quit" > leave.cfg
	"$program" -iwad "$iwad" -timer 2 -exec leave.cfg > loop.txt 2>&1
	status=$?
	cat loop.txt
	[ "$status" -eq 0 ] || fail "quit from the main loop gave exit status $status"
	grep -Fqx "Levels will end after 2 minutes." loop.txt || fail "-timer 2 not reported"

	# The switches of the command line reach their console variables; the
	# variables print their values once the main loop runs the delayed commands.
	echo "wait 1; skill; dmflags; deathmatch; timelimit; quit" > show.cfg
	"$program" -iwad "$iwad" -skill 3 -deathmatch -timer 1 -exec show.cfg > switches.txt 2>&1
	status=$?
	[ "$status" -eq 0 ] || { cat switches.txt; fail "switches run exit status $status"; }
	for line in 'Levels will end after 1 minute.' '"skill" is "2" (default: "2")' '"dmflags" is "16388" (default: "0")' \
		'"deathmatch" is "1" (default: "0")' '"timelimit" is "1" (default: "0")'; do
		grep -Fqx "$line" switches.txt || { cat switches.txt; fail "missing: $line"; }
	done
	"$program" -iwad "$iwad" -altdeath -nomonsters -exec show.cfg > altdeath.txt 2>&1
	grep -Fqx '"dmflags" is "20480" (default: "0")' altdeath.txt || { cat altdeath.txt; fail "-altdeath -nomonsters flags"; }

	# -errorlog makes a batch run: no step lines, the log appended to, and the
	# start-up ends as with -norun.
	echo "earlier run" > errors.log
	"$program" -iwad "$iwad" -errorlog errors.log > batch.txt 2>&1
	status=$?
	[ "$status" -eq 57 ] || { cat batch.txt; fail "-errorlog exit status $status, expected 57"; }
	grep -Fq "W_Init: Init WADfiles." batch.txt && { cat batch.txt; fail "a batch run printed its step lines"; }
	head -n 1 errors.log | grep -Fqx "earlier run" || { cat errors.log; fail "-errorlog did not append"; }
	grep -Fq "Command line: " errors.log || { cat errors.log; fail "-errorlog did not log the command line"; }

	# +map takes a map of the loaded data and refuses one that is missing.
	echo "wait 1; quit" > quick.cfg
	"$program" -iwad "$iwad" +map NOSUCHMAP -exec quick.cfg > map.txt 2>&1
	grep -Fqx "Can't find map NOSUCHMAP" map.txt || { cat map.txt; fail "+map of a missing map not reported"; }
}

# Recording, timing and refusing demos.
demos() {
	# -record writes its demo when "stop" ends it; -timedemo plays it one tic per
	# pass without drawing and quits with its rate and exit status 0.
	echo "wait 10; stop; wait 2; quit" > record.cfg
	"$program" -iwad "$iwad" -record walk -exec record.cfg > record.txt 2>&1
	grep -Fqx "Demo walk.lmp recorded" record.txt || { cat record.txt; fail "-record wrote no demo"; }
	# The recording plays MAP01, whose walls and flats come from the textures
	# loaded at the texture manager's step: none is reported missing.
	grep -Fq "MAP01" record.txt || { cat record.txt; fail "the recording did not enter MAP01"; }
	grep -Eq "Unknown (top|middle|bottom|floor|ceiling) texture" record.txt &&
		{ cat record.txt; fail "MAP01 names textures that were not loaded"; }
	# Its things all have sprites: the invisible ones (teleport destinations,
	# map spots) draw the engine archive's blank sprite.
	grep -Fq "has no frames" record.txt && { cat record.txt; fail "MAP01 spawned things without frames"; }
	[ "$(head -c 4 walk.lmp)" = "FORM" ] || fail "the demo does not start with FORM"
	"$program" -iwad "$iwad" -timedemo walk -nodraw > timed.txt 2>&1
	status=$?
	[ "$status" -eq 0 ] || { cat timed.txt; fail "-timedemo exit status $status, expected 0"; }
	grep -Eq "^timed [0-9]+ gametics in [1-9][0-9]* realtics \([0-9.]+ fps\)$" timed.txt || { cat timed.txt; fail "-timedemo rate"; }
	grep -Fqx "(This is not really an error.)" timed.txt || { cat timed.txt; fail "-timedemo end line"; }

	# A demo that cannot be played ends a timing, or a run that draws nothing,
	# with its reason and a failure status: nobody is at the console to read it,
	# and the run would wait there for ever. The same run names a missing -file.
	head -c "$(( $(wc -c < walk.lmp) / 2 ))" walk.lmp > cut.lmp
	for run in "-timedemo DEMO1:Cannot play non-Velmor demos." "-timedemo cut:Demo is mangled!" \
		"-playdemo nosuchdemo:Unable to open demo 'nosuchdemo.lmp'"; do
		options=${run%%:*}
		reason=${run#*:}
		# shellcheck disable=SC2086
		timeout 120 "$program" -iwad "$iwad" -file nosuchaddon.wad $options -nodraw > baddemo.txt 2>&1
		status=$?
		[ "$status" -eq 255 ] || { cat baddemo.txt; fail "$options exit status $status, expected 255"; }
		grep -Fqx "Fatal error: $reason" baddemo.txt || { cat baddemo.txt; fail "$options did not end with its reason"; }
		grep -Fqx "Can't find 'nosuchaddon.wad'" baddemo.txt || { cat baddemo.txt; fail "missing -file not reported"; }
	done
}

# Savegames, base games and archives that are missing or wrong, and quitting
# on a signal.
files() {
	# -loadgame names a savegame in the savegame folder; a missing one ends the
	# start-up with a fatal error.
	"$program" -iwad "$iwad" -loadgame nosuchsave > loadgame.txt 2>&1
	status=$?
	[ "$status" -eq 255 ] || { cat loadgame.txt; fail "-loadgame of a missing savegame exit status $status, expected 255"; }
	grep -Eq "Cannot find savegame (.*/)?nosuchsave.qvs\$" loadgame.txt || { cat loadgame.txt; fail "missing savegame not reported"; }
	# A whole path is taken as given, not looked for inside the savegame folder.
	"$program" -iwad "$iwad" -loadgame "$scratch/saves/nosuch.qvs" > loadpath.txt 2>&1
	status=$?
	[ "$status" -eq 255 ] || { cat loadpath.txt; fail "-loadgame of a missing path exit status $status, expected 255"; }
	grep -Eq "Cannot find savegame $scratch/saves/nosuch.qvs\$" loadpath.txt ||
		{ cat loadpath.txt; fail "-loadgame of a whole path looked elsewhere"; }

	# A base game or add-on that cannot be found is said: a missing -iwad ends the
	# start-up naming it, a missing -file is reported and left out.
	"$program" -iwad "$scratch/nosuch.wad" -norun > noiwad.txt 2>&1
	status=$?
	[ "$status" -eq 255 ] || { cat noiwad.txt; fail "-iwad of a missing file exit status $status, expected 255"; }
	grep -Fq "Cannot find or read the IWAD '$scratch/nosuch.wad'" noiwad.txt || { cat noiwad.txt; fail "missing -iwad not named"; }
	# A file that is there but is no base game (an add-on's WAD, or no WAD at all)
	# is refused by name: never a quiet start of another base game found
	# elsewhere.
	printf 'PWAD\000\000\000\000\014\000\000\000' > addon.wad
	head -c 4096 /dev/zero > zeros.wad
	for bad in addon.wad zeros.wad; do
		"$program" -iwad "$scratch/$bad" -norun > badiwad.txt 2>&1
		status=$?
		[ "$status" -eq 255 ] || { cat badiwad.txt; fail "-iwad $bad exit status $status, expected 255"; }
		grep -Fq "'$scratch/$bad' is not a known IWAD" badiwad.txt || { cat badiwad.txt; fail "-iwad $bad not refused by name"; }
		grep -Fq "W_Init: Init WADfiles." badiwad.txt && { cat badiwad.txt; fail "-iwad $bad went on with another game"; }
	done
	# A copy of the base game cut short, as a broken download leaves it, is
	# refused as damaged, with where its directory should have been.
	mkdir -p cut
	head -c 1000000 "$iwad" > cut/freedoom2.wad
	"$program" -iwad "$scratch/cut/freedoom2.wad" -norun > cutiwad.txt 2>&1
	status=$?
	[ "$status" -eq 255 ] || { cat cutiwad.txt; fail "-iwad of a cut base game exit status $status, expected 255"; }
	grep -Fq "'$scratch/cut/freedoom2.wad' cannot be used as an IWAD: The file is damaged or cut short: its directory of" cutiwad.txt &&
		grep -Fq "but the file ends at byte 1000000." cutiwad.txt || { cat cutiwad.txt; fail "a cut base game not said to be damaged"; }

	# A savegame cut short is refused with the reason, and the engine goes on
	# (to the title) until it is told to quit.
	printf 'PK\003\004' > half.qvs
	head -c 200 /dev/zero >> half.qvs
	echo "wait 10; quit" > leave.cfg
	"$program" -iwad "$iwad" -loadgame "$scratch/half.qvs" -exec leave.cfg > halfsave.txt 2>&1
	status=$?
	[ "$status" -eq 0 ] || { cat halfsave.txt; fail "-loadgame of a cut savegame exit status $status, expected 0"; }
	grep -Fq "Could not read savegame $scratch/half.qvs: The file is damaged or cut short: the end of its directory is missing." halfsave.txt ||
		{ cat halfsave.txt; fail "a cut savegame refused without its reason"; }

	# SIGTERM quits as the "quit" command does, the session's settings written;
	# a second signal ends an engine that does not get that far at once. The
	# engine runs until the signal (a long wait) and says when its loop runs.
	echo "wait 1; echo loop running; wait 100000" > hold.cfg
	ini="$XDG_CONFIG_HOME/velmor/velmor.ini"
	rm -f "$ini"
	"$program" -iwad "$iwad" +set am_rotate 2 -exec hold.cfg > signal.txt 2>&1 &
	engine=$!
	for _ in $(seq 1 600); do grep -Fq "loop running" signal.txt && break; sleep 0.1; done
	grep -Fq "loop running" signal.txt || { kill -KILL "$engine"; cat signal.txt; fail "the engine's loop did not start"; }
	kill -TERM "$engine"
	wait "$engine"
	status=$?
	[ "$status" -eq 0 ] || { cat signal.txt; fail "SIGTERM exit status $status, expected 0"; }
	grep -Eq "^am_rotate=2" "$ini" || { cat "$ini"; fail "the settings were not written on SIGTERM"; }

	cp "$program" "$scratch/alone"
	"$scratch/alone" -iwad "$iwad" -norun > alone.txt 2>&1
	status=$?
	cat alone.txt
	[ "$status" -eq 255 ] || fail "without the engine archive exit status $status, expected 255"
	grep -Fqx "Fatal error: Cannot find velmor.pk3" alone.txt || fail "missing archive not reported"
}

case "$group" in
	steps | demos | files) "$group" ;;
	all) steps && demos && files ;;
	*) fail "unknown group: $group" ;;
esac
echo "all passed"

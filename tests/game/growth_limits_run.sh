#!/bin/sh
# Add-ons and a demo whose content multiplies without end, each on freedoom2's
# MAP01 played by the test program with no display, sound or drawing
# (growth_fixtures.py says what each add-on does): every one ends with the
# message of the limit it meets, in the tics asked, and the game goes on:
#   scripts that start themselves twice   the limit of running scripts
#   a script that prints without a delay  the limit of HUD messages a tic
#   spawns in a script loop, 1,000 spawns a tic, self-copying frames,
#   states and script classes            the limits of spawns a tic and of
#                                         things in a level
#   a class that spawns itself in BeginPlay  the script VM's stack limit
#   a demo of 500 summons a tic           the limit of summons a tic
#   a player reborn in a full level       his starting weapons all the same
# Before the limits they filled the memory or never finished their tics.
#   growth_limits_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
fixtures=$(realpath "$(dirname "$0")/growth_fixtures.py")
. "$(dirname "$0")/headless_setup.sh"
python3 "$fixtures" "$scratch/fx" || { echo "FAILED: the fixtures could not be written"; exit 1; }
failed=0

# case, the line that must be printed, the exit status wanted
check() {
	name="$1"; wanted="$2"; status_wanted="$3"; shift 3
	out="$scratch/$name.txt"
	timeout 600 "$program" -iwad "$iwad" -nosound -nodraw -skill 3 -rngseed 4711 "$@" > "$out" 2>&1
	status=$?
	if [ "$status" -ne "$status_wanted" ] || ! grep -Eq "$wanted" "$out"; then
		tail -20 "$out"
		echo "FAILED: $name: exit status $status (wanted $status_wanted), line '$wanted' printed: $(grep -Ec "$wanted" "$out")"
		failed=1
	else
		echo "$name: $(grep -Em1 "$wanted" "$out")"
	fi
}
play() {
	name="$1"; wanted="$2"; status_wanted="${3:-0}"
	check "$name" "$wanted" "$status_wanted" -file "$scratch/fx/$name.wad" +map MAP01 +fastticks +'attime 70 "statehash;quit"'
	if [ "$status_wanted" -eq 0 ] && ! grep -q '^statehash time 70 ' "$scratch/$name.txt"; then
		echo "FAILED: $name: the game did not reach level time 70"
		failed=1
	fi
}

play acs_doubling '^10000 scripts are running, the limit: script 1 and every later start are refused$'
play acs_printloop '^More than 500 HUD messages in one tic, the limit: '
play acs_spawnloop '^8192 things were spawned in one tic, the limit: Clip '
play acs_thousand '^The level holds [0-9]* things, its limit: Clip '
play dehacked '^The level holds [0-9]* things, its limit: DehackedPickup'
play zovavivo '^The level holds [0-9]* things, its limit: CopiedClip '
play fennic_tick '^The level holds [0-9]* things, its limit: TickClip '
play fennic_begin 'VM stack overflow calling BeginClip.BeginPlay' 255

# A player reborn in a full level (a deathmatch with a bot, so the level goes
# on) comes back with his starting weapons: the limits spare them with the body.
check reborn_armed '^    Pistol #' 0 -deathmatch -file "$scratch/fx/acs_thousand.wad" +map MAP01 +fastticks \
	+'attime 2 addbot' +'attime 60 kill' +'attime 100 +use' +'attime 102 -use' +'attime 140 "printinv;quit"'

# A recorded game whose stream summons 500 clips in each of 35 tics, then its
# playback: 64 a tic are summoned, the rest ignored. (A slow build may send
# two tics' commands in one packet, and a packet holds at most 14,000 bytes:
# 2,000 summons are 12,000.)
floods=""
for tic in $(seq 10 44); do floods="$floods +attime $tic summonflood500"; done
printf 'alias summonflood500 "summonflood 500"\n' > "$scratch/flood.cfg"
# shellcheck disable=SC2086
check recording 'Demo flood.lmp recorded' 0 +map MAP01 -record flood +"exec $scratch/flood.cfg" $floods +'attime 60 quit'
check playback '^Player sent more than 64 summons in one tic, the limit: Clip and the rest of the tic.s are ignored$' 0 \
	-timedemo flood +'attime 58 "statehash;quit"'
# Exactly that many: fewer would mean summons under the limit were refused
# too (the playback is the same on every machine, however loaded).
actors=$(sed -n 's/^statehash time 58 actors \([0-9]*\) .*/\1/p' "$scratch/playback.txt")
if [ "$actors" != $((104 + 35 * 64)) ]; then
	echo "FAILED: the playback holds '$actors' actors at 58, not MAP01's 104 and 64 summons in each of 35 tics"
	failed=1
fi
exit $failed

#!/bin/sh
# What a player hears, written to a file by OpenAL Soft's wave output (there
# is no sound card here), measured by wave_probe:
#   1. the route demo as a timed demo, without music: the file is not silent,
#      and the pistol's waveform (freedoom2's DSPISTOL) is in it where the
#      game started the pistol's sound: every start the engine logged meets
#      a match within 80 ms, under one offset between the log's clock and the
#      file's. The timed demo runs its tics far faster than the clock, so the
#      shots of one stretch of firing start within milliseconds of each other
#      and meet one match; the route's three stretches meet three;
#   2. the same demo with settings given on the command line, which run
#      while the console's callbacks are still off: +snd_sfxvolume 0 leaves
#      the file silent, +snd_mastervolume 0.5 halves its level;
#   3. MAP01 with its music and without sound effects: FluidSynth plays the
#      level's MIDI music (the "music" statistic names it) and the file is
#      not silent; the pistol's waveform is not found in it (no near copy).
#   sound_output_run.sh <velmor_probe> <wave_probe> <route demo>
# Exit 77 (skipped) without freedoom2.wad or without an OpenGL context.
program=$(realpath "$1")
probe=$(realpath "$2")
demo=$(realpath "$3")
. "$(dirname "$0")/headless_setup.sh"
fail() { echo "FAILED: $*"; exit 1; }

# Mono at the game's sample rate keeps the comparison with the lump plain;
# short mixing periods keep a sound's place in the file close to its start.
wave_output() {
	cat > "$scratch/alsoft.conf" <<EOF
[general]
drivers = wave
frequency = 11025
channels = mono
sample-type = int16
period_size = 256
[wave]
file = $scratch/$1
EOF
}
export ALSOFT_CONF="$scratch/alsoft.conf"
unset ALSOFT_DRIVERS

run() {
	out="$1"; shift
	timeout 400 "$program" -iwad "$iwad" "$@" > "$out" 2>&1
	status=$?
	if [ "$status" -ne 0 ] && grep -Eq "Could not create OpenGL window|Could not initialize SDL video|Failed to initialize display" "$out"; then
		echo "skipped: no OpenGL context on SDL's offscreen driver"
		cat "$out"
		exit 77
	fi
	[ "$status" -eq 0 ] || { cat "$out"; fail "$out: exit status $status, expected 0"; }
}
# A "level" line's field.
field() { sed -n "s/^level .* $2 \([0-9.]*\).*/\1/p" "$1"; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

cp "$demo" route.lmp
wave_output effects.wav
run effects.txt -timedemo route -nodraw -nomusic +soundlog +'attime 2100 "soundcount;quit"'
"$probe" level effects.wav > effects_level.txt || fail "effects.wav could not be read"
cat effects_level.txt
above "$(field effects_level.txt rms)" 0.005 || fail "the route's sound file is silent"
starts=$(grep -c "^soundstart weapons/pistol " effects.txt)
[ "$starts" -ge 3 ] || { cat effects.txt; fail "the route started the pistol's sound $starts times, expected one per shot"; }
"$probe" find effects.wav "$iwad" DSPISTOL effects.txt weapons/pistol > effects_find.txt ||
	fail "the pistol could not be looked for"
tail -n 1 effects_find.txt
summary=$(tail -n 1 effects_find.txt)
met=$(echo "$summary" | sed -n 's/.* met \([0-9]*\) .*/\1/p')
[ "$met" = "$starts" ] || { cat effects_find.txt; fail "the pistol's sound is in the file at $met of the $starts places the game fired"; }
distinct=$(echo "$summary" | sed -n 's/.* distinct \([0-9]*\) .*/\1/p')
[ "$distinct" -ge 3 ] || { cat effects_find.txt; fail "the route's three stretches of firing met $distinct places of the pistol's sound"; }

# The volume settings of the command line reach the sound output. Each run
# has its own user folder: the engine keeps the settings it quits with.
fresh_home() { export VELMOR_HOME="$scratch/home-$1"; mkdir -p "$VELMOR_HOME"; }
fresh_home muted
wave_output muted.wav
run muted.txt -timedemo route -nodraw -nomusic +snd_sfxvolume 0 +'attime 2100 quit'
"$probe" level muted.wav > muted_level.txt || fail "muted.wav could not be read"
cat muted_level.txt
above "$(field muted_level.txt peak)" 0.0005 && fail "+snd_sfxvolume 0 on the command line left the effects audible"
fresh_home half
wave_output half.wav
run half.txt -timedemo route -nodraw -nomusic +snd_mastervolume 0.5 +'attime 2100 quit'
"$probe" level half.wav > half_level.txt || fail "half.wav could not be read"
cat half_level.txt
# Peaks, not the mean level: the timed run's file is as long as its wall time,
# which varies, and the pistol's own samples reach full scale.
ratio=$(awk -v a="$(field half_level.txt peak)" -v b="$(field effects_level.txt peak)" 'BEGIN { printf "%.3f", a / b }')
echo "peak at +snd_mastervolume 0.5 against full volume: $ratio"
above "$ratio" 0.4 && above 0.6 "$ratio" || fail "+snd_mastervolume 0.5 gave $ratio of the full volume's level, expected 0.5"

fresh_home music
wave_output music.wav
run music.txt +map MAP01 -nosfx +'attime 175 "currentmusic;musicstats;quit"'
grep -q "^Currently playing music '" music.txt || { cat music.txt; fail "MAP01 plays no music"; }
grep -q "^musicstats FluidSynth: " music.txt || { cat music.txt; fail "FluidSynth does not play the level's music"; }
"$probe" level music.wav > music_level.txt || fail "music.wav could not be read"
cat music_level.txt
above "$(field music_level.txt rms)" 0.005 && above "$(field music_level.txt loud)" 0.3 ||
	fail "the level's music is silent in the sound file"
"$probe" find music.wav "$iwad" DSPISTOL music.txt weapons/pistol > music_find.txt || fail "the pistol could not be looked for"
# The pistol mixed alone matches its lump at a correlation of 1.000; stretches
# of music reach 0.7 by chance (seen on a loaded machine), so only a near
# copy counts here.
awk '$1 == "match" && $4 >= 0.9 { found = 1 } END { exit !found }' music_find.txt &&
	{ cat music_find.txt; fail "the pistol was found in music played without sound effects"; }
echo "all passed"

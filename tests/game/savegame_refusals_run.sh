#!/bin/sh
# Damaged and hostile savegames loaded from a running game, as a player
# loads one, with no display and no sound card. A real save of freedoom2's
# MAP01 is edited: the player's body (the record's "mo") made -1, null, or
# the player's pistol, and, in a fourth, globals.json replaced by 1023 MiB of
# blanks (a megabyte deflated). Each is refused with its reason before
# anything of it is loaded: the game goes on where it was, holding what was
# picked up after the save, and reading the refused file costs no memory to
# speak of. The unedited save, loaded the same way, does replace the game.
#   savegame_refusals_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
fail() { echo "FAILED: $*"; exit 1; }
run() {
	out="$1"; shift
	timeout 300 "$program" -iwad "$iwad" -nosound -nodraw "$@" > "$out" 2>&1 < /dev/null
}

run save.txt +map MAP01 +"wait 10; savenow whole; wait 10; quit"
status=$?
[ "$status" -eq 0 ] || { cat save.txt; fail "the save run ended with status $status"; }
saves=$(dirname "$(find "$VELMOR_HOME" -name whole.qvs)")
[ -f "$saves/whole.qvs" ] || { cat save.txt; fail "no savegame was written"; }

python3 - "$saves" <<'EOF' || fail "the edited savegames could not be made"
import json, os, sys, zipfile

folder = sys.argv[1]

def edit(name, change_level=None, blank_globals=False):
    source = zipfile.ZipFile(os.path.join(folder, 'whole.qvs'))
    target = zipfile.ZipFile(os.path.join(folder, name + '.qvs'), 'w', zipfile.ZIP_DEFLATED, allowZip64=True)
    for member in source.infolist():
        data = source.read(member.filename)
        if member.filename == 'globals.json' and blank_globals:
            entry = zipfile.ZipInfo('globals.json')
            entry.compress_type = zipfile.ZIP_DEFLATED
            with target.open(entry, 'w', force_zip64=True) as out:
                blanks = b' ' * (1 << 20)
                for _ in range(1023):
                    out.write(blanks)
            continue
        if member.filename.endswith('.map.json') and change_level:
            level = json.loads(data)
            change_level(level['players'][0])
            data = json.dumps(level).encode()
        target.writestr(member, data)
    target.close()

edit('minusone', lambda player: player.update(mo=-1))
edit('nobody', lambda player: player.update(mo=None))
edit('pistol', lambda player: player.update(mo=player['readyweapon']))
edit('blanks', blank_globals=True)
EOF

# name, then what the refusal says after the file's path ("loaded" for the
# save that loads).
reference="map01.map.json: Invalid object reference for 'mo'"
while IFS='|' read -r name reason; do
	run "$name.txt" +map MAP01 +'attime 20 "give shotgun;memory"' +"attime 40 \"load $name\"" \
		+'attime 80 "gameflow;memory;printinv;quit"'
	status=$?
	[ "$status" -eq 0 ] || { cat "$name.txt"; fail "$name: exit status $status"; }
	grep -q "^gameflow state level map MAP01 time 80$" "$name.txt" || { cat "$name.txt"; fail "$name: the game did not go on"; }
	if [ "$reason" = loaded ]; then
		grep -q "Could not read savegame" "$name.txt" && { cat "$name.txt"; fail "the unedited save was refused"; }
		grep -q "^    Shotgun " "$name.txt" && { cat "$name.txt"; fail "the unedited save did not replace the game"; }
		continue
	fi
	grep -Fqx "Could not read savegame $saves/$name.qvs: $reason" "$name.txt" ||
		{ cat "$name.txt"; fail "$name: not refused with: $reason"; }
	grep -q "^    Shotgun " "$name.txt" || { cat "$name.txt"; fail "$name: the running game was not kept"; }
	grown=$(peak_growth "$name.txt")
	[ "$grown" -lt 65536 ] || { cat "$name.txt"; fail "$name: the refused load took $grown kB more at its peak"; }
	echo "$name: refused, peak $grown kB higher"
done <<EOF
minusone|$reference
nobody|$reference
pistol|$reference
blanks|its member globals.json holds 1072693248 bytes, more than the 256 MiB a savegame member may hold
whole|loaded
EOF
echo "all passed"

#!/bin/sh
# The launcher's road into the engine, as a new player takes it: a home of
# the test's own whose Documents folder ($XDG_DATA_HOME/velmor) holds no
# base game, while freedoom2.wad lies where the engine itself looks for base
# games (Debian's freedoom package). The program is started without
# arguments, and its launcher window is driven by a script:
#   1. over an empty Documents folder, the editor offers the engine's
#      freedoom2.wad as "Freedoom: Phase 2";
#   2. started from its own folder as ./<name>, as a player starts it, with
#      a one-map add-on made here in Documents (the launcher works in its
#      resources folder meanwhile, yet the engine finds its archive): the
#      release notes a first start shows are closed; the settings screen
#      opens and is cancelled; the editor chooses the base game and the
#      add-on, files the add-on under "Maps" with the selection bar's
#      "Categorize" menu (the menu's entry, drawn last, lies over the chip of
#      the same name; the chip then shows the maps alone, the add-on among
#      them) and chooses it again; the save sheet saves the configuration
#      under a name typed and confirmed with Return, and a tap on its row in
#      the list launches it: the engine starts with the launcher's command
#      line (printed in the engine's log), naming freedoom2.wad where it is
#      installed, and the player's autoexec file starts the add-on's map by
#      name;
#   3. started again, the launcher lists the saved configuration, and the
#      add-on is still among the maps.
# Screenshots of the main screen, the settings screen, the category menu and
# the save sheet go to $VELMOR_LAUNCHER_SCREENSHOTS when it names a folder.
#   launcher_road_run.sh <velmor_launcher_drive>
# Exit 77 (skipped) without freedoom2.wad, python3 or a video driver.
program=$(realpath "$1")
. "$(dirname "$0")/launcher_home.sh"

# The release notes stay up (unread, they show again at the next start);
# the main screen's buttons answer beside them.
cat > "$VELMOR_LAUNCHER_DRIVE" <<EOF
expect Close
click symbol:plus
expect Freedoom: Phase 2
quit
EOF
run_launcher 200 "$home/empty.txt"
[ $status -eq 0 ] && grep -q "launcher drive: expect Freedoom: Phase 2" "$home/empty.txt" ||
	{ cat "$home/empty.txt"; fail "over an empty Documents folder the editor did not offer the engine's freedoom2.wad"; }
[ ! -e "$documents/freedoom2.wad" ] || fail "the launcher copied the engine's base game into Documents"
# The add-on: one room with player 1's start, in the text map format, and
# its level name.
python3 - "$documents/roadroom.wad" <<'EOF'
import struct, sys
text = 'namespace = "doom";\n'
for x, y in ((0, 0), (0, 256), (256, 256), (256, 0)):
    text += 'vertex { x = %d.0; y = %d.0; }\n' % (x, y)
text += 'sector { heightfloor = 0; heightceiling = 128; texturefloor = "FLOOR0_1"; textureceiling = "CEIL1_1"; lightlevel = 192; }\n'
for i in range(4):
    text += 'sidedef { sector = 0; texturemiddle = "STARTAN2"; }\n'
    text += 'linedef { v1 = %d; v2 = %d; sidefront = %d; blocking = true; }\n' % (i, (i + 1) % 4, i)
text += 'thing { x = 128.0; y = 128.0; type = 1; angle = 90; skill1 = true; skill2 = true; skill3 = true; skill4 = true; skill5 = true; single = true; }\n'
mapinfo = 'map ROADROOM "The Launcher Road"\n{\n}\n'
lumps = [(b'MAPINFO', mapinfo.encode()), (b'ROADROOM', b''), (b'TEXTMAP', text.encode()), (b'ENDMAP', b'')]
data = b''
directory = b''
for name, content in lumps:
    directory += struct.pack('<II8s', 12 + len(data), len(content), name)
    data += content
with open(sys.argv[1], 'wb') as f:
    f.write(b'PWAD' + struct.pack('<II', len(lumps), 12 + len(data)) + data + directory)
EOF
# What the player's own autoexec file asks of every start of the engine.
printf 'wait 35; map ROADROOM; wait 35; mapinfo; quit\n' > "$documents/autoexec.cfg"

name="Launcher Road"

cat > "$VELMOR_LAUNCHER_DRIVE" <<EOF
expect Close
screenshot whats-new
click Close
expect Launch Configurations
screenshot main-screen
click symbol:gear
expect General
screenshot settings
click Cancel
click symbol:plus
click Freedoom: Phase 2
click roadroom.wad
expect 1 file(s) selected
click Categorize
screenshot categorize-menu
click Maps
click Maps
click roadroom.wad
click Save Launch Configuration
expect External Files (drag to reorder load order):
screenshot save-sheet
click Save Launch Configuration
expect Enter a name:
type $name
key Return
click $name
EOF
run_launcher 400 "$home/first.txt" here
log="$documents/logfile.txt"
[ -f "$log" ] || { cat "$home/first.txt"; fail "the engine wrote no log (exit status $status)"; }
[ $status -eq 0 ] || { cat "$home/first.txt" "$log"; fail "exit status $status"; }
grep -q "^Command line: .*-iwad $iwad -file $documents/roadroom.wad +use_joystick 1" "$log" ||
	{ cat "$log"; fail "the launcher's command line is not in the engine's log"; }
grep -q "\[ Map Info For: 'ROADROOM' \]" "$log" && grep -q "LevelName: The Launcher Road" "$log" ||
	{ cat "$log"; fail "the add-on's map was not reached"; }

cat > "$VELMOR_LAUNCHER_DRIVE" <<EOF
expect $name
screenshot main-screen-after-restart
click symbol:plus
click Maps
expect roadroom.wad
quit
EOF
run_launcher 200 "$home/second.txt"
[ $status -eq 0 ] || { cat "$home/second.txt"; fail "the second start"; }
grep -q "launcher drive: expect $name" "$home/second.txt" || { cat "$home/second.txt"; fail "the saved configuration is not listed"; }
grep -q "launcher drive: expect roadroom.wad" "$home/second.txt" || { cat "$home/second.txt"; fail "the add-on's category was not kept"; }
echo "passed"

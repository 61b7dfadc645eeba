#!/bin/sh
# What the player's weapons and power-ups do to the world, played by the
# test program with no display and no sound card, one tic per command built
# (fastticks):
#   noise   three rooms in a row joined by sound-blocking lines, the player in
#           the first facing a wall, a zombie in each of the others facing
#           away: a pistol shot wakes the zombie behind the first line, out of
#           its sight, and the one behind the second line sleeps on; without
#           the shot both sleep.
#   powers  on freedoom2's MAP01, a blur sphere walked over makes the player a
#           shadow drawn in the optional fuzz, and he is drawn as before once
#           the power is taken; a berserk pack walked over by the hurt player
#           heals him and brings up the fist in place of the pistol.
#   player_road_run.sh <velmor_probe> noise|powers
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
case="$2"
# The WAD writer of growth_fixtures.py makes the test's map.
fixtures=$(realpath "$(dirname "$0")")
. "$(dirname "$0")/headless_setup.sh"
out="$scratch/run.txt"
fail() { cat "$out"; echo "FAILED: $*"; exit 1; }
run() {
	out="$1"; shift
	timeout 500 "$program" -iwad "$iwad" -nosound -nodraw -skill 3 -rngseed 24301 +fastticks "$@" > "$out" 2>&1 ||
		fail "exit status $?, expected 0"
}

case "$case" in
noise)
	python3 - "$scratch/rooms.wad" "$fixtures" <<'EOF'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from growth_fixtures import wad
# Rooms A, B and C, each 256 square, west to east; the lines at x 256 and
# 512 are open, two-sided and block sound.
vertices = [(0, 0), (0, 256), (256, 256), (256, 0), (512, 256), (512, 0), (768, 256), (768, 0)]
text = 'namespace = "doom";\n'
for x, y in vertices:
    text += 'vertex { x = %d.0; y = %d.0; }\n' % (x, y)
for room in range(3):
    text += 'sector { heightfloor = 0; heightceiling = 128; texturefloor = "FLOOR0_1"; textureceiling = "CEIL1_1"; lightlevel = 192; }\n'
sides, lines = [], []
def wall(v1, v2, sector):
    sides.append('sidedef { sector = %d; texturemiddle = "STARTAN2"; }' % sector)
    lines.append('linedef { v1 = %d; v2 = %d; sidefront = %d; blocking = true; }' % (v1, v2, len(sides) - 1))
def opening(v1, v2, front, back):
    sides.append('sidedef { sector = %d; }' % front)
    sides.append('sidedef { sector = %d; }' % back)
    lines.append('linedef { v1 = %d; v2 = %d; sidefront = %d; sideback = %d; twosided = true; blocksound = true; }'
                 % (v1, v2, len(sides) - 2, len(sides) - 1))
wall(0, 1, 0); wall(1, 2, 0); opening(2, 3, 0, 1); wall(3, 0, 0)
wall(2, 4, 1); opening(4, 5, 1, 2); wall(5, 3, 1)
wall(4, 6, 2); wall(6, 7, 2); wall(7, 5, 2)
text += '\n'.join(sides + lines) + '\n'
every = 'skill1 = true; skill2 = true; skill3 = true; skill4 = true; skill5 = true; single = true;'
# The player faces the north wall; the zombies face east, away from him.
for x, kind, angle in ((64, 1, 90), (448, 3004, 0), (704, 3004, 0)):
    text += 'thing { x = %d.0; y = 128.0; type = %d; angle = %d; %s }\n' % (x, kind, angle, every)
with open(sys.argv[1], 'wb') as f:
    f.write(wad([('MAPINFO', b'map NOISEMAP "Three Rooms"\n{\n}\n'), ('NOISEMAP', b''), ('TEXTMAP', text.encode()),
                 ('ENDMAP', b'')]))
EOF
	# The zombies as dumped at level time 20, before the shot, and at 80.
	set -- -file "$scratch/rooms.wad" +map NOISEMAP +'attime 20 "statehash dump"' +'attime 80 "statehash dump;quit"'
	run "$scratch/shot.txt" "$@" +'attime 21 "+attack"' +'attime 25 "-attack"'
	run "$scratch/quiet.txt" "$@"
	# awake <run> <zombie's x at the start>: "awake" when the zombie left its
	# spawn states (ZombieMan.0 and .1) or its spot by level time 80.
	awake() {
		python3 - "$1" "$2" <<'EOF'
import re, sys
dumps = open(sys.argv[1]).read().split("statehash time ")
def zombies(text):
    return [(float.fromhex(x), state) for x, state in
            re.findall(r"statehash line: ZombieMan pos (\S+) \S+ .* state (\S+) tics", text)]
x = float(sys.argv[2])
start, end = zombies(dumps[0]), zombies(dumps[1]) if len(dumps) > 1 else []
if len(end) != 2 or x not in [spot for spot, state in start]:
    print("missing")
elif any(spot == x and state in ("ZombieMan.0", "ZombieMan.1") for spot, state in end):
    print("asleep")
else:
    print("awake")
EOF
	}
	for entry in shot:448:awake shot:704:asleep quiet:448:asleep quiet:704:asleep; do
		name=${entry%%:*}; rest=${entry#*:}; x=${rest%%:*}; wanted=${rest#*:}
		out="$scratch/$name.txt"
		found=$(awake "$out" "$x")
		[ "$found" = "$wanted" ] || fail "$name: the zombie at x $x is $found, expected $wanted"
		echo "$name: the zombie at x $x is $found"
	done
	;;

powers)
	run "$scratch/powers.txt" +map MAP01 +'attime 5 "summon BlurSphere"' +'attime 10 "+forward"' \
		+'attime 30 "-forward"' +'attime 35 "echo blurred; myinfo"' +'attime 40 "take PowerInvisibility"' \
		+'attime 45 "echo plain; myinfo; special DamageThing 50; summon Berserk"' +'attime 50 "+forward"' \
		+'attime 70 "-forward"' +'attime 110 "echo berserk; myinfo; readyweapon; quit"'
	out="$scratch/powers.txt"
	# after <mark> <pattern>: the first line after the mark that matches.
	after() {
		sed -n "/^$1\$/,\$p" "$out" | grep -m1 -E "$2"
	}
	after blurred "^   flags: " | grep -qw SHADOW || fail "the blur sphere did not make the player a shadow"
	after blurred "^Render style" | grep -q "^Render style = 4:OptFuzzy, alpha 0.200000$" ||
		fail "under the blur sphere the player is drawn '$(after blurred "^Render style")', expected OptFuzzy at 0.2"
	after plain "^   flags: " | grep -qw SHADOW && fail "the player is still a shadow once the power is gone"
	after plain "^Render style" | grep -q "^Render style = 1:Normal, alpha 1.000000$" ||
		fail "without the power the player is drawn '$(after plain "^Render style")', expected Normal"
	after berserk "^Player=" | grep -q "Health=100," || fail "the berserk pack did not heal the player: $(after berserk "^Player=")"
	grep -qx "readyweapon Fist pending none" "$out" ||
		fail "after the berserk pack the player holds '$(grep "^readyweapon" "$out")', expected the fist"
	;;

*)
	echo "unknown case: $case"; exit 2 ;;
esac
echo "passed"

#!/bin/sh
# The Doom monsters in the second game, played by the test program with no
# display, sound or drawing, one tic after another as fast as the machine
# allows (fastticks):
#   1. on MAP07 at skill 4, killing every Fatso names 16 of them and lowers
#      the floor tagged 666 within 175 tics, and killing every Arachnotron
#      names 11 and raises the floor tagged 667 - and no other floor moves;
#   2. on MAP01, a zombie summoned in front of the player kills him, and the
#      obituary is the game's own text with the player's name.
#   doom_monsters_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
out="$scratch/run.txt"

timeout 400 "$program" -iwad "$iwad" -nosound -nodraw -skill 4 +map MAP07 +fastticks \
	+'attime 5 "statehash dump;kill Fatso"' +'attime 180 "statehash dump;kill Arachnotron"' \
	+'attime 355 "statehash dump;quit"' > "$out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$out"; echo "FAILED: exit status $status, expected 0"; exit 1; }

killed="$scratch/killed.txt"
timeout 400 "$program" -iwad "$iwad" -nosound -nodraw -rngseed 24301 +map MAP01 +fastticks +'attime 5 "summon ZombieMan"' \
	+'attime 3000 quit' > "$killed" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$killed"; echo "FAILED: exit status $status, expected 0"; exit 1; }
grep -qx "Player was killed by a zombie." "$killed" ||
	{ cat "$killed"; echo "FAILED: no obituary 'Player was killed by a zombie.'"; exit 1; }

python3 - "$out" "$iwad" <<'EOF'
import re, struct, sys
text = open(sys.argv[1]).read()
problems = []
for line in ("Killed 16 monsters of type Fatso.", "Killed 11 monsters of type Arachnotron."):
    if line not in text:
        problems.append("no line '%s'" % line)

# The sector planes of each state dump, in dump order.
dumps, planes = [], {}
for line in text.splitlines():
    found = re.match(r"statehash line: sector (\d+) floor (\S+) ceiling (\S+)$", line)
    if found:
        planes[int(found.group(1))] = found.group(2, 3)
    elif line.startswith("statehash time "):
        dumps.append(planes)
        planes = {}

# The sectors of each tag, from the map's SECTORS lump (the eighth after
# its marker; 26-byte records with the tag last).
wad = open(sys.argv[2], "rb").read()
count, directory = struct.unpack_from("<4xii", wad)
entries = [struct.unpack_from("<ii8s", wad, directory + 16 * i) for i in range(count)]
marker = next(i for i, e in enumerate(entries) if e[2].rstrip(b"\0") == b"MAP07")
start, size, _ = entries[marker + 8]
tags = {}
for index in range(size // 26):
    tag = struct.unpack_from("<h", wad, start + index * 26 + 24)[0]
    tags.setdefault(tag, set()).add(index)

if len(dumps) != 3:
    problems.append("%d state dumps, expected 3" % len(dumps))
else:
    for (before, after), tag in zip(zip(dumps, dumps[1:]), (666, 667)):
        moved = {s for s in before if before[s][0] != after.get(s, before[s])[0]}
        if not moved or moved != tags.get(tag, set()):
            problems.append("floors moved after the kill: %s, the sectors tagged %d: %s"
                            % (sorted(moved), tag, sorted(tags.get(tag, set()))))
for problem in problems:
    print("FAILED:", problem)
sys.exit(1 if problems else 0)
EOF

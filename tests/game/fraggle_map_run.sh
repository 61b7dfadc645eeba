#!/bin/sh
# A map with FraggleScript in its header, played by the test program with no
# display, sound or drawing: freedoom2's MAP01 written to a new WAD with a
# header that names the level, runs a level script at once (it prints, defines
# script 1 and starts it) and a script that waits 100 hundredths (35 tics) before it sets
# the light of a tagged sector and prints it back with the clock.
#   fraggle_map_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
out="$scratch/run.txt"

python3 - "$iwad" fraggle.wad <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
count, offset = struct.unpack_from("<4xii", data)
entries = [struct.unpack_from("<ii8s", data, offset + 16 * i) for i in range(count)]
names = [e[2].rstrip(b"\0") for e in entries]
start = names.index(b"MAP01")
lumps = []
for pos, size, name in entries[start + 1:start + 11]:
    lumps.append((name.rstrip(b"\0"), data[pos:pos + size]))
sectors = dict(lumps)[b"SECTORS"]
tag = next(t for t in (struct.unpack_from("<h", sectors, i + 24)[0] for i in range(0, len(sectors), 26)) if t > 0)
header = ("[level info]\nlevelname = Fraggle Test // named by its header\n"
          "[scripts]\n"
          "print(\"fraggle: level script, skill \", gameskill());\n"
          "script 1\n{\n  wait(100);\n"
          "  print(\"fraggle: tag %d light \", lightlevel(%d, 77), \" at clock \", clock());\n}\n"
          "startscript(1);\n" % (tag, tag))
lumps.insert(0, (b"MAP01", header.encode()))
body = b"".join(l[1] for l in lumps)
directory = b""
pos = 12
for name, lump in lumps:
    directory += struct.pack("<ii8s", pos, len(lump), name)
    pos += len(lump)
open(sys.argv[2], "wb").write(struct.pack("<4sii", b"PWAD", len(lumps), 12 + len(body)) + body + directory)
print(tag)
EOF
[ $? -eq 0 ] || { echo "FAILED: the map with a script could not be written"; exit 1; }

timeout 400 "$program" -iwad "$iwad" -file fraggle.wad -nosound -nodraw -skill 3 +map MAP01 +fastticks \
	+'attime 80 quit' > "$out" 2>&1
status=$?
[ "$status" -eq 0 ] || { cat "$out"; echo "FAILED: exit status $status, expected 0"; exit 1; }
grep -qx "fraggle: level script, skill 3" "$out" ||
	{ cat "$out"; echo "FAILED: the level script did not run at level start"; exit 1; }
grep -Eqx "fraggle: tag [0-9]+ light 77 at clock [0-9]+" "$out" ||
	{ cat "$out"; echo "FAILED: script 1 did not run after its wait"; exit 1; }
clock=$(sed -n 's/^fraggle: tag [0-9]* light 77 at clock \([0-9]*\)$/\1/p' "$out")
[ "$clock" -ge 100 ] || { cat "$out"; echo "FAILED: script 1 ran at clock $clock, before its wait of 100 ended"; exit 1; }
echo "passed: level script and waiting script ran; script 1 at clock $clock"

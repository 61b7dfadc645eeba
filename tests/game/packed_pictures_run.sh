#!/bin/sh
# MAP01 with a PK3 whose wall textures and pistol sprite are PNGs deflated as
# every PK3 tool stores them. Their readers seek in the lump, which a
# deflated member once refused: "Cannot seek in decompressor stream", and the
# console instead of the level. On the hardware renderer and the paletted
# software renderer, the screenshot a second in must show the textures'
# magenta checks over a good part of the view.
#   packed_pictures_run.sh <velmor_probe>
# Exit 77 (skipped) without freedoom2.wad.
program=$(realpath "$1")
. "$(dirname "$0")/headless_setup.sh"
fail() { cat "$out"; echo "FAILED: $*"; exit 1; }

python3 - packed.pk3 <<'PY'
import struct, sys, zipfile, zlib
def png(width, height, pixel):
    raw = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    stream = zlib.compress(raw, 9)
    # Several image data chunks, so that the reader walks from one to the next.
    idat = b''.join(chunk(b'IDAT', stream[i:i + 256]) for i in range(0, len(stream), 256))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
        chunk(b'grAb', struct.pack('>ii', -100, -100)) + idat + chunk(b'IEND', b''))
checks = png(128, 128, lambda x, y: (255, 0, 255, 255) if (x // 16 + y // 16) % 2 else (255, 255, 0, 255))
ring = png(64, 64, lambda x, y: (0, 255, 0, 255) if 400 <= (x - 32) ** 2 + (y - 32) ** 2 <= 900 else (0, 0, 0, 0))
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as pk3:
    # The walls around MAP01's start.
    for name in ('A-BRICK3', 'AQRUST08', 'AQMETL12', 'AQMETL13', 'AQCONC09', 'DOPUNK4', 'AQDOOR02', 'AQSECT08'):
        pk3.writestr('textures/%s.png' % name, checks)
    pk3.writestr('sprites/pisga0.png', ring)
PY
printf 'wait 35; screenshot; wait 10; quit\n' > shot.cfg

# The share of the picture's pixels that are magenta-like: strong red and
# blue, little green. Reads the engine's own PNGs (8-bit, RGB or paletted).
magenta_share() {
	python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, chunks = 8, {}
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    chunks.setdefault(kind, []).append(data[pos + 8:pos + 8 + length])
    pos += 12 + length
width, height, depth, colour = struct.unpack('>IIBB', chunks[b'IHDR'][0][:10])
raw = zlib.decompress(b''.join(chunks[b'IDAT']))
size = {2: 3, 3: 1, 6: 4}[colour]
stride = width * size
rows, prior = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - size] if i >= size else 0
        b, c = prior[i], prior[i - size] if i >= size else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prior = line
palette = chunks.get(b'PLTE', [b''])[0]
count = 0
for line in rows:
    for x in range(width):
        r, g, b = palette[line[x] * 3:line[x] * 3 + 3] if colour == 3 else line[x * size:x * size + 3]
        count += r > 100 and b > 100 and g * 2 < min(r, b)
print(int(100 * count / (width * height)))
PY
}

for mode in 4 0; do
	rm -rf "$VELMOR_HOME" && mkdir -p "$VELMOR_HOME"
	out="mode$mode.txt"
	timeout 400 "$program" -iwad "$iwad" -nosound -file packed.pk3 -warp 1 -skill 3 +vid_preferbackend 0 \
		+vid_rendermode "$mode" -exec shot.cfg > "$out" 2>&1
	status=$?
	[ "$status" -eq 0 ] || fail "render mode $mode: exit status $status, expected 0"
	grep -q "decompressor stream" "$out" && fail "render mode $mode: a packed picture could not be read"
	shot=$(find "$VELMOR_HOME" -name '*.png' | head -n 1)
	[ -n "$shot" ] || fail "render mode $mode: no screenshot"
	share=$(magenta_share "$shot")
	echo "render mode $mode: $share % of the picture shows the packed textures"
	[ "$share" -ge 10 ] || fail "render mode $mode: the packed textures are not on the walls"
done
echo "passed"

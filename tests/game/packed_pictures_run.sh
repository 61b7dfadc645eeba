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
# The screenshots' reader of the test scripts.
support=$(realpath "$(dirname "$0")/../support")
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
# One tic and one frame per pass (everytic): a loaded machine would run
# several tics between two frames, and the screenshot takes the last frame
# drawn.
printf 'everytic; wait 35; screenshot; wait 10; quit\n' > shot.cfg

# The share of the picture's pixels that are magenta-like: strong red and
# blue, little green.
magenta_share() {
	python3 - "$1" "$support" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2])
from png_image import pixel, read_png
image = read_png(sys.argv[1])
width, height = image[:2]
count = 0
for y in range(height):
    for x in range(width):
        r, g, b = pixel(image, x, y)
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

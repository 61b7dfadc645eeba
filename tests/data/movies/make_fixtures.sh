#!/bin/sh
# Rebuilds the VP8 movie of the movie tests: ten 64 × 48 frames of moving
# grey ramps at 30 frames per second, in IVF (Debian's vpx-tools).
set -e
cd "$(dirname "$0")"
python3 - <<'PY'
w, h = 64, 48
out = bytearray()
for f in range(10):
    out += bytes(((x * 4 + f * 20 + y * 2) & 255) for y in range(h) for x in range(w))
    out += bytes([(128 + f * 5) & 255]) * ((w // 2) * (h // 2))
    out += bytes([(128 - f * 5) & 255]) * ((w // 2) * (h // 2))
open('frames.yuv', 'wb').write(out)
PY
vpxenc --ivf --codec=vp8 --fps=30/1 --timebase=1/30 -w 64 -h 48 --limit=10 -q -o ten_frames_vp8.ivf frames.yuv
rm frames.yuv

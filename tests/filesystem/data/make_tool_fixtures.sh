#!/usr/bin/env bash
# Rebuilds the fixtures made by outside tools from legacy_original.txt (which
# legacy_zip_encoder.py writes). Needs zip, bzip2, xz, 7zz and python3.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp legacy_original.txt "$work/sample.txt"
rm -f deflate.zip lzma.zip bzip2.zip
(cd "$work" && zip -q -9 -X deflate.zip sample.txt)
(cd "$work" && 7zz a -bso0 -tzip -mm=LZMA lzma.zip sample.txt)
(cd "$work" && 7zz a -bso0 -tzip -mm=BZip2 bzip2.zip sample.txt)
cp "$work/deflate.zip" "$work/lzma.zip" "$work/bzip2.zip" .
bzip2 -9 -c legacy_original.txt > sample.bz2
xz -6 -c legacy_original.txt > sample.xz
python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.compress(open("legacy_original.txt", "rb").read(), 9))' > sample.zlib

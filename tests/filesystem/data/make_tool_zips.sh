#!/usr/bin/env bash
# Rebuilds the ZIP fixtures that come from real archivers (zip and 7zz), so
# the reader is checked against records it did not write itself. The archives
# are committed; run this only to change them. Needs the zip and 7zip packages.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir -p maps
printf 'PWAD map data for the folder fixture\n' > maps/map01.wad
printf 'plain text that every archiver keeps\n' > plain.txt
printf 'secret text nobody may read\n' > secret.txt
python3 -c "import sys; sys.stdout.write(''.join('line %04d of a text long enough to compress\n' % i for i in range(200)))" > long.txt

# A folder record "maps/" of size 0 next to a deflated member.
rm -f "$here/zip_folder.zip"
zip -q -X -r "$here/zip_folder.zip" maps plain.txt

# One encrypted member (traditional ZIP encryption) among plain ones.
rm -f "$here/zip_encrypted.zip"
zip -q -X "$here/zip_encrypted.zip" plain.txt
zip -q -X -P secret "$here/zip_encrypted.zip" secret.txt
zip -q -X "$here/zip_encrypted.zip" long.txt

# Deflate64 (method 9) next to a plain member added by zip.
rm -f "$here/zip_deflate64.zip"
7zz a -bd -bso0 -tzip -mm=Deflate64 "$here/zip_deflate64.zip" long.txt
zip -q -X "$here/zip_deflate64.zip" plain.txt


#!/usr/bin/env bash
# Rebuilds the 7z fixtures. Needs 7zz. Time stamps are fixed so that the
# archives come out the same on every run.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stamp=202001010000

# Folders, an empty folder and a member of length 0, in one solid block.
mkdir -p "$work/tree/Sprites" "$work/tree/sounds" "$work/tree/emptyfolder"
printf 'troo frame' > "$work/tree/Sprites/TROOA1.png"
printf 'pistol sound' > "$work/tree/sounds/dspistol.lmp"
: > "$work/tree/empty.txt"
printf 'root text' > "$work/tree/readme.txt"

# Folders only.
mkdir -p "$work/folders/a/b" "$work/folders/c"

# Several members sharing one solid block, each long enough to need decoding.
mkdir -p "$work/solid"
for name in one two three four; do
  for i in $(seq 1 40); do echo "$name line $i"; done > "$work/solid/$name.txt"
done

# A first member the decoder cannot read: its data is encrypted.
mkdir -p "$work/secret"
printf 'hidden' > "$work/secret/secret.txt"

# Two stored members, the first declared as 2^31 bytes long: 7zz writes the
# header uncompressed and the size is patched with its checksums renewed.
mkdir -p "$work/large"
printf 'AAAAA' > "$work/large/a.bin"
printf 'bbbbbbb' > "$work/large/b.txt"

# A name beyond ASCII, stored as UTF-16 by 7z.
mkdir -p "$work/unicode"
printf 'umlaut' > "$work/unicode/Ünïcode.txt"

find "$work" -exec touch -t "$stamp" {} +
rm -f 7z_tree.7z 7z_folders.7z 7z_solid.7z 7z_encrypted.7z 7z_large.7z 7z_declares_too_much.7z 7z_unicode.7z
(cd "$work/tree" && 7zz a -bso0 -mx=9 -ms=on "$OLDPWD/7z_tree.7z" Sprites sounds emptyfolder empty.txt readme.txt)
(cd "$work/folders" && 7zz a -bso0 "$OLDPWD/7z_folders.7z" a c)
(cd "$work/solid" && 7zz a -bso0 -mx=5 -ms=on "$OLDPWD/7z_solid.7z" one.txt two.txt three.txt four.txt)
(cd "$work/secret" && 7zz a -bso0 -psecret -mhe=off "$OLDPWD/7z_encrypted.7z" secret.txt)
(cd "$work/unicode" && 7zz a -bso0 "$OLDPWD/7z_unicode.7z" .)
(cd "$work/large" && 7zz a -bso0 -m0=Copy -mhc=off -ms=off "$work/large.7z" a.bin b.txt)
python3 - "$work/large.7z" 7z_large.7z 7z_declares_too_much.7z <<'PYTHON'
import struct, sys, zlib
def patched(source, size_bytes, target):
    data = bytearray(open(source, 'rb').read())
    next_offset, next_size = struct.unpack_from('<QQ', data, 12)
    start = 32 + next_offset
    header = bytes(data[start:start + next_size])
    # The folders' unpack sizes 5 and 7; 0xF0 starts a number of 4 more bytes.
    old = b'\x0c\x05\x07'
    assert header.count(old) == 1
    header = header.replace(old, b'\x0c\xf0' + size_bytes + b'\x07')
    data = data[:start] + header
    struct.pack_into('<QQI', data, 12, next_offset, len(header), zlib.crc32(header))
    struct.pack_into('<I', data, 8, zlib.crc32(bytes(data[12:32])))
    open(target, 'wb').write(data)
# 2^31: left out. 2^31 - 16: listed, but its data runs out.
patched(sys.argv[1], b'\x00\x00\x00\x80', sys.argv[2])
patched(sys.argv[1], b'\xf0\xff\xff\x7f', sys.argv[3])
PYTHON

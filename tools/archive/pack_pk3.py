#!/usr/bin/env python3
"""Packs the engine archive velmor.pk3.

Every file under the source folder (data/velmor) becomes a member at its path
relative to that folder. Eight members are generated here and never kept in
the source tree:

  newconsolefont.hex  the glyphs of GNU Unifont's unifont.hex (Debian package
                      "unifont"), one "XXXX:" line of 32 or 64 hexadecimal
                      digits per code point, sorted by code point, with the
                      console's own prompt (0x1C) and cursor (0x0B)
  x11r6rgb.txt        the colour names of X11's rgb.txt (package "x11-common")
  spaldoom.lmp,       the foreign skin palettes (skin_palettes.py)
  spalhtic.lmp
  glstuff/*.png,      the renderers' particle, mirror and fallback pictures
  textures/-noflat-.png (renderer_pictures.py)

The archive is deterministic: the same inputs give the same bytes, whatever
the file times, the order in which the folder lists its files, or the
machine's time zone. Members are sorted by name, every time stamp is
1980-01-01 00:00, every member is a plain Unix file readable by all
(rw-r--r--, whatever the source file's mode), no member has extra fields, and
every member but the PNG pictures is deflated at level 9.
"""

import argparse
import io
import os
import re
import sys
import zipfile

# The build runs this from the source tree, which it must leave as it was.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import renderer_pictures  # noqa: E402
import skin_palettes  # noqa: E402

HEX_MEMBER = "newconsolefont.hex"
RGB_MEMBER = "x11r6rgb.txt"
GENERATED = (HEX_MEMBER, RGB_MEMBER, *skin_palettes.PALETTES, *renderer_pictures.members())

# A console font with fewer glyphs than this lacks whole scripts the menus and
# the console are expected to show; an unrelated or truncated file is the
# likely cause, so the build stops rather than ship it.
MINIMUM_GLYPHS = 50000

ZIP_EPOCH = (1980, 1, 1, 0, 0, 0)

# The console draws its input line's prompt with the code 0x1C and its cursor
# with 0x0B, control codes that no text shows. Unifont has pictures of the
# control codes there (dashed boxes with their names); the console font has
# its own prompt, an arrow pointing right at the text, and its own cursor, a
# block as wide as a narrow cell.
def narrow_glyph(rows):
    """32 hexadecimal digits of a glyph given as 16 rows of 8 pixels."""
    assert len(rows) == 16 and all(len(row) == 8 for row in rows)
    return "".join(f"{int(row.replace('.', '0').replace('#', '1'), 2):02X}" for row in rows)


PROMPT_GLYPH = narrow_glyph([
    "........",
    "........",
    "........",
    ".#......",
    ".##.....",
    ".###....",
    ".####...",
    ".#####..",
    ".####...",
    ".###....",
    ".##.....",
    ".#......",
    "........",
    "........",
    "........",
    "........",
])
CURSOR_GLYPH = narrow_glyph(["........"] * 2 + ["########"] * 12 + ["........"] * 2)
CONSOLE_GLYPHS = {0x1C: PROMPT_GLYPH, 0x0B: CURSOR_GLYPH}

# The hex-font loader keeps a glyph's byte count in one byte and knows only
# glyphs 16 rows high, one or two bytes per row: 32 or 64 digits.
HEX_LINE = re.compile(r"([0-9A-Fa-f]{4}):([0-9A-Fa-f]{32}|[0-9A-Fa-f]{64})")
RGB_LINE = re.compile(r"\s*(\d{1,3})\s+(\d{1,3})\s+(\d{1,3})\s+(\S.*?)\s*")


class PackError(Exception):
    pass


def hex_font(text):
    """Returns (member text, narrow glyph count, wide glyph count)."""
    glyphs = {}
    for line in text.splitlines():
        match = HEX_LINE.fullmatch(line.strip())
        if match is None:
            continue
        code = int(match.group(1), 16)
        # A later definition of a code point would silently replace the
        # first in the loader; the first one is the font's own.
        glyphs.setdefault(code, match.group(2).upper())
    glyphs.update(CONSOLE_GLYPHS)
    narrow = sum(1 for data in glyphs.values() if len(data) == 32)
    wide = len(glyphs) - narrow
    if len(glyphs) < MINIMUM_GLYPHS:
        raise PackError(f"{len(glyphs)} glyphs in the hex font, fewer than {MINIMUM_GLYPHS}: "
                        "is the unifont package installed and VELMOR_UNIFONT_HEX right?")
    lines = [f"{code:04X}:{glyphs[code]}\n" for code in sorted(glyphs)]
    return "".join(lines), narrow, wide


def colour_names(text, source_name):
    """The rgb.txt entries, one "red green blue<tab>name" line each."""
    lines = ["! Colour names for colour texts, generated from X11's rgb.txt.\n"]
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("!"):
            continue
        match = RGB_LINE.fullmatch(line)
        if match is None or any(int(match.group(i)) > 255 for i in (1, 2, 3)):
            raise PackError(f"{source_name}:{number}: not a colour line: {line!r}")
        red, green, blue, name = match.groups()
        lines.append(f"{int(red):3d} {int(green):3d} {int(blue):3d}\t\t{name}\n")
    if len(lines) < 2:
        raise PackError(f"{source_name} holds no colour names")
    return "".join(lines)


def source_members(source):
    """Archive name -> bytes of every file under the source folder."""
    members = {}
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = [name for name in subfolders if not name.startswith(".")]
        for name in files:
            if name.startswith("."):
                continue
            path = os.path.join(folder, name)
            member = os.path.relpath(path, source).replace(os.sep, "/")
            with open(path, "rb") as stream:
                members[member] = stream.read()
    for member in members:
        if member in GENERATED:
            raise PackError(f"{member} is generated by the packer and must not be in {source}")
        # A root MAPINFO lump of the engine archive would be read on top of
        # the base game's own definitions in every game.
        if "/" not in member and member.lower().split(".")[0] == "mapinfo":
            raise PackError(f"{member}: the engine archive has no root MAPINFO lump")
    return members


# Members read whole at every start, stored without compression.
STORED_MEMBERS = {"newconsolefont.hex"}


def zip_bytes(members):
    """A deterministic ZIP of the members (name -> bytes)."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name in sorted(members):
            info = zipfile.ZipInfo(name, date_time=ZIP_EPOCH)
            # Pictures are compressed already; stored, they are read without
            # a decompressor, whose stream the picture readers cannot seek in.
            # The console font is read whole at every start: inflating its
            # 3.7 MB was a tenth of a start-up that draws nothing, for 2.8 MB
            # less on disk.
            stored = name.endswith(".png") or name in STORED_MEMBERS
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o100644 << 16
            archive.writestr(info, members[name], compresslevel=9)
    return buffer.getvalue()


def read_text(path):
    with open(path, "rb") as stream:
        return stream.read().decode("latin-1")


def build(source, unifont_hex, rgb_txt):
    """Returns (archive bytes, narrow glyphs, wide glyphs)."""
    members = source_members(source)
    font, narrow, wide = hex_font(read_text(unifont_hex))
    members[HEX_MEMBER] = font.encode("ascii")
    members[RGB_MEMBER] = colour_names(read_text(rgb_txt), rgb_txt).encode("latin-1")
    members.update(skin_palettes.members())
    members.update(renderer_pictures.members())
    return zip_bytes(members), narrow, wide


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the archive's source folder (data/velmor)")
    parser.add_argument("--unifont-hex", required=True, help="unifont.hex of the unifont package")
    parser.add_argument("--rgb-txt", required=True, help="rgb.txt of the x11-common package")
    parser.add_argument("--output", required=True, help="the archive to write")
    args = parser.parse_args(argv)
    try:
        data, narrow, wide = build(args.source, args.unifont_hex, args.rgb_txt)
    except (PackError, OSError) as error:
        print(f"pack_pk3: {error}", file=sys.stderr)
        return 1
    # Written beside the target and renamed over it, so a failed or
    # interrupted run never leaves a truncated archive that looks current.
    temporary = args.output + ".part"
    with open(temporary, "wb") as stream:
        stream.write(data)
    os.replace(temporary, args.output)
    print(f"pack_pk3: {args.output}: {narrow + wide} glyphs ({narrow} narrow, {wide} wide)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

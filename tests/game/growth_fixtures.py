#!/usr/bin/env python3
"""Small add-on WADs whose content multiplies without end, for freedoom2's
MAP01 (its eight clips and its player start at (-192, -160)):

  acs_doubling   an OPEN script that starts itself twice (ACS_ExecuteAlways)
  acs_spawnloop  an OPEN script that spawns clips in a loop without a delay
  acs_thousand   an OPEN script that spawns 1,000 clips every tic
  acs_printloop  an OPEN script that prints in a loop without a delay
  dehacked       an MBF21 patch: the clip's frame spawns a clip every tic
  zovavivo       a clip whose state spawns a copy with A_SpawnItem every tic
  fennic_begin   a clip that spawns a copy of itself in BeginPlay
  fennic_tick    a clip that spawns a copy of itself in every Tick

The ACS ones are libraries loaded into every map through LOADACS.

    growth_fixtures.py <folder>   writes <folder>/<name>.wad for each
"""
import os
import struct
import sys

PUSHNUMBER, LSPEC5DIRECT, GOTO, DROP, DELAYDIRECT = 3, 13, 52, 54, 56
BEGINPRINT, ENDPRINT, PRINTNUMBER, SPAWNDIRECT, TERMINATE = 85, 86, 88, 150, 1
ACS_EXECUTE_ALWAYS = 226
OPEN = 1
# The player start of freedoom2's MAP01, in 16.16 fixed point.
START_X, START_Y = -192 << 16, -160 << 16


def words(*values):
    return b"".join(struct.pack("<i", value) for value in values)


def acs_module(code, strings=()):
    """An old-format module holding OPEN script 1 at the start of `code`."""
    code_start = 8
    strings_data = b"".join(text.encode() + b"\0" for text in strings)
    directory = code_start + len(code) + len(strings_data)
    offsets, at = [], code_start + len(code)
    for text in strings:
        offsets.append(at)
        at += len(text) + 1
    return (b"ACS\0" + struct.pack("<I", directory) + code + strings_data
            + words(1, OPEN * 1000 + 1, code_start, 0) + words(len(strings), *offsets))


def spawn_clip():
    # Spawn("Clip", x, y, z, tid 0, angle 0); the result is dropped.
    return words(SPAWNDIRECT, 0, START_X, START_Y, 0, 0, 0) + words(DROP)


def wad(lumps):
    data, directory = b"", b""
    offset = 12
    for name, body in lumps:
        directory += struct.pack("<ii8s", offset, len(body), name.encode())
        data += body
        offset += len(body)
    return b"PWAD" + struct.pack("<ii", len(lumps), offset) + data + directory


def library(name, module):
    return wad([("LOADACS", name.encode() + b"\n"), ("A_START", b""), (name, module), ("A_END", b"")])


def fixtures():
    here = 8
    doubling = words(LSPEC5DIRECT, ACS_EXECUTE_ALWAYS, 1, 0, 0, 0, 0) * 2 + words(TERMINATE)
    spawnloop = spawn_clip() + words(GOTO, here)
    thousand = spawn_clip() * 1000 + words(DELAYDIRECT, 1, GOTO, here)
    printloop = words(BEGINPRINT, PUSHNUMBER, 1, PRINTNUMBER, ENDPRINT, GOTO, here)
    dehacked = b"""Patch File for DeHackEd v3.0
Doom version = 2021
Patch format = 6

Frame 870
Duration = 1
Next frame = 870
Args1 = 64

[CODEPTR]
FRAME 870 = SpawnObject
"""
    zovavivo = b"""actor CopiedClip : Clip replaces Clip
{
  States
  {
  Spawn:
    CLIP A 1 A_SpawnItem("CopiedClip")
    loop
  }
}
"""
    fennic_begin = b"""version "4.14"
class BeginClip : Clip replaces Clip
{
  override void BeginPlay()
  {
    Super.BeginPlay();
    Spawn("BeginClip", pos);
  }
}
"""
    fennic_tick = b"""version "4.14"
class TickClip : Clip replaces Clip
{
  override void Tick()
  {
    Super.Tick();
    Spawn("TickClip", pos);
  }
}
"""
    return {
        "acs_doubling": library("DOUBLING", acs_module(doubling)),
        "acs_spawnloop": library("SPAWNLOP", acs_module(spawnloop, ["Clip"])),
        "acs_thousand": library("THOUSAND", acs_module(thousand, ["Clip"])),
        "acs_printloop": library("PRINTLOP", acs_module(printloop)),
        "dehacked": wad([("DEHACKED", dehacked)]),
        "zovavivo": wad([("ZOVAVIVO", zovavivo)]),
        "fennic_begin": wad([("FENNIC", fennic_begin)]),
        "fennic_tick": wad([("FENNIC", fennic_tick)]),
    }


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, data in fixtures().items():
        with open(os.path.join(folder, name + ".wad"), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Tests of tools/archive/pack_pk3.py and of the velmor.pk3 it builds."""

import argparse
import io
import os
import re
import zlib
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ARGS = None


def run_pack(source, output, unifont=None, rgb=None, env=None):
    return subprocess.run(
        [sys.executable, os.path.join(ARGS.source_root, "tools/archive/pack_pk3.py"),
         "--source", source, "--output", output,
         "--unifont-hex", unifont or ARGS.unifont_hex, "--rgb-txt", rgb or ARGS.rgb_txt],
        capture_output=True, text=True, env=env)


def copy_tree(source, target, reverse, stamp):
    """Copies the files in sorted or reverse order, all with the given time."""
    paths = []
    for folder, _, files in os.walk(source):
        paths += [os.path.relpath(os.path.join(folder, name), source) for name in files]
    for relative in sorted(paths, reverse=reverse):
        destination = os.path.join(target, relative)
        os.makedirs(os.path.dirname(destination), exist_ok=True)
        shutil.copyfile(os.path.join(source, relative), destination)
        os.utime(destination, (stamp, stamp))


def zip_records(data):
    """(name, local extra length, central extra length, dos time, dos date,
    external attributes) of every member, in central directory order, with the
    end record's comment length."""
    end = data.rfind(b"PK\x05\x06")
    count, directory_size, directory_offset, comment_length = struct.unpack("<HIIH", data[end + 10:end + 22])
    records = []
    position = directory_offset
    for _ in range(count):
        (signature, _, _, _, _, time_, date, _, _, _, name_length, extra_length, comment,
         _, _, external, local_offset) = struct.unpack("<IHHHHHHIIIHHHHHII", data[position:position + 46])
        assert signature == 0x02014B50
        name = data[position + 46:position + 46 + name_length].decode()
        local_extra = struct.unpack("<H", data[local_offset + 28:local_offset + 30])[0]
        records.append((name, local_extra, extra_length + comment, time_, date, external))
        position += 46 + name_length + extra_length + comment
    return records, comment_length


def synthetic_hex(count, extra_lines=()):
    lines = [f"{code:04X}:{'18' * 16}" for code in range(count)]
    return "\n".join(list(extra_lines) + lines) + "\n"


def png_rgba(data):
    """The pixels (r, g, b, a) of an unfiltered 8-bit RGBA PNG, row by row."""
    width, height = struct.unpack(">II", data[16:24])
    position, compressed = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        if kind == b"IDAT":
            compressed += data[position + 8:position + 8 + length]
        position += 12 + length
    raw = zlib.decompress(compressed)
    stride = width * 4 + 1
    return [tuple(raw[y * stride + 1 + x * 4:y * stride + 5 + x * 4]) for y in range(height) for x in range(width)]


class PackedArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="velmor-pack-")
        source = os.path.join(ARGS.source_root, "data/velmor")
        first, second = (os.path.join(cls.folder.name, name) for name in ("first", "second"))
        copy_tree(source, first, reverse=False, stamp=978307200)
        copy_tree(source, second, reverse=True, stamp=time.time())
        cls.outputs = []
        for index, (tree, zone) in enumerate(((first, "UTC"), (second, "Pacific/Kiritimati"))):
            output = os.path.join(cls.folder.name, f"velmor{index}.pk3")
            result = run_pack(tree, output, env=dict(os.environ, TZ=zone))
            if result.returncode != 0:
                raise AssertionError(result.stderr)
            with open(output, "rb") as stream:
                cls.outputs.append(stream.read())
        cls.archive = zipfile.ZipFile(io.BytesIO(cls.outputs[0]))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def member(self, name):
        return self.archive.read(name)

    def test_same_bytes_whatever_the_file_times_order_and_zone(self):
        self.assertEqual(self.outputs[0], self.outputs[1])
        if ARGS.built and os.path.exists(ARGS.built):
            with open(ARGS.built, "rb") as stream:
                self.assertEqual(stream.read(), self.outputs[0], "the built velmor.pk3 differs from a fresh pack")

    def test_zip_has_sorted_names_fixed_times_and_no_extras(self):
        records, comment_length = zip_records(self.outputs[0])
        names = [record[0] for record in records]
        self.assertEqual(names, sorted(names))
        self.assertEqual(comment_length, 0)
        for name, local_extra, central_extra, time_, date, external in records:
            self.assertEqual((local_extra, central_extra, external), (0, 0, 0o100644 << 16), name)
            self.assertEqual((time_, date), (0, (0 << 9) | (1 << 5) | 1), name)

    def test_what_every_start_reads_whole_is_stored_uncompressed(self):
        for info in self.archive.infolist():
            stored = info.filename == "newconsolefont.hex" or info.filename.endswith(".png")
            self.assertEqual(info.compress_type, zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED, info.filename)

    def test_members_are_where_the_engine_looks(self):
        names = set(self.archive.namelist())
        for name in ("iwadinfo.txt", "teaminfo.txt", "textcolo.txt", "compatibility.txt",
                     "mapinfo/mindefaults.txt", "mapinfo/common.txt", "mapinfo/doomcommon.txt",
                     "mapinfo/doom1.txt", "mapinfo/doom2.txt", "engine/commonbinds.txt",
                     "engine/defbinds.txt", "engine/origbinds.txt", "engine/leftbinds.txt",
                     "newconsolefont.hex", "x11r6rgb.txt", "spaldoom.lmp", "spalhtic.lmp"):
            self.assertIn(name, names)
        self.assertFalse([name for name in names if "/" not in name and name.lower().startswith("mapinfo")])

    def test_script_root_and_every_include_are_packed(self):
        names = set(self.archive.namelist())
        self.assertIn("fennic.txt", names)
        root = self.member("fennic.txt").decode("utf-8")
        self.assertTrue(root.startswith('version "4.14.2"'), root[:40])
        includes = re.findall(r'^#include "([^"]+)"', root, re.MULTILINE)
        self.assertTrue(includes)
        for include in includes:
            self.assertIn(include, names)

    def test_hex_font_lines_and_glyph_counts(self):
        text = self.member("newconsolefont.hex").decode("ascii")
        lines = text.splitlines()
        self.assertTrue(text.endswith("\n"))
        codes = []
        for line in lines:
            self.assertRegex(line, r"^[0-9A-F]{4}:([0-9A-F]{32}|[0-9A-F]{64})$")
            codes.append(int(line[:4], 16))
        self.assertEqual(codes, sorted(set(codes)), "code points must be unique and rising")
        self.assertGreaterEqual(len(lines), 50000)
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "unifont"],
                                 capture_output=True, text=True).stdout
        if version != "1:15.0.01-2" and not version.startswith("1:15.0.01"):
            self.skipTest(f"glyph counts are known for unifont 1:15.0.01, not {version or 'an unpackaged file'}")
        narrow = sum(1 for line in lines if len(line) == 5 + 32)
        # Unifont's own count less the two wide control pictures whose codes
        # carry the console's narrow prompt and cursor.
        self.assertEqual((len(lines), narrow, len(lines) - narrow), (57086, 7201, 49885))

    def test_skin_palettes_are_full_palettes(self):
        for name in ("spaldoom.lmp", "spalhtic.lmp"):
            self.assertEqual(len(self.member(name)), 768, name)
        self.assertNotEqual(self.member("spaldoom.lmp"), self.member("spalhtic.lmp"))

    def test_renderer_pictures_are_rgba_pngs_of_their_sizes(self):
        sizes = {"glstuff/glpart.png": 32, "glstuff/glpart2.png": 32, "glstuff/mirror.png": 16,
                 "textures/-noflat-.png": 64}
        for name, size in sizes.items():
            data = self.member(name)
            self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n", name)
            width, height, depth, colour_type = struct.unpack(">IIBB", data[16:26])
            self.assertEqual((width, height, depth, colour_type), (size, size, 8, 6), name)
            self.assertTrue(data.endswith(b"IEND\xaeB`\x82"), name)
        # A soft dot: opaque-ish in the middle, nothing in the corners.
        pixels = png_rgba(self.member("glstuff/glpart.png"))
        self.assertEqual(pixels[0][3], 0)
        self.assertGreater(pixels[16 * 32 + 16][3], 200)

    def test_colour_names_keep_multi_word_names(self):
        lines = self.member("x11r6rgb.txt").decode("latin-1").splitlines()
        self.assertIn(" 47  79  79\t\tdark slate gray", lines)
        for line in lines:
            self.assertRegex(line, r"^(!.*|[ \d]{3} [ \d]{3} [ \d]{3}\t\t\S.*\S|[ \d]{3} [ \d]{3} [ \d]{3}\t\t\S)$")

    def test_base_games_are_identified_by_their_first_matching_entry(self):
        entries = iwad_entries(self.member("iwadinfo.txt").decode())
        self.assertTrue(all(entry.get("mustcontain") for entry in entries), "an entry without lumps matches any file")
        names = [entry["name"] for entry in entries]
        self.assertLess(names.index("Freedoom: Phase 2"), names.index("DOOM 2: Hell on Earth"))
        for file, expected, mapinfo in (("freedoom1.wad", "Freedoom: Phase 1", "mapinfo/doom1.txt"),
                                        ("freedoom2.wad", "Freedoom: Phase 2", "mapinfo/doom2.txt")):
            path = os.path.join(ARGS.freedoom, file)
            if not os.path.exists(path):
                self.skipTest(f"{path} is missing (Debian package freedoom)")
            lumps = wad_lump_names(path)
            chosen = next(entry for entry in entries if all(lump in lumps for lump in entry["mustcontain"]))
            self.assertEqual(chosen["name"], expected, file)
            self.assertEqual(chosen["mapinfo"], [mapinfo])
            self.assertEqual(chosen["game"], ["Doom"])
            self.assertIn(mapinfo, self.archive.namelist())

    def test_every_game_reads_each_shared_definition_file_once(self):
        entries = iwad_entries(self.member("iwadinfo.txt").decode())
        # A game reads its own folder of the archive ("filter/game-<family>/")
        # over the shared files.
        families = {"Doom": ["game-Doom", "game-DoomChex", "game-DoomStrifeChex"],
                    "Chex": ["game-Chex", "game-DoomChex", "game-DoomStrifeChex"],
                    "Strife": ["game-Strife", "game-DoomStrifeChex"],
                    "Heretic": ["game-Heretic", "game-Raven"], "Hexen": ["game-Hexen", "game-Raven"]}
        roots = {}
        for entry in entries:
            root = entry.get("mapinfo", ["mapinfo/mindefaults.txt"])[0]
            roots.setdefault(root, set()).update(entry.get("game", []))
        for root in sorted(roots):
            folders = [folder for game in sorted(roots[root]) for folder in families.get(game, [])]
            read = []
            pending = [root]
            while pending:
                name = pending.pop(0)
                candidates = [f"filter/{folder}/{name}" for folder in folders] + [name]
                found = [candidate for candidate in candidates if candidate in self.archive.namelist()]
                self.assertTrue(found, f"{name} included from {root}")
                name = found[0]
                self.assertNotIn(name, read, f"{root} reads {name} twice")
                read.append(name)
                pending += re.findall(r'^include "([^"]+)"', self.member(name).decode(), re.M)
            self.assertIn("mapinfo/common.txt", read, root)

    def test_map_records_chain_to_defined_maps(self):
        for name, first_maps, count in (("mapinfo/doom1.txt", ["E1M1", "E2M1", "E3M1", "E4M1"], 36),
                                        ("mapinfo/doom2.txt", ["MAP01"], 32),
                                        ("mapinfo/plutonia.txt", ["MAP01"], 32),
                                        ("mapinfo/tnt.txt", ["MAP01"], 32)):
            text = self.member(name).decode()
            maps = map_records(text)
            self.assertEqual(len(maps), count, name)
            self.assertEqual(re.findall(r"^episode (\S+)", text, re.M), first_maps, name)
            for map_name, record in maps.items():
                for key in ("next", "secretnext"):
                    target = record.get(key)
                    if target is not None:
                        self.assertTrue(target in maps or target.startswith("EndGame"), f"{map_name} {key} {target}")
                for key in ("music", "sky1", "cluster", "titlepatch"):
                    self.assertIn(key, record, map_name)
        doom2 = map_records(self.member("mapinfo/doom2.txt").decode())
        self.assertEqual(doom2["MAP15"]["secretnext"], "MAP31")
        self.assertEqual(doom2["MAP31"]["secretnext"], "MAP32")
        self.assertEqual(doom2["MAP32"]["next"], "MAP16")
        doom1 = map_records(self.member("mapinfo/doom1.txt").decode())
        self.assertEqual([doom1[f"E{e}M{m}"]["secretnext"] for e, m in ((1, 3), (2, 5), (3, 6), (4, 2))],
                         ["E1M9", "E2M9", "E3M9", "E4M9"])


class Refusals(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="velmor-pack-")
        self.source = os.path.join(self.folder.name, "source")
        os.makedirs(os.path.join(self.source, "engine"))
        with open(os.path.join(self.source, "engine", "defbinds.txt"), "w") as stream:
            stream.write("bind W +forward\n")
        self.output = os.path.join(self.folder.name, "velmor.pk3")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as stream:
            stream.write(text)
        return path

    def test_too_few_glyphs_fail_the_build_and_leave_no_archive(self):
        unifont = self.write("small.hex", synthetic_hex(49999))
        result = run_pack(self.source, self.output, unifont=unifont)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("49999 glyphs", result.stderr)
        self.assertFalse(os.path.exists(self.output))
        self.assertFalse(os.path.exists(self.output + ".part"))

    def test_only_glyphs_the_loader_can_hold_are_kept(self):
        odd = ["0041:" + "1" * 30, "0042:" + "2" * 34, "0043:" + "3" * 128, "10000:" + "4" * 32,
               "junk", "0044:" + "ab" * 16]
        unifont = self.write("font.hex", synthetic_hex(50000, odd).replace("0044:" + "18" * 16 + "\n", ""))
        result = run_pack(self.source, self.output, unifont=unifont)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = zipfile.ZipFile(self.output).read("newconsolefont.hex").decode().splitlines()
        self.assertEqual(len(lines), 50000)
        self.assertIn("0044:" + "AB" * 16, lines)
        self.assertIn("0041:" + "18" * 16, lines)
        self.assertTrue(all(len(line) in (37, 69) for line in lines))

    def test_bad_sources_are_refused(self):
        unifont = self.write("font.hex", synthetic_hex(50000))
        cases = [("source/mapinfo.txt", "map MAP01 \"x\"\n", "no root MAPINFO"),
                 ("source/spaldoom.lmp", "x", "generated by the packer")]
        for name, text, message in cases:
            with self.subTest(name=name):
                path = self.write(name, text)
                result = run_pack(self.source, self.output, unifont=unifont)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)
                os.remove(path)
        rgb = self.write("rgb.txt", "! comment\n255 250 250\t\tsnow\n300 0 0\t\ttoo red\n")
        result = run_pack(self.source, self.output, unifont=unifont, rgb=rgb)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("rgb.txt:3", result.stderr)

    def test_palette_ramps_must_cover_every_index_once(self):
        sys.dont_write_bytecode = True
        sys.path.insert(0, os.path.join(ARGS.source_root, "tools/archive"))
        import skin_palettes
        black, white = (0, 0, 0), (255, 255, 255)
        with self.assertRaisesRegex(ValueError, "overlaps"):
            skin_palettes.generate([(0, 200, black, white), (100, 156, black, white)])
        with self.assertRaisesRegex(ValueError, "index 255 undefined"):
            skin_palettes.generate([(0, 255, black, white)])
        ramp = skin_palettes.generate([(0, 256, black, white)])
        self.assertEqual((ramp[:3], ramp[-3:]), (bytes(3), bytes([255] * 3)))


def wad_lump_names(path):
    with open(path, "rb") as stream:
        data = stream.read()
    _, count, offset = struct.unpack("<4sii", data[:12])
    return {data[offset + 16 * i + 8:offset + 16 * i + 16].rstrip(b"\0").decode("latin-1").upper()
            for i in range(count)}


def iwad_entries(text):
    """The IWad blocks as dictionaries of lower-case key -> list of values."""
    text = re.sub(r"//[^\n]*", "", text)
    entries = []
    for body in re.findall(r"^IWad\s*\{(.*?)^\}", text, re.M | re.S):
        entry = {}
        for line in body.strip().splitlines():
            key, _, values = line.partition("=")
            entry[key.strip().lower()] = re.findall(r'"([^"]*)"', values)
        entry["name"] = entry["name"][0]
        entries.append(entry)
    return entries


def map_records(text):
    """Map name -> {key: first value} of every map block."""
    records = {}
    for name, body in re.findall(r"^map (\S+)[^\n]*\n\{(.*?)^\}", text, re.M | re.S):
        record = {}
        for line in body.strip().splitlines():
            key, _, value = line.partition("=")
            record[key.strip().lower()] = value.strip().strip('"')
        records[name] = record
    return records


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-root", required=True)
    parser.add_argument("--unifont-hex", required=True)
    parser.add_argument("--rgb-txt", required=True)
    parser.add_argument("--built", default="")
    parser.add_argument("--freedoom", default="/usr/share/games/doom")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

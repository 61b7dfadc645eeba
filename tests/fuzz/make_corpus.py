#!/usr/bin/env python3
"""Writes the seed corpora under corpus/<target>/: a few tiny valid inputs per
target, so that fuzzing starts from the formats' real shapes. Files already
there (regression inputs added by hand) are left alone.

    tests/fuzz/make_corpus.py [target ...]   only these targets' seeds"""
import bz2, io, lzma, os, struct, subprocess, sys, tempfile, zipfile, zlib

here = os.path.dirname(os.path.abspath(__file__))
# The seeds of some inputs (ZIP time stamps) change with every run: writing
# only the targets asked for leaves the others' files as they are.
chosen = set(sys.argv[1:])

def put(target, name, data):
    if chosen and target not in chosen:
        return
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)

def wad(lumps, kind=b'PWAD'):
    body = b''.join(d for _, d in lumps)
    out, offset, directory = kind + struct.pack('<ii', len(lumps), 12 + len(body)), 12, b''
    for name, data in lumps:
        directory += struct.pack('<ii', offset, len(data)) + name.ljust(8, b'\0')
        offset += len(data)
    return out + body + directory

def zipped(members, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', method) as z:
        for name, data in members:
            z.writestr(name, data)
    return buffer.getvalue()

def grp(members):
    out = b'KenSilverman' + struct.pack('<i', len(members))
    out += b''.join(n.ljust(12, b'\0') + struct.pack('<i', len(d)) for n, d in members)
    return out + b''.join(d for _, d in members)

def pak(members):
    body = b''.join(d for _, d in members)
    directory, offset = b'', 12
    for n, d in members:
        directory += n.ljust(56, b'\0') + struct.pack('<ii', offset, len(d))
        offset += len(d)
    return b'PACK' + struct.pack('<ii', 12 + len(body), len(directory)) + body + directory

def sevenzip(members):
    with tempfile.TemporaryDirectory() as folder:
        for n, d in members:
            with open(os.path.join(folder, n), 'wb') as f:
                f.write(d)
        archive = os.path.join(folder, 'out.7z')
        subprocess.run([next(t for t in ('7z', '7zz', '7za') if __import__('shutil').which(t)), 'a', '-bd', '-mx=1', archive] + [n for n, _ in members], cwd=folder,
                       check=True, stdout=subprocess.DEVNULL)
        return open(archive, 'rb').read()

text = b'hello hello hello, fuzzer\n' * 3
map_wad = wad([(b'MAP01', b''), (b'THINGS', b'\0' * 10), (b'LINEDEFS', b'\1' * 14)])

# archive_probe: the first byte picks the name (see Names in the target).
put('archive_probe', 'wad', b'\0' + wad([(b'DEFCVARS', b'x 1\n'), (b'F_START', b''), (b'FLAT', b'\7' * 16), (b'F_END', b'')]))
put('archive_probe', 'zip_deflated', b'\1' + zipped([('a.txt', text), ('sub/b.lmp', b'\0\1\2')]))
put('archive_probe', 'zip_stored', b'\2' + zipped([('c.txt', text)], zipfile.ZIP_STORED))
put('archive_probe', 'zip_bzip2', b'\1' + zipped([('d.txt', text)], zipfile.ZIP_BZIP2))
put('archive_probe', 'sevenzip', b'\3' + sevenzip([('e.txt', text)]))
put('archive_probe', 'grp', b'\4' + grp([(b'F.TXT', text), (b'G.LMP', b'\1\2')]))
put('archive_probe', 'pak', b'\7' + pak([(b'maps/h.bsp', b'\0' * 8), (b'i.txt', text)]))
put('archive_probe', 'lump', b'\x0b' + text)

# decompress: method index, declared length (little-endian), data.
def packed(index, declared, data):
    return bytes([index]) + struct.pack('<I', declared) + data
raw = zlib.compressobj(9, zlib.DEFLATED, -15)
deflated = raw.compress(text) + raw.flush()
put('decompress', 'stored', packed(0, len(text), text))
put('decompress', 'deflate', packed(2, len(text), deflated))
put('decompress', 'deflate_memory', packed(0x12, len(text), deflated))
put('decompress', 'deflate_unknown', packed(0x22, 0xffffffff, deflated))
put('decompress', 'bzip2', packed(3, len(text), bz2.compress(text)))
put('decompress', 'xz', packed(5, len(text), lzma.compress(text, format=lzma.FORMAT_XZ)))
put('decompress', 'zlib', packed(11, len(text), zlib.compress(text)))
put('decompress', 'lzss', packed(10, 8, b'\xff' + b'ABCDEFGH'))

# lump_directory: a pk3 with a nested map WAD and special folders, and a WAD.
put('lump_directory', 'pk3', b'\1' + zipped([('maps/map01.wad', map_wad), ('flats/floor.lmp', b'\3' * 16),
                                              ('filter/doom/playpal.lmp', b'\0' * 12), ('textures.txt', text)]))
put('lump_directory', 'wad', b'\0' + wad([(b'PLAYPAL', b'\0' * 12), (b'S_START', b''), (b'TROOA1', b'\1' * 4),
                                          (b'S_END', b''), (b'MAP01', b''), (b'THINGS', b'')]))
put('lump_directory', 'grp', b'\4' + grp([(b'TILES000.ART', b'\0' * 16)]))

# binary_map: the first byte holds the options; a one-room map in the Doom
# layout with its blockmap and reject, and in the Hexen layout.
def room_map(hexen, corners=((0, 0), (0, 128), (128, 128), (128, 0)), extra=()):
    vertexes = b''.join(struct.pack('<hh', x, y) for x, y in corners)
    sectors = struct.pack('<hh8s8shhh', 0, 128, b'FLOOR0_1', b'CEIL1_1', 160, 0, 0)
    sides = b''.join(struct.pack('<hh8s8s8sh', 0, 0, b'-', b'-', b'STARTAN2', 0) for _ in range(4))
    if hexen:
        lines = b''.join(struct.pack('<HHHB5BHH', i, (i + 1) % 4, 1, 0, 0, 0, 0, 0, 0, i, 0xffff) for i in range(4))
        things = struct.pack('<hhhhhhHB5B', 0, 64, 64, 0, 90, 1, 7, 0, 0, 0, 0, 0, 0)
    else:
        lines = b''.join(struct.pack('<HHHhhHH', i, (i + 1) % 4, 1, 0, 0, i, 0xffff) for i in range(4))
        things = struct.pack('<hhhhh', 64, 64, 90, 1, 7)
    blockmap = struct.pack('<hhhhH', 0, 0, 1, 1, 5) + struct.pack('<HHHHHH', 0, 0, 1, 2, 3, 0xffff)
    lumps = [(b'MAP01', b''), (b'THINGS', things), (b'LINEDEFS', lines), (b'SIDEDEFS', sides),
             (b'VERTEXES', vertexes), (b'SECTORS', sectors), (b'REJECT', b'\0'), (b'BLOCKMAP', blockmap)]
    if hexen:
        lumps.append((b'BEHAVIOR', b'ACS\0'))
    return wad(lumps + list(extra))
put('binary_map', 'doom_room', b'\0' + room_map(False))
put('binary_map', 'doom_room_built_blockmap', b'\1' + room_map(False))
put('binary_map', 'hexen_room_strife', b'\2' + room_map(True))

# A room whose lines span more than 32767 units: the differences of their
# 16.16 ends need 33 bits, which the node builder once computed in an int.
wide_corners = ((-32768, 0), (-32768, 128), (128, 128), (128, 0))
put('binary_map', 'room_reaching_x_minus_32768', b'\0' + room_map(False, wide_corners))

# stored_nodes: the room with its classic nodes (one subsector of four segs),
# with an extended ZNOD lump, and without nodes (built instead), the wide
# room among them.
segs = b''.join(struct.pack('<hhHhhh', i, (i + 1) % 4, [16384, 0, 49152, 32768][i], i, 0, 0) for i in range(4))
ssectors = struct.pack('<HH', 4, 0)
put('stored_nodes', 'room_classic_nodes', room_map(False, extra=[(b'SEGS', segs), (b'SSECTORS', ssectors), (b'NODES', b'')]))
xnod = b'XNOD' + struct.pack('<II', 0, 0) + struct.pack('<I', 1) + struct.pack('<I', 4) + struct.pack('<I', 4) + \
    b''.join(struct.pack('<IIHB', i, (i + 1) % 4, i, 0) for i in range(4)) + struct.pack('<I', 0)
put('stored_nodes', 'room_extended_nodes', room_map(False, extra=[(b'SEGS', b''), (b'SSECTORS', b''), (b'NODES', xnod)]))
put('stored_nodes', 'room_without_nodes', room_map(False))
put('stored_nodes', 'room_reaching_x_minus_32768', room_map(False, wide_corners))

# udmf_map: the TEXTMAP of one room, and the wide room in text form.
def textmap(corners):
    text = 'namespace = "orvik";\n'
    for x, y in corners:
        text += 'vertex { x = %d.0; y = %d.0; }\n' % (x, y)
    text += 'sector { heightfloor = 0; heightceiling = 128; texturefloor = "FLOOR0_1"; textureceiling = "CEIL1_1"; lightlevel = 160; }\n'
    for i in range(4):
        text += 'sidedef { sector = 0; texturemiddle = "STARTAN2"; }\n'
        text += 'linedef { v1 = %d; v2 = %d; sidefront = %d; blocking = true; }\n' % (i, (i + 1) % 4, i)
    text += 'thing { x = 64.0; y = 64.0; type = 1; angle = 90; skill1 = true; skill2 = true; skill3 = true; single = true; }\n'
    return text
put('udmf_map', 'room', textmap(((0, 0), (0, 128), (128, 128), (128, 0))))
put('udmf_map', 'room_reaching_x_minus_32768', textmap(wide_corners))
put('udmf_map', 'hexen_namespace_slope', 'namespace = "hexen";\n' + textmap(((0, 0), (0, 128), (128, 128), (128, 0))).split('\n', 1)[1].replace('blocking = true;', 'special = 181; arg0 = 4;', 1))

# Scanners: the first byte is the mode.
decorate = b'actor Imp : Monster 3001\n{\n  Health 60\n  Speed 8.5\n  states\n  {\n  Spawn:\n    TROO AB 10 A_Look\n    loop\n  }\n}\n'
put('scanner_strings', 'classic', b'\0' + decorate)
put('scanner_strings', 'escapes', b'\1' + b'"quoted \\"text\\"\\n" // comment\n/* block */ word 0x10 -3.5e2')
put('scanner_strings', 'state_mode', b'\x7e' + decorate)
put('scanner_tokens', 'c_tokens', b'\0' + b'int x = 0x1F + 017 * 2.5e3; if (a >= b && c != d) { s = "t\\x41"; } // end\n')
put('scanner_tokens', 'values', b'\x2d' + b'ONE BIG HALF -1 +2.0 true false 1e400 18446744073709551616 \'c\'')
put('scanner_tokens', 'numbers', b'\x5a' + b'1 2 3 0.5 .5 5. 0x 08 name "str" 4294967295')

# String tables.
put('string_table', 'language', b'\0' + b'[enu default]\nHELLO = "Hello, world";\nBYE = "Good" "bye\\n";\n[fr]\nHELLO = "Bonjour";\n$ifgame(doom) GAMEONLY = "g";\n')
put('string_table', 'csv', b'\1' + b'default,Identifier,Remarks,Filter,eng,fre\n,HELLO,,,Hello,Bonjour\n,REF,,,$$HELLO,\n,"QUOTE",,,"a ""b"", c",\n')
put('string_table', 'macros', b'\2' + b'default,Identifier,eng\n,HELLO,Hello @[macro]\n')

# The INI reader.
ini = (b'# comment\n[GlobalSettings]\nvalue=1\nspaces = two words \n[Doom.Bindings]\nw=+forward\n'
       b'[Long]\ntext=<<<END\nline one\nline two\n>>>END\n;other comment\n[Empty]\n')
put('ini_round_trip', 'sections', ini)
put('ini_round_trip', 'stray', b'before=section\n[A]\nkey=\n=value\n[A]\nkey=again\n')

# Info strings: long and compact forms.
put('info_strings', 'long', b'\\fuzz_is_int\\7\\fuzz_is_string\\seven\\fuzz_is_float\\0.25\\fuzz_is_bool\\false\0')
put('info_strings', 'compact', b'\\\\4\\1\\x\\2.5\\1\0')
put('info_strings', 'demo', b'\\fuzz_is_demo\\9\\unknown\\1\0\\fuzz_is_int\\')

# Console command lines and expressions; the first byte picks the backslash rule.
put('command_line', 'words', b'\0echo "quoted \\"words\\"" plain\\path ;next')
put('command_line', 'expression', b'\1* + 1 2 4')
put('command_line', 'compare', b'\0== abc abc != 1.5e3 x . a b ^ 7 3')
put('command_line', 'alias', b'\0say %1 %2 %3 %4 "%1"')

# Exec files.
put('exec_file', 'commands', b'// comment\nbind a +attack\nset fuzz 1; echo done\npullin extra.wad\nexec missing.cfg\n+map map01\n')
put('exec_file', 'self', b'exec fuzz.cfg\necho loop\n')

# DEFCVARS and KEYCONF.
put('fennic_parser', 'class', b'version "4.10"\nclass A : Actor replaces B\n{\n\tint x[2];\n\tdefault { Health 10; +SOLID }\n\tvoid F(int a = -1, out double b) const { for (int i = 0; i < a; i++) b += i ** 2; }\n}\n')
put('fennic_parser', 'states', b'class M : Actor {\n states {\n Spawn:\n  POSS AB 10 { A_Look(); }\n  POSS C 5 bright offset(1, 2) A_Chase;\n  loop;\n See:\n  goto super::Spawn + 1;\n }\n}\n')
put('fennic_parser', 'declarations', b'version "4.14.2"\n#include "other.fs"\nenum E : uint8 { A, B = 5, C }\nconst K = (1, 2, 3);\nstruct S native { map<name, array<int> > m; function<play void(int)> f; }\nmixin class X { let y = 1; }\n')
put('fennic_parser', 'errors', b'class A { void F() { x = ; y ] ; foreach (a, b : c) {} } int x')
put('defcvars', 'plain', b'version 2\nfuzz_dc_int 5\nfuzz_dc_string "new text"\nfuzz_dc_float 0.5\n')
put('defcvars', 'server', b'server fuzz_dc_bool true\nnoarchive fuzz_dc_int 3\nuser fuzz_dc_new 1\n')
put('keyconf', 'sections', b'clearplayerclasses\naddkeysection "Fuzz keys" fuzzkeys\naddmenukey "Fire" +attack\ndefaultbind x +use\n'
                           b'weaponsection fuzz\nsetslot 1 Fist Chainsaw\naddslotdefault 2 Pistol\nalias fuzzalias "echo hi"\n')

# The game configuration.
put('game_config', 'velmor_ini', b'[GlobalSettings]\nm_sensitivity_x=2\n[Doom.ConsoleVariables]\nfuzz=1\n[Doom.Bindings]\nw=+forward\n'
                                 b'[Doom.DoubleBindings]\nmouse1=+use\n[Doom.ConsoleAliases]\nName=a\nCommand=echo a\n'
                                 b'[Doom.AutoExec]\nPath=autoexec.cfg\n[Doom.LocalServerInfo]\nskill=3\n[Doom.NetServerInfo]\nteamplay=0\n'
                                 b'[LastRun]\nVersion=211\n')
put('game_config', 'old_version', b'[LastRun]\nVersion=100\n[GlobalSettings]\nsnd_channels=8\n')

# Translation text, one range definition per line.
put('translation_text', 'every_form', b'112:127=96:111\n0:255=%[0,0,0]:[1.5,1.5,1.5]\n16:47=#[255,128,0]\n'
                                      b'32:63=@50[0,0,255]\n5:9=[10,20,30]:[40,50,60]\n')
put('translation_text', 'reversed', b'127:112=111:96\n200:100=[255,0,0]:[0,0,255]\n9:3=%[2,2,2]:[0,0,0]\n')
put('translation_text', 'out_of_range', b'300:310=0:1\n0:10=0:300\n0:10=[1,2,3]\n')

# Savegames.
record = b'{"level":1,"name":"MAP01","time":35,"players":{"a":"b","c":"d"},"sectors":[1,2,3],"info":null}'
put('savegame_text', 'record', record)
put('savegame_text', 'dictionary', b'{"key":"value","other":"2"}')
put('savegame_compressed', 'packed', b'\0' + record)
raw = zlib.compressobj(9, zlib.DEFLATED, -15)
body = raw.compress(record) + raw.flush()
put('savegame_compressed', 'raw_deflate', b'\1\1' + struct.pack('<II', len(record), zlib.crc32(record)) + body)
put('savegame_compressed', 'raw_stored', b'\1\0' + struct.pack('<II', len(record), zlib.crc32(record)) + record)

# Tic-command records: a mode byte (player in bits 0-2, 0x80 network game,
# 0x40 in a level), then records of consistency, net commands and the
# terminating user command.
def int32(value):
    return struct.pack('>i', value)
put('net_commands', 'records', b'\x41' + b'\x12\x34\x05hi\n\x00\x14\x01\x7f\x81\x82\x83\x04' + b'\x00\x01' * 6
    + b'\x00\x02\x02' + b'\x00\x03\x1bB\xb4\x00\x00\x3f\x1e\x28\x01\x08\x00\x10')
put('net_commands', 'scripts', b'\x42' + b'\x00\x00\x20\x00\x05\x02' + int32(1) + int32(2)
    + b'\x41Intro\x00\x82' + int32(3) + int32(4) + b'\x3e\x00\x50\x06' + int32(1) * 6 + b'\x02')
put('net_commands', 'strings_and_slots', b'\xc3' + b'\x00\x00\x09\x44abcd' + int32(5) + b'\x21\x03abc\x23'
    + b'\x39\x01\x02\x01\x82\x00\x43\x01\x02\x01\x05\x0bShotgun\x00' + int32(1) + b'\x0c\x01hello\x00\x02')
put('net_commands', 'events', b'\x40' + b'\x00\x00\x46ev\x00\x03' + int32(1) + int32(2) + int32(3) + b'\x01'
    + b'\x4acmd\x00\x00\x02\xaa\xbb\x15save\x00desc\x00\x34' + int32(7) + int32(2) + b'\x01\x01\x05')
put('net_commands', 'hostile_length', b'\x40' + b'\x00\x00\x4acmd\x00\x80\x00\x02')

# doom_picture: the first byte picks the name (0 PICTURE, 1 AUTOPAGE, 2 E2END,
# 3 FONTLUMP), bit 2 asks for a flat, bits 3-7 a glyph size; the rest is the lump.
def patch(width, height, columns):
    head = struct.pack('<HHhh', width, height, 2, 3)
    offsets, body, at = b'', b'', 8 + 4 * width
    for column in columns:
        offsets += struct.pack('<I', at)
        body += column
        at += len(column)
    return head + offsets + body
def post(delta, pixels):
    return bytes([delta, len(pixels), 0]) + bytes(pixels) + b'\0'
put('doom_picture', 'patch', bytes([0x30]) + patch(3, 20, [post(0, [1, 2, 3]) + b'\xff',
    post(10, [4, 5]) + post(5, [6, 7]) + b'\xff', post(18, [8, 9, 10, 11]) + b'\xff']))
put('doom_picture', 'flat', bytes([0x04]) + bytes(range(64)))
put('doom_picture', 'raw_page', bytes([0x02]) + bytes(i * 7 & 255 for i in range(64000)))
put('doom_picture', 'autopage', bytes([0x01]) + b'\x09' * 960)
put('doom_picture', 'empty', bytes([0x00]) + b'\0' * 8)
put('doom_picture', 'fon1_glyph', bytes([0x33]) + b'FON1\0\0\0\0' + bytes([0x02, 1, 2, 3, 0xFC, 4, 0x80, 0x7F]))
put('doom_picture', 'fon2_glyph', bytes([0x2B]) + b'FON2\0\0\0\0\0\0\x05\0' + bytes([0x01, 9, 2, 0xFF, 4]))
# line_translation: the text of one translation lump (named XLATFUZZ).
put('line_translation', 'statements', b'define SPEED (16)\nenum { A, B = 5, C }\n'
    b'1 = 3|16, Door_Raise(0, SPEED, 150, tag)\n2 = 0, 11(tag * 2 + 1, -tag / 3, tag % 0)\n'
    b'maxlinespecial = 300;\n[Generic_Door] (0x3c00, 0x3fff) { flags |= 0x80 [0x80:0x10] arg3 = 0x60 [0:1, 0x20:2] }\n'
    b'sector 1 = 65; sector C = 66 nobitmask; sector bitmask 0x60 <<= 3; sector bitmask 0x80 clear;\n'
    b'lineflag 0 = 1; lineflag 9 = -1; lineflag 15 & 0xfffe;\n')
put('line_translation', 'hostile', b'include "XLATFUZZ"\n#include 5\nmaxlinespecial = 2000000000;\nsector 70000 = 1;\n'
    b'sector bitmask 0x60 >>= 40;\n1 = 0, 11(1, 2, 3, 4, 5, 6)\n[1] (0, 9) { arg2 = 1 [1:1, 2:2, 3:3, 4:4, 5:5, 6:6, '
    b'7:7, 8:8, 9:9, 10:10, 11:11, 12:12, 13:13, 14:14, 15:15, 16:16] }\n"' + b'x' * 120 + b'"\n1.5 /* open')
# png_reader: a whole PNG file, also read as a lump named PICTURE.
def png_chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
def png_file(width, height, depth, color, rows, extra=b'', interlace=0):
    head = struct.pack('>IIBBBBB', width, height, depth, color, 0, 0, interlace)
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', head) + extra + png_chunk(b'IDAT', zlib.compress(rows))
        + png_chunk(b'IEND', b''))
put('png_reader', 'rgb', png_file(2, 2, 8, 2, b'\0' + bytes(range(6)) + b'\1' + bytes(range(6)),
    png_chunk(b'grAb', struct.pack('>ii', 3, -4)) + png_chunk(b'tEXt', b'Title\0fuzz')))
put('png_reader', 'paletted', png_file(3, 2, 4, 3, b'\2\x12\x30\4\x21\x00',
    png_chunk(b'PLTE', bytes(range(12))) + png_chunk(b'tRNS', b'\xff\x00\x80')))
put('png_reader', 'grey_interlaced', png_file(5, 5, 2, 0, bytes(40), png_chunk(b'tRNS', b'\0\2'), 1))
put('png_reader', 'rgba', png_file(2, 1, 8, 6, b'\3' + bytes(range(8))))
# demo_file: a whole demo file (FORM "QVEM" and its chunks).
# savegame_list: one savegame archive in the savegame folder.
def save_info(version, title, extra=''):
    return ('{"Engine": "VELMOR", "Save Version": %d, "Title": "%s", "Game WAD": "", '
            '"Creation Time": "2026-01-01 12:00:00", "Comment": "MAP01"%s}' % (version, title, extra)).encode()
put('savegame_list', 'with_picture', zipped([('savepic.png', png_file(2, 2, 8, 2,
    b'\0' + bytes(range(6)) + b'\1' + bytes(range(6)))), ('info.json', save_info(4560, 'Pictured'))]))
put('savegame_list', 'old_version', zipped([('info.json', save_info(4500, 'Old'))], zipfile.ZIP_STORED))
put('savegame_list', 'no_picture', zipped([('info.json', save_info(4556, 'Plain', ', "Map WAD": ""'))]))

def demo_chunk(kind, body):
    return kind + struct.pack('>I', len(body)) + body + (b'\0' if len(body) & 1 else b'')
def demo_form(chunks, kind=b'QVEM'):
    rest = kind + b''.join(chunks)
    return b'FORM' + struct.pack('>I', len(rest)) + rest
demo_header = demo_chunk(b'QVHD', struct.pack('>hBB', 545, 2, 3) + b'MAP01\0' + struct.pack('>I', 77) + b'\0')
demo_player = demo_chunk(b'UINF', b'\0\\name\\Fuzz\\team\\255')
demo_body = (b'\1\x0f\x81\x02\x00\x10\xff\xf0\x00\x20' + b'\2' * 5 + b'\5hello\0\1\x40\x00\x03' + b'\x0d\x01\2' +
    b'\1\x01\x7f' + b'\7')
put('demo_file', 'stored', demo_form([demo_header, demo_player, demo_chunk(b'VARS', b'\\fraglimit\\5\0'),
    demo_chunk(b'WEAP', b'\0\1Pistol\0'), demo_chunk(b'COMP', b'\0\0\0\0'), demo_chunk(b'BODY', demo_body)]))
long_body = demo_body[:-1] * 20 + b'\7'
put('demo_file', 'compressed', demo_form([demo_header, demo_player, demo_chunk(b'COMP', struct.pack('>I', len(long_body))),
    demo_chunk(b'BODY', zlib.compress(long_body, 9))]))
put('demo_file', 'two_players_old', demo_form([demo_chunk(b'QVHD', struct.pack('>hBB', 537, 2, 3) + b'E1M1\0\0\0\0' +
    struct.pack('>I', 5) + b'\1'), demo_player, demo_chunk(b'UINF', b'\1\\name\\Two'), demo_chunk(b'NETD', b''),
    demo_chunk(b'BODY', b'\2\2\1\x08\x00\x32\1\x08\x00\x31\7')]))
# texture_definitions: PNAMES and TEXTURE1 with their lengths in front, then a
# TEXTURES lump; the patches PA and PB exist.
def texture_directory(records, compact=False):
    bodies = []
    for name, width, height, patches in records:
        body = name.ljust(8, b'\0') + struct.pack('<hBBhh', 0, 0, 0, width, height)
        if not compact:
            body += b'\0' * 4
        body += struct.pack('<h', len(patches))
        for x, y, index in patches:
            body += struct.pack('<hhh', x, y, index) + (b'' if compact else b'\0' * 4)
        bodies.append(body)
    out, offset = struct.pack('<i', len(records)), 4 + 4 * len(records)
    for body in bodies:
        out += struct.pack('<i', offset)
        offset += len(body)
    return out + b''.join(bodies)
def texture_input(pnames, texture1, text):
    return struct.pack('<HH', len(pnames), len(texture1)) + pnames + texture1 + text
pnames_ab = struct.pack('<i', 2) + b'PA'.ljust(8, b'\0') + b'PB'.ljust(8, b'\0')
put('texture_definitions', 'directory', texture_input(pnames_ab,
    texture_directory([(b'FIRST', 4, 4, [(0, 0, 0)]), (b'WALL', 8, 4, [(0, 0, 0), (4, 0, 1)])]), b''))
put('texture_definitions', 'compact', texture_input(pnames_ab,
    texture_directory([(b'FIRST', 4, 4, [(0, 0, 0)]), (b'SHIFT', 4, 4, [(-1, 2, 1)])], True), b''))
put('texture_definitions', 'textures', texture_input(b'', b'',
    b'texture T1, 8, 8 { XScale 2 Offset 1, 2 patch PA, 0, 0 { rotate 90 flipx } '
    b'patch PB, 2, 2 { Translation "112:127=96:111", "DESATURATE", 3 Blend "ff0000", 0.5 alpha 0.5 style add } }\n'
    b'sprite S1, 4, 4 { patch T1, -2, -2 { Colormap 1, 0.5, 0 useoffsets } }\n'
    b'remap wall T1 PB\ndefine PA force32bit 16 16\nnotrim S1\n'
    b'graphic optional G1, 4, 4 { patch NONE, 0, 0 }\nwalltexture L1, 4, 4 { patch L2, 0, 0 }\n'
    b'walltexture L2, 4, 4 { patch L1, 0, 0 }\n#include TEXTURES\n'))


# ACS modules: the old format with its directory, an enhanced one with the
# chunks the loader reads, and a compact one behind an old header's marker.
def acs_strings(strings, scrambled=False):
    offsets, body, at = [], b'', 12 + 4 * len(strings)
    for text in strings:
        offsets.append(at)
        data = text + b'\0'
        if scrambled:
            data = bytes(c ^ ((at * 207 + i // 2) & 255) for i, c in enumerate(data))
        body += data
        at += len(text) + 1
    return struct.pack('<III', 0, len(strings), 0) + b''.join(struct.pack('<I', o) for o in offsets) + body

def acs_names(names):
    offsets, body, at = [], b'', 4 + 4 * len(names)
    for name in names:
        offsets.append(at)
        body += name + b'\0'
        at += len(name) + 1
    return struct.pack('<I', len(names)) + b''.join(struct.pack('<I', o) for o in offsets) + body

def acs_chunk(ident, data):
    data += b'\0' * (-len(data) % 4)
    return ident + struct.pack('<I', len(data)) + data

acs_code = struct.pack('<IIIII', 3, 7, 54, 1, 0)
old = b'ACS\0' + struct.pack('<I', 8 + len(acs_code)) + acs_code
old += struct.pack('<IIII', 1, 2001, 8, 0) + struct.pack('<II', 1, len(old) + 24) + b'hello\0'
put('acs_module', 'old', old.ljust(32, b'\0'))
chunks = acs_chunk(b'SPTR', struct.pack('<hBBII', 1, 0, 0, 8, 1) + struct.pack('<hBBII', -1, 1, 0, 8, 0))
chunks += acs_chunk(b'SFLG', struct.pack('<hH', 1, 1)) + acs_chunk(b'SVCT', struct.pack('<hH', 1, 25))
chunks += acs_chunk(b'SARY', struct.pack('<hII', 1, 3, 2)) + acs_chunk(b'SNAM', acs_names([b'Named']))
chunks += acs_chunk(b'STRL', acs_strings([b'one', b'two'])) + acs_chunk(b'STRE', acs_strings([b'three'], True))
chunks += acs_chunk(b'FUNC', struct.pack('<BBBBI', 1, 2, 1, 0, 8)) + acs_chunk(b'FNAM', acs_names([b'Fn']))
chunks += acs_chunk(b'FARY', struct.pack('<HI', 0, 4)) + acs_chunk(b'JUMP', struct.pack('<II', 8, 12))
chunks += acs_chunk(b'MINI', struct.pack('<iii', 2, 5, 6)) + acs_chunk(b'ARAY', struct.pack('<II', 0, 3))
chunks += acs_chunk(b'AINI', struct.pack('<Iii', 0, 1, 2)) + acs_chunk(b'MEXP', acs_names([b'Var']))
chunks += acs_chunk(b'AIMP', struct.pack('<III', 1, 4, 2) + b'Arr\0') + acs_chunk(b'LOAD', b'LIB\0')
chunks += acs_chunk(b'MIMP', struct.pack('<I', 5) + b'Var\0') + acs_chunk(b'MSTR', struct.pack('<I', 2))
chunks += acs_chunk(b'ATAG', b'\0' + struct.pack('<i', 0) + b'\1\2\0')
put('acs_module', 'enhanced', b'ACSE' + struct.pack('<I', 8 + len(acs_code)) + acs_code + chunks)
compact_code = bytes([3]) + struct.pack('<I', 9) + bytes([240, 144, 1, 0, 0, 0])
region = 8 + len(compact_code)
compact = b'ACS\0' + b'\0\0\0\0' + compact_code + acs_chunk(b'SPTR', struct.pack('<hBBI', 1, 0, 0, 8))
compact += struct.pack('<I', region) + b'ACSe'
compact = compact[:4] + struct.pack('<I', len(compact)) + compact[8:] + struct.pack('<II', 0, 0)
put('acs_module', 'compact', compact)

# Modules whose scripts run: a loop over a map variable, a function call, a
# delay, a script started by a special and one started with its result.
def acs_words(*ops):
    return b''.join(struct.pack('<i', v) for v in ops)

run_main = acs_words(3, 5, 3, 7, 14, 26, 0)                  # map 0 = 5 + 7
run_loop = 8 + len(run_main)
run_main += acs_words(47, 0, 29, 0, 3, 20, 21, 53, run_loop)  # while ++map 0 < 20
run_main += acs_words(3, 3, 203, 0, 54, 56, 1)                # drop f(3); delay 1
run_main += acs_words(9, 80, 2, 3, 2, 3, 0, 3, 0, 3, 0, 3, 0, 263, 84, 54, 1)  # start 2; its result
run_function = 8 + len(run_main)
run_code = run_main + acs_words(28, 0, 3, 2, 16, 206)         # return arg * 2
run_second = 8 + len(run_code)
run_code += acs_words(3, 1, 257, 1)
running = b'ACSE' + struct.pack('<I', 8 + len(run_code)) + run_code
running += acs_chunk(b'SPTR', struct.pack('<hBBII', 1, 0, 0, 8, 0) + struct.pack('<hBBII', 2, 0, 0, run_second, 0))
running += acs_chunk(b'FUNC', struct.pack('<BBBBI', 1, 0, 1, 0, run_function))
put('acs_module', 'running', running)

# picture_formats: the first byte picks the way in (bits 4-5: 0 picture, 1 ANM
# frames, 2 tile archive) and for pictures the name (bits 0-2: 0 PICTURE,
# 1 STARTUP, 2 NOTCH, 3 NETNOTCH, 4 STARTUP0, 5 STRTBOT, 6 STRTLZ1).
def dds(width, height, flags, format_flags, fourcc, bits, masks, data, pitch=0):
    head = b'DDS ' + struct.pack('<IIIIIII', 124, flags, height, width, pitch, 0, 0) + b'\0' * 44
    head += struct.pack('<II', 32, format_flags) + fourcc + struct.pack('<IIIII', bits, *masks) + b'\0' * 20
    return head + data
put('picture_formats', 'dds_rgba', b'\x00' + dds(2, 2, 0x100f, 0x41, b'\0\0\0\0', 32,
    (0xff0000, 0xff00, 0xff, 0xff000000), bytes(range(16)), 8))
put('picture_formats', 'dds_dxt1', b'\x00' + dds(4, 4, 0x81007, 0x4, b'DXT1', 0, (0, 0, 0, 0),
    struct.pack('<HH', 0x001f, 0xf800) + b'\xe4\x1b\xe4\x1b'))
put('picture_formats', 'dds_dxt5', b'\x00' + dds(6, 6, 0x81007, 0x4, b'DXT5', 0, (0, 0, 0, 0),
    (b'\x20\xd0\x88\xc6\xfa\x05\x39\x77' + struct.pack('<HH', 0xf800, 0x07e0) + b'\x1b\xe4\x1b\xe4') * 4))
def pcx(width, height, bits, planes, per_line, data, palette16=bytes(range(48))):
    head = struct.pack('<BBBBHHHHHH', 10, 5, 1, bits, 0, 0, width - 1, height - 1, 72, 72) + palette16
    return (head + b'\0' + bytes([planes]) + struct.pack('<HH', per_line, 1)).ljust(128, b'\0') + data
put('picture_formats', 'pcx_8bit', b'\x00' + pcx(3, 2, 8, 1, 4, b'\xc3\x05\x01\x63\xc2\x07\x02\x63')
    + b'\x0c' + bytes(i * 3 & 255 for i in range(768)))
put('picture_formats', 'pcx_planar', b'\x00' + pcx(8, 2, 1, 4, 1, b'\x80\x81\x40\xc2\xff\x11\x22\x33'))
put('picture_formats', 'pcx_24bit', b'\x00' + pcx(2, 2, 8, 3, 2, b'\xcc\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0'))
def tga(image_type, width, height, bits, descriptor, data, cmap=b'', cmap_start=0, cmap_size=0, id_field=b''):
    cmap_type = 1 if cmap else 0
    entries = len(cmap) // ((cmap_size + 7) // 8) if cmap else 0
    return struct.pack('<BBBHHBHHHHBB', len(id_field), cmap_type, image_type, cmap_start, entries, cmap_size, 0, 0,
                       width, height, bits, descriptor) + id_field + cmap + data
put('picture_formats', 'tga_rle', b'\x00' + tga(10, 3, 2, 32, 0x28, b'\x82\x01\x02\x03\x80\x01\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c'))
put('picture_formats', 'tga_mapped', b'\x00' + tga(9, 2, 2, 8, 0, b'\x81\x00\x01\x01\x02', cmap=b'\x00\x7c\xe0\x03\x1f\x00',
    cmap_size=16, id_field=b'id'))
put('picture_formats', 'tga_grey', b'\x00' + tga(3, 2, 2, 16, 0x20, b'\x01\x02\x03\x04\x05\x06\x07\x08'))
def qoi(width, height, channels, ops):
    return b'qoif' + struct.pack('>IIBB', width, height, channels, 0) + ops + b'\0' * 7 + b'\1'
put('picture_formats', 'qoi', b'\x00' + qoi(8, 2, 4, b'\xff\x10\x20\x30\x80\xc2\x79\xa4\x88\x31\xfe\x01\x02\x03\xc5'))
put('picture_formats', 'imgo_rle', b'\x00' + b'IMGO' + struct.pack('<HHhhB', 4, 3, -2, 5, 1) + b'\0' * 11
    + b'\x02\x0a\x14\x1e\x80\xfd\x28\x81\x32')
put('picture_formats', 'gif', b'\x00' + b'GIF89a\x02\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff'
    + b'\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x0a\x00\x3b')
put('picture_formats', 'png16', b'\x00' + png_file(2, 1, 16, 2, b'\x00' + bytes(range(12)),
    png_chunk(b'grAb', struct.pack('>ii', 5, -3))))
put('picture_formats', 'notch', b'\x02' + bytes(i * 37 & 255 for i in range(184)))
put('picture_formats', 'strtbot', b'\x05' + bytes(i & 255 for i in range(48 * 48)))
put('picture_formats', 'strtlz1_short', b'\x06' + bytes(200))
def webp_lossless():
    import shutil
    tool = shutil.which('cwebp')
    if tool is None:
        return None
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'in.ppm')
        with open(source, 'wb') as f:
            f.write(b'P6\n2 2\n255\n' + bytes([200, 10, 10, 10, 200, 10, 10, 10, 200, 250, 250, 250]))
        target = os.path.join(folder, 'out.webp')
        subprocess.run([tool, '-quiet', '-lossless', source, '-o', target], check=True)
        return open(target, 'rb').read()
webp = webp_lossless()
if webp is not None:
    body = webp[12:]
    extended = b'WEBP' + b'VP8X' + struct.pack('<I', 10) + b'\x00\x00\x00\x00' + b'\x01\x00\x00\x01\x00\x00'
    extended += body + b'grAb' + struct.pack('<I', 4) + struct.pack('<HH', 3, 0xffff)
    put('picture_formats', 'webp_grab', b'\x00' + b'RIFF' + struct.pack('<I', len(extended)) + extended)
def anm(records):
    head = bytearray(2816)
    head[0:4] = b'LPF '
    struct.pack_into('<HI', head, 6, 1, len(records))
    for i in range(256):
        head[256 + i * 4:256 + i * 4 + 3] = bytes([i // 2, 255 - i, i])
    bodies = [b'\x42\0\0\0' + r for r in records]
    total = sum(len(b) for b in bodies)
    struct.pack_into('<HHH', head, 1280, 0, len(records), total)
    page = struct.pack('<HHHH', 0, len(records), total, 0) + b''.join(struct.pack('<H', len(b)) for b in bodies)
    return bytes(head) + page + b''.join(bodies)
frames = anm([b'\x00\x05\x07\x02\x08\x09\x82\x80\x04\xc0\x05\x80\x0a\x00\x80\x02\x80\x01\x02\x80\x00\x00',
              b'\x01\x63\x80\x00\x00', b'\x80\xff\x7f\x80\xff\x7f\x01\x01'])
put('picture_formats', 'anm_frames', b'\x10' + frames)
put('picture_formats', 'anm_picture', b'\x00' + frames)
def art(first, tiles):
    out = struct.pack('<iiii', 1, len(tiles), first, first + len(tiles) - 1)
    out += b''.join(struct.pack('<H', w) for w, h, a in tiles) + b''.join(struct.pack('<H', h) for w, h, a in tiles)
    out += b''.join(struct.pack('<I', a) for w, h, a in tiles)
    return out + b''.join(bytes((i * 13) & 255 for i in range(w * h)) for w, h, a in tiles)
put('picture_formats', 'art_tiles', b'\x20' + art(0, [(2, 3, 0x2000ff03 | (2 << 6) | (1 << 24)), (0, 4, 0), (1, 1, 0),
    (3, 1, 0x10000000), (1, 2, 0), (1, 1, 0), (2, 2, 0)] + [(1, 1, 0)] * 4))
# FraggleScript texts: declarations and operators, the control statements,
# child scripts with waits and labels, comments and strings.
put('fragglescript_text', 'expressions', 'int a = 1, b = a + 2; fixed f = 2.5 * b; string s = "x" + f;\n'
    'const c; c = s; a = b = 7 % 3; b++; --a; a = !a || ~b && (a == b) != 1;\n')
put('fragglescript_text', 'statements', 'int i; for (i = 0, i < 3, i = i + 1) { if (i == 1) { i = i; } '
    'elseif (i == 2) { } else { } }\nwhile (i > 0) { i = i - 1; }\n')
put('fragglescript_text', 'scripts', 'int shared = 0;\nscript 0 { delay(2); shared = shared + 1; }\n'
    'script 1 { again: scriptwaitpre(0); scriptwait(0); tagwait(5); if (shared < 2) gotolabel(again); }\n'
    'script 2 { value("a" "b", 1.2.3).value(); }\n')
put('fragglescript_text', 'comments', '// a { comment\n/* block } */ string t = "\\"}\\1\\n"; int x = 3; /* open')
# model_lumps: the first byte picks the name (0 .md2, 1 .dmd, 2 .md3, 3 .obj,
# 4 the _d.3d/_a.3d pair: two bytes of data-file length, then both files,
# 5 .iqm, 6 .kvx); one small model of each.
def le(fmt, *values):
    return struct.pack('<' + fmt, *values)
def md2_model():
    frame = le('6f', 1, 1, 1, 0, 0, 0) + b'frame0'.ljust(16, b'\0') + bytes([0, 0, 0, 5, 10, 1, 2, 5, 0, 9, 4, 5])
    skins, st, tris = b'skin.png'.ljust(64, b'\0'), le('6h', 0, 0, 16, 8, 32, 16), le('6h', 0, 1, 2, 0, 1, 2)
    o = [68, 68 + 64, 68 + 64 + 12, 68 + 64 + 12 + 12 + 4]
    return (b'IDP2' + le('16i', 8, 64, 32, len(frame), 1, 3, 3, 1, 1, 2, o[0], o[1], o[2], o[3], o[2] + 12,
        o[3] + 2 * len(frame)) + skins + st + tris + b'\0' * 4 + frame + frame)
def dmd_model():
    frame = le('6f', 1, 1, 1, 0, 0, 0) + b'frame0'.ljust(16, b'\0') + bytes([0, 0, 0, 1, 255, 10, 1, 2, 2, 0, 0, 9, 4, 3, 3])
    start = 12 + 8 + 52 + 8
    return (b'DMDM' + le('2i', 1, 0) + le('2i', 1, 52) + le('13i', 64, 32, len(frame), 0, 3, 3, 1, 1, start, start,
        start + 12, start + 12 + len(frame), 0) + le('2i', 0, 0) + le('6h', 0, 0, 16, 8, 32, 16) + frame
        + le('4i', 1, 1, start + 12 + len(frame) + 16, 0) + le('6h', 0, 1, 2, 0, 1, 2))
def md3_model():
    shaders = b'models\\skin.png'.ljust(64, b'\0') + le('i', 0)
    tris, st = le('3i', 0, 1, 2), le('6f', 0, 0, 0.5, 0, 0, 0.5)
    xyz = b''.join(le('4h', v * 64 + f, v, 2 * v, 0x1234) for f in range(2) for v in range(3))
    ofs = [108, 108 + len(shaders), 108 + len(shaders) + 12, 108 + len(shaders) + 12 + 24]
    surface = (b'IDP3' + b'surface'.ljust(64, b'\0') + le('10i', 0, 2, 1, 3, 1, ofs[1], ofs[0], ofs[2], ofs[3],
        ofs[3] + len(xyz)) + shaders + tris + st + xyz)
    frames = b''.join(le('10f', 0, 0, 0, 1, 1, 1, 0, 0, 0, 1) + name.ljust(16, b'\0') for name in (b'idle', b'walk'))
    return (b'IDP3' + le('i', 15) + b'model'.ljust(64, b'\0') + le('9i', 0, 2, 0, 1, 0, 108, 108 + 112,
        108 + 112, 108 + 112 + len(surface)) + frames + surface)
def ue1_pair():
    data = le('2H', 2, 3) + b'\0' * 44 + le('3H', 0, 1, 2) + bytes([0, 0, 0, 255, 100, 155, 200, 55, 0, 0])
    data += le('3H', 2, 1, 0) + bytes([0x20, 0, 0, 0, 1, 1, 2, 2, 1, 0])
    anim = le('2H', 2, 12) + le('6I', 0x7ff | 0x3ff << 22, 4, 8 << 11, 4, 8, 12)
    return le('H', len(data)) + data + anim
def iqm_model():
    text = b'\0mesh\0skin.png\0root\0arm\0walk\0'
    body, offsets = b'', {}
    def section(name, blob):
        nonlocal body
        offsets[name] = 124 + len(body)
        body += blob
    section('text', text)
    section('meshes', le('6I', 1, 6, 0, 3, 0, 1))
    section('triangles', le('3I', 0, 1, 2))
    section('adjacency', le('3i', -1, -1, -1))
    section('joints', le('2I', 15, 0xffffffff) + le('10f', 0, 0, 0, 0, 0, 0, 1, 1, 1, 1)
        + le('2i', 20, 0) + le('10f', 1, 0, 0, 0, 0, 0, 1, 1, 1, 1))
    pose = le('10f', -1, -1, -1, -1, -1, -1, -1, 0, 0, 0) + le('10f', *([2 / 65535] * 7 + [1 / 65535] * 3))
    section('poses', le('iI', -1, 0x3ff) + pose + le('iI', 0, 0x3ff) + pose)
    section('anims', le('3If', 24, 0, 2, 10) + le('I', 1))
    section('frames', b''.join(le('10H', 32767 + f * 100, 32767, 32767, 32767, 32767, 32767, 65535, 65535, 65535,
        65535) for f in range(2) for j in range(2)))
    section('bounds', b'\0' * 64)
    section('position', le('9f', 0, 0, 0, 1, 0, 0, 0, 1, 0))
    section('texcoord', le('6f', 0, 0, 1, 0, 0, 1))
    section('normal', le('9f', 0, 1, 0, 0, 1, 0, 0, 1, 0))
    section('blendindexes', bytes([0, 1, 0, 0] * 3))
    section('blendweights', le('12f', *([0.5, 0.5, 0, 0] * 3)))
    arrays = [(0, 7, 3, 'position'), (1, 7, 2, 'texcoord'), (2, 7, 3, 'normal'), (4, 1, 4, 'blendindexes'),
        (5, 7, 4, 'blendweights')]
    section('arrays', b''.join(le('5I', kind, 0, form, size, offsets[name]) for kind, form, size, name in arrays))
    o = offsets
    header = le('27I', 2, 124 + len(body), 0, len(text), o['text'], 1, o['meshes'], 5, 3, o['arrays'], 1,
        o['triangles'], o['adjacency'], 2, o['joints'], 2, o['poses'], 1, o['anims'], 2, 10, o['frames'],
        o['bounds'], 0, 0, 0, 0)
    return b'INTERQUAKEMODEL\0' + header + body
def kvx_level(slabs):
    table = 4 * 2 + 2 * 1 * 2
    return le('i', 24 + table + len(slabs)) + le('6i', 1, 1, 4, 128, 128, 512) + le('2i', table, table + len(slabs)) \
        + le('2h', 0, len(slabs)) + slabs
put('model_lumps', 'md2', b'\x00' + md2_model())
put('model_lumps', 'dmd', b'\x01' + dmd_model())
put('model_lumps', 'md3', b'\x02' + md3_model())
put('model_lumps', 'obj', b'\x03' + b'# cube side\nmtllib a.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\n'
    b'vt 1 1\nvn 0 0 1\nusemtl skins/a.png\ns 1\nf 1/1/1 2/2/1 3/1 4\ns off\nf -1//1 -2//1 -3//1\nusemtl b\nf 1 2 3\n')
put('model_lumps', 'unreal_pair', b'\x04' + ue1_pair())
put('model_lumps', 'iqm', b'\x05' + iqm_model())
put('model_lumps', 'kvx', b'\x06' + kvx_level(bytes([0, 2, 0x3f, 5, 6, 2, 2, 0x21, 7, 7])) * 2
    + bytes(i % 64 for i in range(768)))
# modeldef: MODELDEF text, a zero byte, then the model file models/m.md3.
put('modeldef', 'block', b'model Thing\n{\n\tpath "models"\n\tmodel 0 "m.md3"\n\tskin 0 "skin.png"\n'
    b'\tsurfaceskin 0 0 "skin.png"\n\tscale 1 -1 1\n\trotating\n\tinterpolatedoubledframes\n'
    b'\tframe TROO AB 0 "walk"\n\tframeindex PLAY C 0 1\n\tbaseframe\n}\n\0' + md3_model())
put('modeldef', 'errors', b'#include "sentinel.modl"\nmodel Thing { model 3 "m.md3" model 1 "m.md3" '
    b'animation 2 "models/m.md3" frame TROO a^ 9 "x" }\n\0')
# Movies: an animation of three records, an MVE with video and DPCM audio, a
# Smacker file with empty trees and one audio track, the VP8 test movie.
put('movie_anm', 'records', frames)
def mve_chunk(kind, opcodes):
    body = b''.join(struct.pack('<HBB', len(p), t, v) + p for t, v, p in opcodes)
    return struct.pack('<HH', len(body), kind) + body
mve = b'Interplay MVE File\x1a\x00\x1a\x00\x00\x01\x33\x11'
mve += mve_chunk(2, [(2, 0, struct.pack('<IH', 1000, 8)), (5, 0, struct.pack('<HHH', 2, 1, 1))])
mve += mve_chunk(0, [(3, 1, struct.pack('<HHHI', 0, 6, 22050, 64))])
mve += mve_chunk(3, [(12, 0, struct.pack('<HH', 0, 2) + bytes([63, 0, 0, 0, 63, 0])), (15, 0, b'\xe7'),
                     (17, 0, bytes(14) + bytes([1, 2, 0x01, 0x80, 0, 0, 0, 0, 0, 0xff, 5])),
                     (8, 0, struct.pack('<HHH', 0, 1, 6) + b'\x10\x00\x05\xfa\x77\x77'), (7, 0, bytes(6))])
mve += mve_chunk(5, [])
put('movie_mve', 'video_and_audio', mve)
smk_block = struct.pack('<I', 8) + bytes([0x05, 0x00, 0x00, 0x10, 0x00, 0x20, 0x00])
smk_packet = struct.pack('<I', len(smk_block) + 4) + smk_block
smk_packet += bytes((4 - len(smk_packet) % 4) % 4)
smk = b'SMK2' + struct.pack('<IIIiI', 16, 8, 2, 100, 0) + bytes(28) + struct.pack('<I', 1) + bytes(16)
smk += struct.pack('<I', 0x60000000 | 22050) + bytes(24) + bytes(4)
smk += struct.pack('<II', len(smk_packet), 4) + bytes([2, 0]) + b'\x00' + smk_packet + bytes(4)
put('movie_smacker', 'empty_trees_audio', smk)
with open(os.path.join(here, '..', 'data', 'movies', 'ten_frames_vp8.ivf'), 'rb') as f:
    put('movie_ivf', 'ten_frames_vp8', f.read())

# acs_library: the length of LIBA (two bytes), LIBA, then LIBB. LIBA loads
# LIBB and calls its function and script; LIBB loads LIBA back.
def acs_library_input(first, second):
    return struct.pack('<H', len(first)) + first + second
lib_code = acs_words(3, 4, 203, 0, 54)                 # drop f(4)
lib_code += acs_words(9, 80, 1, 3, 0, 3, 0, 3, 0, 3, 0, 257, 84, 1)  # start 1 and end
liba = b'ACSE' + struct.pack('<I', 8 + len(lib_code)) + lib_code
liba += acs_chunk(b'SPTR', struct.pack('<hBBII', 3, 0, 0, 8, 0))
liba += acs_chunk(b'FUNC', struct.pack('<BBBBI', 1, 0, 1, 0, 0)) + acs_chunk(b'FNAM', acs_names([b'Twice']))
liba += acs_chunk(b'LOAD', b'LIBB\0') + acs_chunk(b'MIMP', struct.pack('<I', 2) + b'Shared\0')
liba += acs_chunk(b'AIMP', struct.pack('<III', 1, 4, 3) + b'Table\0')
libb_code = acs_words(28, 0, 3, 2, 16, 206)            # return arg * 2
libb_script = 8 + len(libb_code)
libb_code += acs_words(3, 7, 14, 257, 1)
libb = b'ACSE' + struct.pack('<I', 8 + len(libb_code)) + libb_code
libb += acs_chunk(b'SPTR', struct.pack('<hBBII', 1, 0, 0, libb_script, 0))
libb += acs_chunk(b'FUNC', struct.pack('<BBBBI', 1, 0, 1, 0, 8)) + acs_chunk(b'FNAM', acs_names([b'Twice']))
libb += acs_chunk(b'MEXP', acs_names([b'Shared', b'Table'])) + acs_chunk(b'MINI', struct.pack('<iii', 0, 42, 0))
libb += acs_chunk(b'ARAY', struct.pack('<II', 1, 3)) + acs_chunk(b'LOAD', b'LIBA\0')
put('acs_library', 'import_chain', acs_library_input(liba, libb))
put('acs_library', 'old_library', acs_library_input(old.ljust(32, b'\0'), libb))

# gldefs: GLDEFS text, a zero byte, then SKYBOXES text (see the target).
put('gldefs', 'lights', b'pointlight RED { color 1 0 0 size 64 offset 0 32 0 attenuate 1 }\n'
    b'pulselight PULSE { color 0 1 0 size 32 secondarySize 64 interval 1.5 }\n'
    b'flickerlight FLICK { color 0 0 1 size 40 secondarySize 48 chance 0.3 }\n'
    b'flickerlight2 RANDOM { color 1 1 0 size 40 secondarySize 48 interval 0.2 }\n'
    b'sectorlight SECTOR { color 1 1 1 scale 0.5 }\n'
    b'pointlight SPOT { color 1 1 1 size 100 spot 10 30 dontlightself 1 }\n'
    b'object DoomImp { frame TROOA { light RED } frame TROOB { light PULSE } }\n\0')
put('gldefs', 'textures', b'skybox SKYBOX1 fliptop { NORTH EAST SOUTH WEST TOP BOTTOM }\n'
    b'glow { walls { WALL1 } flats { FLAT1 } texture WALL2, ff0000, 64, fullbright }\n'
    b'brightmap texture WALL1 { map WALL2 iwad disablefullbright }\n'
    b'hardwareshader texture WALL1 { shader "shaders/glsl/x.fp" speed 2 texture tex "WALL2" define FOG = 1 }\n'
    b'material texture WALL2 { normal WALL1 specular WALL1 glossiness 8 specularlevel 2 }\n'
    b'#include "GLDEFS"\n\0'
    b'VSKY { { map NORTH } { map EAST } { map SOUTH } { map WEST } { map TOP } { map BOTTOM } }\n')

# animdefs: the length of ANIMATED, of SWITCHES (two bytes each), ANIMATED,
# SWITCHES, then ANIMDEFS text, over walls W1..W4 and switches SW1A..SW2B.
def animated_record(wall, last, first, speed):
    return bytes([1 if wall else 0]) + last.ljust(9, b'\0') + first.ljust(9, b'\0') + struct.pack('<I', speed)
def switch_record(off, on, episode):
    return off.ljust(9, b'\0') + on.ljust(9, b'\0') + struct.pack('<H', episode)
def animdefs_input(animated, switches, text):
    return struct.pack('<HH', len(animated), len(switches)) + animated + switches + text
animated = animated_record(True, b'W4', b'W1', 8) + animated_record(False, b'FA3', b'FA1', 8)
animated += animated_record(True, b'W3', b'W2', 70000) + b'\xff'
switches = switch_record(b'SW1A', b'SW2A', 1) + switch_record(b'SW1B', b'SW2B', 2) + switch_record(b'', b'', 0)
put('animdefs', 'boom_lumps', animdefs_input(animated, switches, b''))
put('animdefs', 'animdefs', animdefs_input(b'\xff', b'', b'texture W1 pic 1 tics 4 pic 2 rand 2 6 pic W4 tics 3\n'
    b'flat FA1 range FA3 tics 5\ntexture optional W2 allowdecals oscillate range W4 tics 2\n'
    b'switch SW1A on sound switches/normbutn pic SW2A tics 5 off pic SW1A tics 0\n'
    b'animateddoor W1 opensound door/open closesound door/close pic 1 pic 2 pic 3\n'
    b'warp texture W2 speed 2\nwarp2 flat FA2\ncameratexture CAMTEX 64 64 fit 32 32\n'
    b'firetexture FIRE 32 32 palette 0 1 2 3\nskyoffset W3 10\n'))

# musinfo: a MUSINFO lump, a zero byte, then a second one.
put('musinfo', 'two_lumps', b'MAP01\n1 D_RUNNIN\n2 D_STALKS\n0 D_NONE\nMAP02 5 D_DEAD\nE1M1\n300 D_E1M1\n\0'
    b'map01\n2 D_BETWEE\nNOMAP\n7 D_LOST\n')

# hirestex: the text of a HIRESTEX lump (TEXTURES syntax) over walls W1, W2,
# flats FA1, FA2 and the graphic GR1.
put('hirestex', 'definitions', b'remap wall W1 PB\nremap flat FA1 GR1\ndefine GR1 16 16\n'
    b'walltexture W2, 8, 8 { XScale 2 patch PA, 0, 0 { flipx } patch PB, 4, 4 { alpha 0.5 style translucent } }\n'
    b'flat FA2, 64, 64 { patch FA1, 0, 0 }\nsprite TROOA1, 4, 4 { Offset 2, 4 patch PA, 0, 0 }\n'
    b'graphic optional GR2, 4, 4 { patch NONE, 0, 0 }\n')

# dmx_sound: a sound lump. A DMX sound of a few samples, one whose count runs
# past its data, a Creative Voice file and Freedoom's item pick-up sound.
put('dmx_sound', 'dmx_short', struct.pack('<HHI', 3, 11025, 8) + bytes([128, 160, 190, 160, 128, 96, 64, 96]))
put('dmx_sound', 'dmx_count_past_data', struct.pack('<HHI', 3, 22050, 400) + bytes(range(100, 140)))
voc = b'Creative Voice File\x1a' + struct.pack('<HHH', 26, 0x10a, 0x1129)
voc += bytes([1]) + struct.pack('<I', 6)[:3] + bytes([0xa5, 0]) + bytes([128, 200, 56, 128]) + bytes([0])
put('dmx_sound', 'voc', voc)
freedoom = os.path.join(os.environ.get('VELMOR_FREEDOOM_DIR', '/usr/share/games/doom'), 'freedoom2.wad')
if os.path.exists(freedoom):
    with open(freedoom, 'rb') as f:
        wad_data = f.read()
    count, directory = struct.unpack('<ii', wad_data[4:12])
    for i in range(count):
        offset, size, name = struct.unpack('<ii8s', wad_data[directory + 16 * i:directory + 16 * i + 16])
        if name.rstrip(b'\0') == b'DSITEMUP':
            put('dmx_sound', 'freedoom_dsitemup', wad_data[offset:offset + size])

# Binary property lists: stored button layouts as plistlib writes them, every
# kind of value, a 4-byte real (plistlib writes only 8), a long array and
# string, and a list whose array holds itself.
import plistlib, datetime
def bplist(value):
    return plistlib.dumps(value, fmt=plistlib.FMT_BINARY)
put('binary_property_list', 'profiles', bplist({'Default': {
    'name': 'Default', 'opacity': 0.8, 'lastUpdatedAt': datetime.datetime(2024, 5, 1, 12, 0, 0),
    'positions': [{'button': 0, 'originX': 600.0, 'originY': 300.0}, {'button': 12, 'originX': 40.0, 'originY': 200.0}],
    'colors': [{'red': 1.0, 'green': 0.5, 'blue': 0.0, 'alpha': 1.0}], 'sizes': [120.0]}}))
put('binary_property_list', 'every_kind', bplist({'flag': True, 'off': False, 'small': 7, 'big': 2**40,
    'negative': -5, 'real': 2.5, 'text': 'Grüße 𝄞', 'data': bytes(range(20)), 'list': list(range(16)),
    'when': datetime.datetime(2001, 1, 1), 'nested': {'inner': [{}], 'empty': []}}))
put('binary_property_list', 'huge_integer', bplist([2**64 - 1, -2**63]))
single = b'bplist00' + b'\xd1\x01\x02' + b'\x57opacity' + b'\x22' + struct.pack('>f', 0.8)
single += bytes([8, 11, 19]) + bytes(6) + bytes([1, 1]) + struct.pack('>QQQ', 3, 0, 24)
put('binary_property_list', 'single_real', single)
put('binary_property_list', 'self_holding_array', b'bplist00\xa1\x00\x08' + bytes(6) + bytes([1, 1])
    + struct.pack('>QQQ', 1, 0, 10))
put('binary_property_list', 'long_string', bplist(['x' * 300, 'y' * 20]))

# The stores of the launcher and the touch controls: the first byte picks the
# reader (app_stores.cpp).
def store_text(text):
    return struct.pack('<I', len(text.encode())) + text.encode()
def store_value(value):
    if isinstance(value, bool):
        return b'T' if value else b'F'
    if isinstance(value, int):
        return b'I' + struct.pack('<q', value)
    if isinstance(value, float):
        return b'R' + struct.pack('<d', value)
    if isinstance(value, str):
        return b'S' + store_text(value)
    if isinstance(value, bytes):
        return b'D' + struct.pack('<I', len(value)) + value
    if isinstance(value, list):
        return b'A' + struct.pack('<I', len(value)) + b''.join(store_value(v) for v in value)
    if isinstance(value, dict):
        return b'O' + struct.pack('<I', len(value)) + b''.join(store_text(k) + store_value(v) for k, v in value.items())
    raise TypeError(value)
profile = {'name': 'Default', 'opacity': 0.8, 'lastUpdatedAt': datetime.datetime(2024, 5, 1, 12, 0, 0),
    'positions': [{'button': 0, 'originX': 600.0, 'originY': 300.0}, {'button': 12, 'originX': 40.0, 'originY': 200.0}],
    'colors': [{'red': 1.0, 'green': 0.5, 'blue': 0.0, 'alpha': 1.0}], 'sizes': [120.0]}
put('app_stores', 'store_file', b'\0mirel-defaults 1\n' + store_value({'profileLastUsed': 'Default', 'opacity': 0.5,
    'on': True, 'count': 3, 'blob': bytes(range(6)), 'list': [1, 'two', [3.0]], 'nested': {'inner': False}}))
put('app_stores', 'store_file_moment', b'\0mirel-defaults 1\nO\1\0\0\0' + store_text('when') + b'd' + struct.pack('<d', 7e8)
    + b'' )
put('app_stores', 'touch_profiles', b'\1' + bplist({'Default': profile, 'Left': dict(profile, name='Left', colors=[], sizes=[])}))
put('app_stores', 'legacy_touch_layout', b'\2' + bplist([{'button': 3, 'originX': 10.0, 'originY': 20.0}]) + b'\0\0'
    + bplist([{'red': 0.0, 'green': 1.0, 'blue': 0.0, 'alpha': 0.5}]))
put('app_stores', 'launch_configurations', b'\3' + bplist([{'name': 'Mine', 'baseIWADName': 'freedoom2.wad',
    'argumentsByName': ['a.pk3', 'b.wad'], 'lastRanAt': datetime.datetime(2024, 1, 2)},
    {'name': 'Bare', 'baseIWADName': 'doom.wad', 'argumentsByName': []}]))
put('app_stores', 'category_map', b'\4[{"maps":{}},[{"fullPath":"/d/a.pk3"},{"fullPath":"b.pk3"}],{"unknown":{"_0":"Foo"}},[]]')
put('app_stores', 'file_sort_state', b'\5{"sortBy":{"date":{}},"isAscending":false}')
put('app_stores', 'multiplayer_host', b'\6' + bplist({'host': {'numPlayers': 4, 'isDeathmatch': True, 'mapName': 'MAP07',
    'skillLevel': '3'}}))
put('app_stores', 'multiplayer_player', b'\6' + bplist({'player': {'joinIpAddress': '10.7.0.2:5030'}}))

# Names the launcher turns into engine words (launcher_names.cpp).
put('launcher_names', 'registry_rows', b'\0{"games":[{"game_id":"G1","host_name":"alice","ip_address":"10.7.0.3",'
    b'"port":5030,"last_seen":1.5,"metadata":{"iwad":"Freedoom","iwadFilename":"freedoom2.wad","mods":" a.pk3, b.wad ,,c"}},'
    b'{"game_id":"G2","host_name":"bob","ip_address":"::1","port":5029,"metadata":{}}]}')
put('launcher_names', 'launch_words', b'\1-iwad\0/doc/freedoom2.wad\0-file\0a.pk3\0+map\0MAP01\0-skill\0 3\0-join\0host.example:5029')
put('launcher_names', 'host_words', b'\x054\0MAP01\0002\0[::1]:5030\0-x\0@file\0+quit')
put('launcher_names', 'folder_scan', b'\2freedoom2.wad\0mod.pk3\0BIG.WAD\0notes.txt\0-dash.pk3\0game.ipk3\0velmor.pk3')
put('launcher_names', 'services_private', b'\3# services\nregistry.base_url = http://10.7.0.1:8080\nvpn.subnet_prefix=10.7.0.\n'
    b'vpn.interface_patterns = wg, tun ,,utun\nvpnconfig.username = me\nvpnconfig.password = secret\nodd line\n= no key\nother = 1\n')
put('launcher_names', 'services_shared', b'\x83\xef\xbb\xbfvpnconfig.password = secret\r\nstatus.url = http://s/\r\ndevice_name = box\n')

# Start-up's other texts (startup_texts.cpp).
put('startup_texts', 'response_file', b'\0-warp 1 "two words" @other\n+map MAP01 # comment\n-skill 3')
put('startup_texts', 'defbinds', b'\1bind w +forward\nbind s +back\nmapbind tab togglemap\ndefaultbind x "echo hi"\n')
put('startup_texts', 'gameinfo', b'\2IWAD = "freedoom2.wad"\nLOAD = "extra.wad", "more.pk3"\nSTARTUPTITLE = "Fuzz"\n'
    b'STARTUPCOLORS = "ff0000", "00ff00"\nSTARTUPTYPE = "hexen"\n')
put('startup_texts', 'compatibility', b'\3'
    b'3F249EDD541FEC49F6D83E8E592AB8D2 5D0A5B2DA7A6BA2D3D6E4C8F14E6E7C8\n{\n  nopassover\n  setlinespecial 12 80 1 2 3 4 5\n'
    b'  clearlineflags 3 1\n  setsectorlight 4 160\n}\n')
put('startup_texts', 'statistics', b'\4MAP01 "Freedoom Phase 2"\n{\n\t 1. 01.02.2024 "Kills: 1/2, Items: 0/0, Secrets: 0/1 " 1:02:03 3\n'
    b'\t{\n\t\tMAP01    "Kills: 1/2                          " 0:01:02\n\t}\n}\n\n')
put('startup_texts', 'bots', b'\5{\n name "Fuzzbot"\n aiming 50\n perfection 20\n reaction 30\n isp 40\n team "red"\n'
    b' color "40 cf 00"\n skin "base"\n}\n{ name Other }\n')
put('startup_texts', 'botsupp', b'\6Pistol 1 2 3 4 5\nFist\nNotAWeapon 1\n')

# Binary lumps read into tables (lump_tables.cpp): lengths before each lump
# but the last.
def cut(*lumps):
    return b''.join(struct.pack('<H', len(l)) + l for l in lumps[:-1]) + lumps[-1]
playpal = bytes(i * 7 % 256 for i in range(768 * 14))
colormap = bytes((i * 3 + i // 256) % 256 for i in range(256 * 34))
put('lump_tables', 'palettes', b'\0' + cut(playpal[:768 * 2], colormap, colormap[:256 * 33]))
put('lump_tables', 'palette_jasc', b'\4' + cut(b'JASC-PAL\r\n0100\r\n256\r\n' + b''.join(b'%d %d %d\r\n' % (i, i, i) for i in range(256)),
    colormap[:100], b''))
put('lump_tables', 'sound_tables', b'\1' + cut(bytes(range(200, 0, -1)), b'#OPL_II#' + bytes(range(256)) * 25,
    b'0, 1, 2, 3, 4\n1, 5, 5, 5, 5 # piano\n'))
fon1 = b'FON1' + struct.pack('<HH', 4, 3) + bytes([0x81, 1, 0x7f, 2]) * 400
put('lump_tables', 'fon1', b'\2' + fon1)
fon2 = b'FON2' + struct.pack('<H', 4) + bytes([65, 66]) + bytes([0, 2]) + struct.pack('<HH', 3, 3) + struct.pack('<H', 0) \
    + bytes(3 * 3) + bytes([0, 0, 0, 255, 255, 255, 128, 0, 0]) + bytes([0x81, 1, 0x7f, 2] * 20)
put('lump_tables', 'fon2', b'\6' + fon2)
bmf = bytes([0xE1, 0xE6, 0xD5, 0x1A, 0x11, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2]) + bytes([0, 0, 0, 63, 63, 63]) + b'\0' \
    + struct.pack('<H', 2) + bytes([65, 2, 2, 0, 0, 3]) + bytes([1, 1, 1, 1]) + bytes([66, 1, 1, 0, 0, 2, 1])
put('lump_tables', 'bmf', b'\x0a' + bmf)
put('lump_tables', 'xhairs', b'\3 1 "Dot"\n2 "Cross"\n2 "Cross again"\n0 "None"\n-3 Negative\n')

# A local Discord client's frames (presence_messages.cpp).
def presence_frame(opcode, text):
    return struct.pack('<II', opcode, len(text)) + text
ready = b'{"cmd":"DISPATCH","evt":"READY","data":{"v":1,"user":{"id":"1234","username":"alice","discriminator":"0042","avatar":"abcd"}}}'
put('presence_messages', 'ready_and_events', presence_frame(1, ready)
    + presence_frame(1, b'{"cmd":"DISPATCH","evt":"ACTIVITY_JOIN","data":{"secret":"s3cret"}}')
    + presence_frame(1, b'{"cmd":"DISPATCH","evt":"ACTIVITY_SPECTATE","data":{"secret":"watch"}}')
    + presence_frame(1, b'{"cmd":"DISPATCH","evt":"ACTIVITY_JOIN_REQUEST","data":{"user":{"id":"9","username":"bob","discriminator":"1","avatar":""}}}')
    + presence_frame(1, b'{"cmd":"SET_ACTIVITY","evt":"ERROR","nonce":"1","data":{"code":4000,"message":"bad"}}')
    + presence_frame(3, b'ping') + presence_frame(1, b'not json'))
put('presence_messages', 'ready_then_close', presence_frame(1, ready) + presence_frame(2, b'{"code":1000,"message":"bye"}'))
put('presence_messages', 'bad_frame', presence_frame(1, ready) + struct.pack('<II', 1, 70000))

# Stored pipeline caches (pipeline_cache_header.cpp): the first byte picks
# the device.
header = struct.pack('<IIII', 32, 1, 0x10005, 0) + b'lavapipe-cache-1'
put('pipeline_cache_header', 'own_device', b'\0' + header + bytes(64))
put('pipeline_cache_header', 'fixed_device', b'\x80' + header + bytes(8))
put('pipeline_cache_header', 'short_length', b'\0' + struct.pack('<IIII', 16, 1, 5, 6) + bytes(16))
put('pipeline_cache_header', 'length_past_end', b'\0' + struct.pack('<IIII', 4000, 1, 5, 6) + bytes(16))

# The upscalers' settings (upscale_settings.cpp): even first byte as read at
# start-up, odd as typed.
put('upscale_settings', 'startup', b'\0gl_texture_hqresizemode 4\ngl_texture_hqresizemult 6\ngl_texture_hqresize_maxinputsize 2048\n')
put('upscale_settings', 'console', b'\1gl_texture_hqresizemode 1; gl_texture_hqresize_maxinputsize 1024\nquit\n')

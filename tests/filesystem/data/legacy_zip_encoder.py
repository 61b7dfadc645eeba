#!/usr/bin/env python3
"""Test-only encoder for the two legacy ZIP methods, implode (6) and shrink (1).

Writes the raw member streams the file-system tests decode, next to the bytes
they stand for. With --verify it also wraps every stream in a ZIP file and
asks `7zz t` and `unzip -t` (when installed) to check them, so the fixtures
are known to match what other archivers read.

    python3 legacy_zip_encoder.py [--verify]
"""
import heapq
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, bits):
        self.acc |= (value & ((1 << bits) - 1)) << self.count
        self.count += bits
        while self.count >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.count -= 8

    def finish(self):
        if self.count:
            self.out.append(self.acc & 0xFF)
        self.acc = self.count = 0
        return bytes(self.out)


def sample_text():
    words = ("the quick brown fox jumps over a lazy dog while seven wizards "
             "box and vexing jokes quiz the bright sphinx of black quartz").split()
    state = 12345
    out = []
    for _ in range(700):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(words[state % len(words)])
    return (" ".join(out) + "\n").encode()


# --- implode -----------------------------------------------------------------

def huffman_lengths(freqs, limit=16):
    heap = [(f + 1, i, (i,)) for i, f in enumerate(freqs)]
    heapq.heapify(heap)
    lengths = [0] * len(freqs)
    tiebreak = len(freqs)
    while len(heap) > 1:
        fa, _, a = heapq.heappop(heap)
        fb, _, b = heapq.heappop(heap)
        for symbol in a + b:
            lengths[symbol] += 1
        heapq.heappush(heap, (fa + fb, tiebreak, a + b))
        tiebreak += 1
    assert max(lengths) <= limit, "code too long"
    return lengths


def shannon_fano_codes(lengths):
    """Codes as the decoder assigns them: sorted by length then symbol, the
    longest code gets 0, and each code is sent starting with its top bit."""
    order = sorted(range(len(lengths)), key=lambda s: (lengths[s], s))
    codes = [0] * len(lengths)
    code = 0
    step = 0
    last = 0
    for symbol in reversed(order):
        code = (code + step) & 0xFFFF
        if lengths[symbol] != last:
            last = lengths[symbol]
            step = 1 << (16 - last)
        reversed_code = int(format(code, "016b")[::-1], 2)
        codes[symbol] = reversed_code
    return codes


def tree_description(lengths):
    runs = []
    for length in lengths:
        if runs and runs[-1][0] == length and runs[-1][1] < 16:
            runs[-1][1] += 1
        else:
            runs.append([length, 1])
    body = bytes(((count - 1) << 4) | (length - 1) for length, count in runs)
    return bytes([len(body) - 1]) + body


def implode(data, flags, forced_start=None):
    """Greedy LZ77. forced_start=(distance, length) emits that match first, its
    source lying before the start of the output."""
    literal_tree = bool(flags & 4)
    low_bits = 7 if flags & 2 else 6
    window = 1 << (low_bits + 6)
    min_match = 3 if literal_tree else 2
    max_match = min_match + 63 + 255

    tokens = []
    pos = 0
    if forced_start:
        tokens.append(("match", forced_start[0], forced_start[1]))
        pos = forced_start[1]
    while pos < len(data):
        best_len, best_dist = 0, 0
        for start in range(max(0, pos - window), pos):
            length = 0
            while (pos + length < len(data) and length < max_match
                   and data[start + length] == data[pos + length]):
                length += 1
            if length >= best_len:
                best_len, best_dist = length, pos - start
        if best_len >= min_match:
            tokens.append(("match", best_dist, best_len))
            pos += best_len
        else:
            tokens.append(("literal", data[pos]))
            pos += 1

    lit_freq = [0] * 256
    len_freq = [0] * 64
    dist_freq = [0] * 64
    for token in tokens:
        if token[0] == "literal":
            lit_freq[token[1]] += 1
        else:
            _, distance, length = token
            dist_freq[(distance - 1) >> low_bits] += 1
            len_freq[min(length - min_match, 63)] += 1
    lit_len = huffman_lengths(lit_freq)
    len_len = huffman_lengths(len_freq)
    dist_len = huffman_lengths(dist_freq)
    lit_code = shannon_fano_codes(lit_len)
    len_code = shannon_fano_codes(len_len)
    dist_code = shannon_fano_codes(dist_len)

    header = b""
    if literal_tree:
        header += tree_description(lit_len)
    header += tree_description(len_len) + tree_description(dist_len)
    bits = BitWriter()
    for byte in header:
        bits.put(byte, 8)
    for token in tokens:
        if token[0] == "literal":
            bits.put(1, 1)
            if literal_tree:
                bits.put(lit_code[token[1]], lit_len[token[1]])
            else:
                bits.put(token[1], 8)
        else:
            _, distance, length = token
            stored = distance - 1
            bits.put(0, 1)
            bits.put(stored & ((1 << low_bits) - 1), low_bits)
            upper = stored >> low_bits
            bits.put(dist_code[upper], dist_len[upper])
            extra = length - min_match
            symbol = min(extra, 63)
            bits.put(len_code[symbol], len_len[symbol])
            if symbol == 63:
                bits.put(extra - 63, 8)
    return bits.finish(), tokens


# --- shrink ------------------------------------------------------------------

def shrink(data, clear_after_codes):
    """LZW as the shrink method writes it: 9-bit codes that grow on request
    (256, 1), and one partial clear (256, 2) once `clear_after_codes` codes
    have been written, placed after a literal code so the pending entry's
    parent survives the clear."""
    parent = [256] * 256 + [0] + [None] * (8192 - 257)
    value = list(range(256)) + [0] * (8192 - 256)
    table = {}
    last = 256
    code_size = 9
    bits = BitWriter()
    emitted = 0
    cleared = False
    uses = {"grow": 0, "clear": 0, "kwkwk": 0}

    def emit(code):
        nonlocal code_size
        while code >= (1 << code_size):
            bits.put(256, code_size)
            bits.put(1, code_size)
            code_size += 1
            uses["grow"] += 1
        bits.put(code, code_size)

    def partial_clear():
        nonlocal last
        has_child = set()
        for code in range(257, 8192):
            if parent[code] is not None and parent[code] > 256:
                has_child.add(parent[code])
        for code in range(257, 8192):
            if parent[code] is not None and code not in has_child:
                del table[(parent[code], value[code])]
                parent[code] = None
        last = 256

    def add(prefix, char):
        nonlocal last
        code = last + 1
        while code < 8192 and parent[code] is not None:
            code += 1
        assert code < 8192, "fixture must not fill the table"
        parent[code] = prefix
        value[code] = char
        table[(prefix, char)] = code
        last = code
        return code

    w = data[0]
    previous_added = None
    i = 1
    while i < len(data):
        c = data[i]
        if (w, c) in table:
            w = table[(w, c)]
            i += 1
            continue
        if w == previous_added:
            uses["kwkwk"] += 1
        emit(w)
        emitted += 1
        if not cleared and emitted >= clear_after_codes and w < 256:
            bits.put(256, code_size)
            bits.put(2, code_size)
            partial_clear()
            cleared = True
            uses["clear"] += 1
        previous_added = add(w, c)
        w = c
        i += 1
    if w == previous_added:
        uses["kwkwk"] += 1
    emit(w)
    return bits.finish(), uses


# --- ZIP wrapper for verification ----------------------------------------------

def zip_archive(members):
    body = bytearray()
    central = bytearray()
    for name, method, flags, original, stream in members:
        crc = zlib.crc32(original) & 0xFFFFFFFF
        offset = len(body)
        version = 10
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, version, flags, method, 0, 0,
                            crc, len(stream), len(original), len(name), 0)
        body += local + name.encode() + stream
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, version, version, flags,
                               method, 0, 0, crc, len(stream), len(original), len(name),
                               0, 0, 0, 0, 0, offset) + name.encode()
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(members), len(members),
                      len(central), len(body), 0)
    return bytes(body + central + end)


def main():
    text = sample_text()[:2600]
    outputs = {}
    members = []

    outputs["legacy_original.txt"] = text
    for flags in (0, 6):
        stream, _ = implode(text, flags)
        outputs["implode_flags%d.bin" % flags] = stream
        members.append(("implode%d.txt" % flags, 6, flags, text, stream))

    # Starts with a match reaching before the output, and holds a run long
    # enough for the longest match (63 + 255 + 3 bytes).
    edge = bytes(10) + b"edge cases: " + b"z" * 400 + b" end\n"
    stream, tokens = implode(edge, 6, forced_start=(5, 10))
    assert any(t[0] == "match" and t[2] == 321 for t in tokens), "no 321-byte match"
    outputs["implode_edge_original.bin"] = edge
    outputs["implode_edge.bin"] = stream
    members.append(("implode_edge.bin", 6, 6, edge, stream))

    shrink_input = text + b"a" * 300 + text[:1200]
    stream, uses = shrink(shrink_input, clear_after_codes=400)
    assert uses["grow"] >= 1 and uses["clear"] == 1 and uses["kwkwk"] >= 1, uses
    outputs["shrink_original.txt"] = shrink_input
    outputs["shrink.bin"] = stream
    members.append(("shrink.txt", 1, 0, shrink_input, stream))

    for name, data in outputs.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)

    if "--verify" in sys.argv:
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "legacy.zip")
            with open(path, "wb") as f:
                f.write(zip_archive(members))
            for tool in (["7zz", "t", path], ["unzip", "-t", path]):
                if shutil.which(tool[0]):
                    result = subprocess.run(tool, capture_output=True, text=True)
                    print(result.stdout[-600:])
                    if result.returncode != 0:
                        print(result.stderr)
                        sys.exit("%s rejected the fixtures" % tool[0])


if __name__ == "__main__":
    main()

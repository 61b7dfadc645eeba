"""The engine's own PNG pictures (screenshots) read by the test scripts:
8 bits a channel, RGB, RGBA or paletted, every filter. A paletted picture
comes back as RGB, so that a reader never looks the palette up itself."""

import struct
import zlib


def read_png(path):
    """(width, height, channels, rows): each row a bytearray of the pixels'
    channels, 3 (RGB, also for a paletted picture) or 4 (RGBA)."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", b""
    width = height = colour = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 3, 6), (path, depth, colour)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    size = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * size
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - size] if i >= size else 0
            up = previous[i]
            corner = previous[i - size] if i >= size else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    if colour == 3:
        assert len(palette) >= 3, (path, "no palette")
        rows = [bytearray(b"".join(palette[index * 3:index * 3 + 3] for index in line)) for line in rows]
        size = 3
    return width, height, size, rows


def pixel(image, x, y):
    """The (red, green, blue) of a pixel of a picture read_png gave."""
    _, _, channels, rows = image
    return tuple(rows[y][x * channels:x * channels + 3])

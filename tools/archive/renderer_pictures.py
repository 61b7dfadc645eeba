"""The pictures of the engine archive that the hardware renderers draw with,
made here rather than kept as files:

  glstuff/glpart.png    a soft round particle: white, its alpha falling off
                        smoothly from the centre to the edge
  glstuff/glpart2.png   the smooth particle style: a brighter, fuller core
                        with a short soft rim
  glstuff/mirror.png    the tint laid over mirrors: a pale cool grey, mostly
                        transparent
  textures/-noflat-.png the fallback texture "-NOFLAT-" drawn for names that
                        name no texture: a two-tone grey checkerboard, 64 x 64,
                        so that missing textures stand out without glaring; it
                        lies among the textures because only a replacement
                        texture of that name becomes the fallback

Every picture is a 32-bit RGBA PNG written with fixed settings, so the same
script gives the same bytes.
"""

import math
import struct
import zlib


def png(width, height, pixel):
    """A truecolour-with-alpha PNG of pixel(x, y) -> (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def radial(size, alpha_at):
    """White texels whose alpha depends on the distance from the centre,
    0 at the centre and 1 at the middle of an edge."""
    centre = (size - 1) / 2.0

    def pixel(x, y):
        distance = math.hypot(x - centre, y - centre) / (size / 2.0)
        alpha = max(0.0, min(1.0, alpha_at(distance)))
        return (255, 255, 255, int(round(alpha * 255)))

    return png(size, size, pixel)


def soft_particle(distance):
    # A smooth bell that reaches nothing at the edge.
    if distance >= 1.0:
        return 0.0
    falloff = 1.0 - distance * distance
    return falloff * falloff


def smooth_particle(distance):
    # Full inside two thirds of the radius, then a short smooth rim.
    if distance <= 0.65:
        return 1.0
    if distance >= 1.0:
        return 0.0
    t = (distance - 0.65) / 0.35
    return 1.0 - t * t * (3.0 - 2.0 * t)


def checkerboard(x, y):
    light = ((x // 8) + (y // 8)) % 2 == 0
    return (112, 112, 112, 255) if light else (56, 56, 56, 255)


def members():
    """Archive name -> picture bytes."""
    return {
        "glstuff/glpart.png": radial(32, soft_particle),
        "glstuff/glpart2.png": radial(32, smooth_particle),
        "glstuff/mirror.png": png(16, 16, lambda x, y: (200, 208, 224, 40)),
        "textures/-noflat-.png": png(64, 64, checkerboard),
    }

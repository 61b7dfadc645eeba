"""The two foreign skin palettes of the engine archive, spaldoom.lmp and
spalhtic.lmp.

A player skin made for one game family carries the colours of that family's
palette; when it is loaded into a game of the other family the engine maps
every colour of the skin's palette to the nearest colour of the running game's
palette. For that mapping the engine only needs a palette with the right
colour families at the right indices: the exact shades do not matter, since
the nearest-colour search absorbs small differences.

Each palette is therefore described here as a list of ramps:

    (first index, count, colour of the first index, colour of the last index)

and every index of a ramp is a linear blend between its two end colours,
rounded to the nearest integer. The ramps together cover indices 0 to 255
exactly once; generate() checks that. The layouts follow how the two game
families arrange their palettes (a ramp per colour family, mostly from light
to dark for the Doom family and from dark to light for the Heretic family).
The shades are our own choice.
"""

# The Doom family: a handful of single colours first, then ramps per colour
# family, light to dark.
DOOM_RAMPS = [
    (0, 1, (0, 0, 0), (0, 0, 0)),
    (1, 1, (31, 23, 11), (31, 23, 11)),
    (2, 1, (23, 15, 7), (23, 15, 7)),
    (3, 1, (75, 75, 75), (75, 75, 75)),
    (4, 1, (255, 255, 255), (255, 255, 255)),
    (5, 11, (27, 27, 27), (47, 55, 31)),
    (16, 32, (255, 183, 183), (43, 0, 0)),       # flesh and blood
    (48, 32, (255, 235, 223), (67, 47, 35)),     # skin and tan
    (80, 32, (239, 239, 239), (7, 7, 7)),        # grey
    (112, 16, (119, 255, 111), (11, 23, 7)),     # green
    (128, 16, (191, 167, 143), (43, 35, 27)),    # brown
    (144, 8, (159, 159, 127), (79, 79, 59)),     # olive
    (152, 8, (167, 123, 83), (83, 63, 43)),      # light brown
    (160, 8, (255, 255, 115), (223, 179, 0)),    # gold
    (168, 24, (255, 143, 143), (39, 0, 0)),      # red
    (192, 16, (231, 231, 255), (0, 0, 43)),      # blue
    (208, 16, (255, 255, 255), (143, 27, 0)),    # orange
    (224, 8, (255, 255, 155), (255, 231, 31)),   # yellow
    (232, 8, (255, 159, 63), (79, 39, 0)),       # dark orange
    (240, 8, (0, 0, 83), (0, 0, 7)),             # dark blue
    (248, 2, (255, 159, 67), (255, 231, 75)),
    (250, 5, (255, 0, 255), (99, 0, 99)),        # magenta
    (255, 1, (167, 107, 107), (167, 107, 107)),
]

# The Heretic family: a long grey ramp first, then the colour families,
# dark to light.
HERETIC_RAMPS = [
    (0, 1, (2, 2, 2), (2, 2, 2)),
    (1, 35, (6, 6, 6), (255, 255, 255)),         # grey
    (36, 16, (39, 27, 15), (227, 199, 159)),     # tan
    (52, 16, (23, 15, 7), (159, 115, 63)),       # brown
    (68, 16, (35, 39, 23), (179, 187, 131)),     # olive
    (84, 12, (43, 31, 11), (203, 175, 95)),      # dark gold
    (96, 16, (31, 11, 7), (223, 143, 115)),      # flesh
    (112, 24, (15, 27, 7), (139, 227, 107)),     # green
    (136, 24, (71, 43, 0), (255, 255, 87)),      # yellow and gold
    (160, 25, (39, 0, 0), (255, 111, 87)),       # red
    (185, 24, (0, 0, 39), (143, 175, 255)),      # blue
    (209, 16, (27, 7, 35), (203, 139, 219)),     # purple
    (225, 15, (31, 19, 7), (255, 191, 95)),      # orange
    (240, 8, (0, 19, 23), (107, 215, 223)),      # cyan
    (248, 7, (47, 0, 47), (255, 0, 255)),        # magenta
    (255, 1, (255, 255, 255), (255, 255, 255)),
]

PALETTES = {
    "spaldoom.lmp": DOOM_RAMPS,
    "spalhtic.lmp": HERETIC_RAMPS,
}


def _blend(first, last, position, count):
    if count == 1:
        return first
    return tuple(int(a + (b - a) * position / (count - 1) + 0.5) for a, b in zip(first, last))


def generate(ramps):
    """768 bytes: 256 RGB triplets made from the ramps."""
    colours = [None] * 256
    for start, count, first, last in ramps:
        for position in range(count):
            index = start + position
            if index > 255 or colours[index] is not None:
                raise ValueError(f"palette ramp at {start} overlaps or runs past index 255")
            colours[index] = _blend(first, last, position, count)
    missing = [index for index, colour in enumerate(colours) if colour is None]
    if missing:
        raise ValueError(f"palette leaves index {missing[0]} undefined")
    return bytes(channel for colour in colours for channel in colour)


def members():
    """Archive name -> palette bytes, for both palettes."""
    return {name: generate(ramps) for name, ramps in PALETTES.items()}

#!/usr/bin/env python3
"""Writes the rule records of the hq3x and hq4x scalers, one per pattern
with every output of the block resolved, from the rule files kept beside
their sources (src/textures/upscalers/hq3x_rules.txt, hq4x_rules.txt).

    generate_hqx_rules.py <hq3x rules> <hq4x rules> <header to write>

The header holds, for each of the 256 patterns, the block's rules as
hqx::BlockRules (textures/upscalers/hqx_rules.h): the relabelled windows,
the tables and the class selection are applied here, so the scalers'
block writers have nothing left to look up. It also holds the tables as
read, for the tests of their symmetries."""

import re
import sys

KERNELS = {'Mix_3_1', 'Mix_7_1', 'Mix_5_3', 'Mix_1_1', 'Mix_2_1_1', 'Mix_6_1_1', 'Mix_5_2_1', 'Mix_2_3_3',
           'Mix_2_7_7', 'Mix_14_1_1'}


def fail(message):
    sys.exit('generate_hqx_rules.py: ' + message)


def sections(path):
    """The file's [sections] as lists of lines, without comments and blank lines."""
    result = {}
    current = None
    with open(path, encoding='utf-8') as lines:
        for line in lines:
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            heading = re.fullmatch(r'\[(.+)\]', line)
            if heading:
                current = result.setdefault(heading.group(1), [])
            elif current is None:
                fail(f'{path}: a line before the first section: {line}')
            else:
                current.append(line)
    return result


def bit_of(position):
    return position - 1 if position < 5 else position - 2


def differs(pattern, position):
    return (pattern >> bit_of(position)) & 1 == 1


def relabel_pattern(pattern, m):
    relabelled = 0
    for position in range(1, 10):
        if position != 5 and differs(pattern, m[position]):
            relabelled |= 1 << bit_of(position)
    return relabelled


def parse_blend(text):
    """('Copy', (5,)) or ('Mix_3_1', (5, 1))."""
    text = text.strip()
    copy = re.fullmatch(r'P(\d)', text)
    if copy:
        return ('Copy', (int(copy.group(1)),))
    mix = re.fullmatch(r'(Mix_\w+)\(([^)]*)\)', text)
    if not mix or mix.group(1) not in KERNELS:
        fail(f'not a blend: {text}')
    operands = tuple(int(p) for p in re.findall(r'P(\d)', mix.group(2)))
    expected = mix.group(1).count('_')
    if len(operands) != expected:
        fail(f'{text}: {expected} operands expected')
    return (mix.group(1), operands)


def parse_rule(text):
    """(plain blend, pair or None, blend when the pair differs or None)."""
    paired = re.fullmatch(r'if YuvDiffers\(P(\d), P(\d)\): (.+); else (.+)', text.strip())
    if paired:
        return (parse_blend(paired.group(4)), (int(paired.group(1)), int(paired.group(2))),
                parse_blend(paired.group(3)))
    return (parse_blend(text), None, None)


def relabel_blend(blend, m):
    return (blend[0], tuple(m[p] for p in blend[1]))


def relabel_rule(rule, m):
    plain, pair, when_differs = rule
    return (relabel_blend(plain, m), None if pair is None else (m[pair[0]], m[pair[1]]),
            None if when_differs is None else relabel_blend(when_differs, m))


def cxx_blend(blend):
    if blend is None:
        return '{}'
    kernel, operands = blend
    operands = list(operands) + [0] * (3 - len(operands))
    return f'{{Kernel::{kernel}, {operands[0]}, {operands[1]}, {operands[2]}}}'


def cxx_rule(rule):
    plain, pair, when_differs = rule
    if pair is None:
        return f'Rule{{{cxx_blend(plain)}, 0, 0, {{}}}}'
    return f'Rule{{{cxx_blend(plain)}, {pair[0]}, {pair[1]}, {cxx_blend(when_differs)}}}'


def relabelling(numbers):
    m = [0] + [int(n) for n in numbers]
    if len(m) != 10 or sorted(m[1:]) != list(range(1, 10)) or m[5] != 5:
        fail(f'not a relabelling: {numbers}')
    return m


def read_table(lines, name):
    codes = [code for line in lines for code in line.split()]
    if len(lines) != 16 or len(codes) != 256:
        fail(f'the {name} needs 16 rows of 16 codes')
    return codes


def hq3x(path):
    data = sections(path)
    corner_rules = {}
    edge_rules = {}
    for name, rules in (('corner rules', corner_rules), ('edge rules', edge_rules)):
        for line in data[name]:
            code, text = line.split(':', 1)
            rules[code.strip()] = parse_rule(text)
    tables = {'corner': read_table(data['corner table'], 'corner table'),
              'edge': read_table(data['edge table'], 'edge table')}
    for table, rules in ((tables['corner'], corner_rules), (tables['edge'], edge_rules)):
        for code in table:
            if code not in rules:
                fail(f'{path}: code {code} has no rule')
    outputs = {}
    for line in data['relabellings']:
        fields = line.split()
        outputs[(int(fields[0]), int(fields[1]))] = (fields[2], relabelling(fields[3:]))
    # The block's centre is the source pixel itself; all other outputs come
    # from a table.
    if len(outputs) != 8 or (1, 1) in outputs:
        fail(f'{path}: eight outputs around the centre expected')
    blocks = []
    for pattern in range(256):
        block = []
        for row in range(3):
            for column in range(3):
                if (row, column) == (1, 1):
                    block.append((('Copy', (5,)), None, None))
                    continue
                table, m = outputs[(row, column)]
                code = tables[table][relabel_pattern(pattern, m)]
                rules = corner_rules if table == 'corner' else edge_rules
                block.append(relabel_rule(rules[code], m))
        blocks.append(block)
    return tables, blocks


def hq4x(path):
    data = sections(path)
    classes = {}
    for line in data['classes']:
        fields = [f.strip() for f in line.split(';')]
        classes[fields[0]] = [(parse_blend(f), None, None) for f in fields[1:5]]
    for line in data['paired classes']:
        fields = [f.strip() for f in line.split(';')]
        pair = tuple(int(p) for p in re.findall(r'P(\d)', fields[1]))
        if fields[2] == 'all P5':
            when_differs = [('Copy', (5,))] * 4
        else:
            base = re.fullmatch(r'as (K\d+)', fields[2])
            if not base or base.group(1) not in classes:
                fail(f'{path}: {fields[2]}')
            when_differs = [rule[0] for rule in classes[base.group(1)]]
        classes[fields[0]] = [(parse_blend(f), pair, when_differs[i]) for i, f in enumerate(fields[3:7])]
    grids = {}
    for name in ('G1', 'G2'):
        rows = [[cell.strip().split(' / ') for cell in line.split('|')] for line in data['grid ' + name]]
        if len(rows) != 4 or any(len(row) != 4 for row in rows):
            fail(f'{path}: grid {name} needs 4 rows of 4 cells')
        grids[name] = rows
    selection = {}
    for line in data['selection']:
        sides, choice = [f.strip() for f in line.split(';', 1)]
        selection[tuple(sides.split())] = choice

    def select(pattern):
        d = lambda position: differs(pattern, position)
        s = lambda flag: 'D' if flag else 'S'
        key = (s(d(2)), s(d(4)), s(d(1)))
        choice = selection.get((key[0], key[1], 'any'), selection.get(key))
        if choice is None:
            fail(f'{path}: no class for P2 P4 P1 = {key}')
        grid = re.fullmatch(r'grid (G\d) below', choice)
        if grid:
            cell = grids[grid.group(1)][2 * d(3) + d(7)][2 * d(6) + d(8)]
            return cell[1] if len(cell) == 2 and d(9) else cell[0]
        edge = re.fullmatch(
            r'(K\d+) if P(\d) D and P9 S, and either P(\d) S or both P3 and P7 D; otherwise (K\d+)', choice)
        if edge:
            runs_on = d(int(edge.group(2))) and not d(9) and (not d(int(edge.group(3))) or (d(3) and d(7)))
            return edge.group(1) if runs_on else edge.group(4)
        return choice

    quadrants = []
    for line in data['quadrants']:
        name, numbers, stored = [f.strip() for f in line.split(';')]
        place = re.fullmatch(r'\((3 - )?r, (3 - )?c\)', stored)
        if not place:
            fail(f'{path}: {stored}')
        quadrants.append((relabelling(numbers.split()), bool(place.group(1)), bool(place.group(2))))
    if len(quadrants) != 4:
        fail(f'{path}: four quadrants expected')
    top_left_classes = []
    blocks = []
    for pattern in range(256):
        block = [None] * 16
        for m, flip_rows, flip_columns in quadrants:
            name = select(relabel_pattern(pattern, m))
            if name not in classes:
                fail(f'{path}: class {name} is not defined')
            if m == list(range(10)):
                top_left_classes.append(int(name[1:]))
            for index, rule in enumerate(classes[name]):
                r, c = divmod(index, 2)
                row = 3 - r if flip_rows else r
                column = 3 - c if flip_columns else c
                if block[4 * row + column] is not None:
                    fail(f'{path}: output ({row}, {column}) is written twice')
                block[4 * row + column] = relabel_rule(rule, m)
        blocks.append(block)
    return top_left_classes, blocks


def blocks_cxx(name, size, blocks):
    lines = [f'template<unsigned Pattern>\nstruct {name};']
    for pattern, block in enumerate(blocks):
        rules = ',\n\t\t'.join(cxx_rule(rule) for rule in block)
        lines.append(f'template<>\nstruct {name}<{pattern}>\n{{\n\tstatic constexpr BlockRules<{size}> value = {{\n\t\t'
                     f'{rules},\n\t}};\n}};')
    return '\n'.join(lines)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    hq3x_tables, hq3x_blocks = hq3x(sys.argv[1])
    hq4x_classes, hq4x_blocks = hq4x(sys.argv[2])
    header = f'''#pragma once
// Generated by tools/hqx/generate_hqx_rules.py from the hq3x and hq4x rule
// files; do not edit.

#include <cstdint>

#include "textures/upscalers/hqx_rules.h"

namespace hqx::generated
{{

// The hq3x tables as read, by pattern.
inline constexpr char hq3xCornerCodes[257] = "{''.join(hq3x_tables['corner'])}";
inline constexpr char hq3xEdgeCodes[257] = "{''.join(hq3x_tables['edge'])}";

// The class (1-16) of hq4x's top-left quadrant, by pattern.
inline constexpr uint8_t hq4xTopLeftClasses[256] = {{{', '.join(str(c) for c in hq4x_classes)}}};

{blocks_cxx('Hq3xBlock', 9, hq3x_blocks)}

{blocks_cxx('Hq4xBlock', 16, hq4x_blocks)}

}} // namespace hqx::generated
'''
    with open(sys.argv[3], 'w', encoding='utf-8') as out:
        out.write(header)


main()

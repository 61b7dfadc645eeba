#!/usr/bin/env python3
"""Writes src/common/audio/music/replay_gain_filters.cpp: the equal-loudness
filter rows of the replay-gain analysis.

Butterworth rows: the 2nd-order high-pass at 150 Hz, by the bilinear
transform, computed here for every rate.

Yule-Walker rows: the published ReplayGain rows where they exist (48000 down
to 8000 Hz, replay_gain_rows.py). The rates the engine also meets (96000,
88200, 64000, 37800 and 18900 Hz) get rows designed here the same way the
published ones fit the equal-loudness curve: an order-10 IIR filter fitted by
linear least squares (equation error, with the target's phase) to the
published 48000 Hz row's response at the same frequencies in Hz, held at its
20 kHz value above that. Each designed row is checked for stability and its
fit printed.

    tools/music/replay_gain_filters.py > src/common/audio/music/replay_gain_filters.cpp
"""
import cmath
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from replay_gain_rows import PUBLISHED_YULE  # noqa: E402

ORDER = 10
ROWS = [96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 18900, 37800]


def butterworth(rate, cutoff=150.0):
    """b0, a1, b1, a2, b2 of the 2nd-order high-pass."""
    k = math.tan(math.pi * cutoff / rate)
    q = math.sqrt(2.0)
    norm = 1.0 / (1.0 + q * k + k * k)
    b0 = norm
    b1 = -2.0 * norm
    b2 = norm
    a1 = 2.0 * (k * k - 1.0) * norm
    a2 = (1.0 - q * k + k * k) * norm
    return [b0, a1, b1, a2, b2]


def split(row):
    b = [row[0]] + [row[2 * k] for k in range(1, ORDER + 1)]
    a = [1.0] + [row[2 * k - 1] for k in range(1, ORDER + 1)]
    return b, a


def response(b, a, frequency, rate):
    z = cmath.exp(-2j * math.pi * frequency / rate)
    return sum(c * z ** k for k, c in enumerate(b)) / sum(c * z ** k for k, c in enumerate(a))


def solve(matrix, vector):
    n = len(vector)
    m = [row[:] + [vector[i]] for i, row in enumerate(matrix)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col:
                f = m[r][col] / m[col][col]
                for c in range(col, n + 1):
                    m[r][c] -= f * m[col][c]
    return [m[i][n] / m[i][i] for i in range(n)]


def roots(coefficients):
    """Roots of 1 + a1 x^-1 + ... as roots of x^n + a1 x^(n-1) + ... (Durand-Kerner)."""
    n = len(coefficients) - 1
    guesses = [complex(0.4, 0.9) ** k for k in range(n)]
    for _ in range(2000):
        new = []
        for i, g in enumerate(guesses):
            value = sum(c * g ** (n - k) for k, c in enumerate(coefficients))
            denominator = 1
            for j, h in enumerate(guesses):
                if j != i:
                    denominator *= g - h
            new.append(g - value / denominator)
        guesses = new
    return guesses


def design(rate):
    """The order-10 fit to the 48000 Hz row's response at this rate."""
    ref_b, ref_a = split(PUBLISHED_YULE[48000])
    points = 600
    rows, targets, weights = [], [], []
    for i in range(1, points):
        frequency = rate / 2 * i / points
        target = response(ref_b, ref_a, min(frequency, 20000.0), 48000)
        rows.append(frequency)
        targets.append(target)
        weights.append(1.0 if frequency <= 20000.0 else 0.05)
    # Unknowns: b0..b10, a1..a10. Equation error: B(w) - H(w) (A(w) - 1) = H(w).
    n = 2 * ORDER + 1
    normal = [[0.0] * n for _ in range(n)]
    rhs = [0.0] * n
    for frequency, target, weight in zip(rows, targets, weights):
        z = [cmath.exp(-2j * math.pi * frequency / rate * k) for k in range(ORDER + 1)]
        basis = z + [-target * z[k] for k in range(1, ORDER + 1)]
        for part in (lambda c: c.real, lambda c: c.imag):
            vector = [part(c) for c in basis]
            value = part(target)
            for i in range(n):
                rhs[i] += weight * vector[i] * value
                for j in range(n):
                    normal[i][j] += weight * vector[i] * vector[j]
    solution = solve(normal, rhs)
    a = [1.0] + solution[ORDER + 1:]
    # Poles outside the unit circle are reflected inside (the magnitude keeps
    # its shape), then the numerator is fitted again to the stable
    # denominator.
    poles = [p if abs(p) < 1 else 1 / p.conjugate() for p in roots(a)]
    polynomial = [1 + 0j]
    for p in poles:
        polynomial = [c - p * (polynomial[k - 1] if k > 0 else 0) for k, c in enumerate(polynomial + [0j])]
    a = [c.real for c in polynomial]
    normal = [[0.0] * (ORDER + 1) for _ in range(ORDER + 1)]
    rhs = [0.0] * (ORDER + 1)
    for frequency, target, weight in zip(rows, targets, weights):
        z = [cmath.exp(-2j * math.pi * frequency / rate * k) for k in range(ORDER + 1)]
        den = sum(a[k] * z[k] for k in range(ORDER + 1))
        basis = [z[k] / den for k in range(ORDER + 1)]
        for part in (lambda c: c.real, lambda c: c.imag):
            vector = [part(c) for c in basis]
            value = part(target)
            for i in range(ORDER + 1):
                rhs[i] += weight * vector[i] * value
                for j in range(ORDER + 1):
                    normal[i][j] += weight * vector[i] * vector[j]
    b = solve(normal, rhs)
    worst = max(abs(p) for p in roots(a))
    if worst >= 1.0:
        raise SystemExit(f"{rate} Hz: an unstable fit (pole radius {worst:.4f})")
    error = max(abs(20 * math.log10(abs(response(b, a, f, rate)) / abs(t))) for f, t in zip(rows, targets) if f < 16000)
    print(f"{rate} Hz: designed, largest pole radius {worst:.4f}, fit within {error:.2f} dB below 16 kHz",
          file=sys.stderr)
    row = [b[0]]
    for k in range(1, ORDER + 1):
        row += [a[k], b[k]]
    return row


def main():
    yule, butter = [], []
    for rate in ROWS:
        yule.append(PUBLISHED_YULE[rate] if rate in PUBLISHED_YULE else design(rate))
        butter.append(butterworth(rate))
    out = ["// Generated by tools/music/replay_gain_filters.py: the equal-loudness filter",
           "// rows of the replay-gain analysis, one per rate (see the tool for their",
           "// origin). Do not edit.", "",
           '#include "common/audio/music/replay_gain_filters.h"', "",
           "const float ReplayGainYuleCoefficients[ReplayGainRateRows][21] = {"]
    for rate, row in zip(ROWS, yule):
        out.append(f"\t// {rate} Hz")
        out.append("\t{ " + ", ".join(f"{v:.14g}f" for v in row) + " },")
    out += ["};", "", "const float ReplayGainButterCoefficients[ReplayGainRateRows][5] = {"]
    for rate, row in zip(ROWS, butter):
        out.append(f"\t{{ " + ", ".join(f"{v:.14g}f" for v in row) + f" }}, // {rate} Hz")
    out.append("};")
    print("\n".join(out))


if __name__ == "__main__":
    main()

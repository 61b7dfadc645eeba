#pragma once
// The equal-loudness filter rows of the replay-gain analysis
// (replay_gain_filters.cpp, written by tools/music/replay_gain_filters.py).
// Rows by rate: 96000, 88200, 64000, 48000 (and 49716), 44100, 32000, 24000,
// 22050, 16000, 12000, 11025 (and 11111), 8000, 18900, 37800 Hz.

constexpr int ReplayGainRateRows = 14;
// b0, a1, b1, a2, b2 ... a10, b10 of the 10th-order Yule-Walker filter.
extern const float ReplayGainYuleCoefficients[ReplayGainRateRows][21];
// b0, a1, b1, a2, b2 of the 2nd-order Butterworth high-pass at 150 Hz.
extern const float ReplayGainButterCoefficients[ReplayGainRateRows][5];

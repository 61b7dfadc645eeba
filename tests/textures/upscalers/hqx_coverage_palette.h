#pragma once
// Colours around the hqNx visibility thresholds, for the coverage harness and
// its fuzz target: a lattice of Y 100/148/196 (steps of exactly 48), U 114 …
// 142 (steps of exactly 7) and V 122/128/134 (steps of exactly 6), so two of
// them are similar exactly when every field is at most one step apart, and
// chains of three along any field make every similar/different relation
// among the side neighbours possible; and a few colours one past a threshold
// from the lattice's centre column (Y 149, U 120/136, V 121/135). Each entry
// carries the Y, U and V its colour has.

#include <cstdint>

namespace upref
{

struct PaletteColour
{
	uint32_t word;
	int y;
	int u;
	int v;
};

inline constexpr PaletteColour ThresholdPalette[] = {
	{0xFF5B6E4A, 100, 114, 122},
	{0xFF636A4A, 100, 114, 128},
	{0xFF6D654A, 100, 114, 134},
	{0xFF636855, 100, 120, 128},
	{0xFF5B6C57, 100, 121, 122},
	{0xFF646756, 100, 121, 128},
	{0xFF6D6257, 100, 121, 134},
	{0xFF596A63, 100, 128, 121},
	{0xFF5B6963, 100, 128, 122},
	{0xFF636563, 100, 128, 128},
	{0xFF6D6063, 100, 128, 134},
	{0xFF6E5F64, 100, 128, 135},
	{0xFF5B6672, 100, 135, 122},
	{0xFF636271, 100, 135, 128},
	{0xFF6D5D71, 100, 135, 134},
	{0xFF636273, 100, 136, 128},
	{0xFF5B647D, 100, 142, 122},
	{0xFF63607E, 100, 142, 128},
	{0xFF6D5B7E, 100, 142, 134},
	{0xFF8B9E7A, 148, 114, 122},
	{0xFF939A7A, 148, 114, 128},
	{0xFF9D957A, 148, 114, 134},
	{0xFF8B9C87, 148, 121, 122},
	{0xFF949786, 148, 121, 128},
	{0xFF9D9287, 148, 121, 134},
	{0xFF8B9993, 148, 128, 122},
	{0xFF939593, 148, 128, 128},
	{0xFF9D9093, 148, 128, 134},
	{0xFF8B96A2, 148, 135, 122},
	{0xFF9392A1, 148, 135, 128},
	{0xFF9D8DA1, 148, 135, 134},
	{0xFF8B94AD, 148, 142, 122},
	{0xFF9390AE, 148, 142, 128},
	{0xFF9D8BAE, 148, 142, 134},
	{0xFF949694, 149, 128, 128},
	{0xFFBBCEAA, 196, 114, 122},
	{0xFFC3CAAA, 196, 114, 128},
	{0xFFCDC5AA, 196, 114, 134},
	{0xFFBBCCB7, 196, 121, 122},
	{0xFFC4C7B6, 196, 121, 128},
	{0xFFCDC2B7, 196, 121, 134},
	{0xFFBBC9C3, 196, 128, 122},
	{0xFFC3C5C3, 196, 128, 128},
	{0xFFCDC0C3, 196, 128, 134},
	{0xFFBBC6D2, 196, 135, 122},
	{0xFFC3C2D1, 196, 135, 128},
	{0xFFCDBDD1, 196, 135, 134},
	{0xFFBBC4DD, 196, 142, 122},
	{0xFFC3C0DE, 196, 142, 128},
	{0xFFCDBBDE, 196, 142, 134},
	// The centre grey half transparent: similar to it, yet a different word.
	{0x80636563, 100, 128, 128},
};

} // namespace upref

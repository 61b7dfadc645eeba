#include <gtest/gtest.h>

#include <vector>

#include "textures/palette_utilities.h"

namespace
{

// 256 distinct colours: (i, 255 - i, i / 2).
std::vector<uint32_t> DistinctPalette()
{
	std::vector<uint32_t> palette(256);
	for (int i = 0; i < 256; ++i) palette[size_t(i)] = PalEntry(255, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)).d;
	return palette;
}

}

TEST(PaletteUtilities, AverageColor)
{
	const uint32_t pixels[2] = {PalEntry(255, 5, 10, 30).d, PalEntry(0, 15, 30, 50).d};
	PalEntry average = averageColor(pixels, 2, 255);
	EXPECT_EQ(average.r, 63);
	EXPECT_EQ(average.g, 127);
	EXPECT_EQ(average.b, 255);
	EXPECT_EQ(average.a, 255);
	PalEntry plain = averageColor(pixels, 2, 0);
	EXPECT_EQ(plain.r, 10);
	EXPECT_EQ(plain.b, 40);
	PalEntry none = averageColor(nullptr, 0, 255);
	EXPECT_EQ(none.d, PalEntry(0, 255, 255, 255).d);
}

TEST(PaletteUtilities, PerceptualBestColorTies)
{
	std::vector<uint32_t> palette(4);
	palette[0] = PalEntry(0, 100, 100, 100).d;
	palette[1] = PalEntry(0, 110, 100, 100).d;
	palette[2] = PalEntry(0, 90, 100, 100).d;
	palette[3] = PalEntry(0, 200, 0, 0).d;
	// Entries 1 and 2 are equally near to (100, 100, 100) from index 1 on.
	EXPECT_EQ(PTM_BestColor(palette.data(), 100, 100, 100, false, 2.f, 1, 4), 1);
	EXPECT_EQ(PTM_BestColor(palette.data(), 100, 100, 100, true, 2.f, 1, 4), 2);
	EXPECT_EQ(PTM_BestColor(palette.data(), 100, 100, 100, false, 1.f, 0, 4), 0);
	EXPECT_EQ(PTM_BestColor(palette.data(), 190, 10, 0, false, 0.5f, 0, 4), 3);
}

TEST(PaletteUtilities, MakeGoodRemap)
{
	std::vector<uint32_t> palette = DistinctPalette();
	uint8_t remap[256];
	MakeGoodRemap(palette.data(), remap);
	for (int i = 0; i < 256; ++i) EXPECT_EQ(remap[i], i);

	// A twin of entry 0 takes its pixels.
	palette = DistinctPalette();
	palette[77] = palette[0];
	MakeGoodRemap(palette.data(), remap);
	EXPECT_EQ(remap[0], 77);
	EXPECT_EQ(remap[77], 77);

	// Otherwise a duplicate pair a < b is merged and a shows entry 0's colour.
	palette = DistinctPalette();
	palette[200] = palette[30];
	MakeGoodRemap(palette.data(), remap);
	EXPECT_EQ(remap[0], 30);
	EXPECT_EQ(remap[30], 200);
	EXPECT_EQ(palette[30], palette[0]);

	// Differing last light-level entries keep the twin from counting.
	palette = DistinctPalette();
	palette[77] = palette[0];
	uint8_t lastMap[256];
	for (int i = 0; i < 256; ++i) lastMap[i] = uint8_t(i);
	MakeGoodRemap(palette.data(), remap, lastMap);
	EXPECT_EQ(remap[0], 0);
}

TEST(PaletteUtilities, MakeRemap)
{
	std::vector<uint32_t> base = DistinctPalette();
	const uint32_t colors[5] = {base[0], base[40], PalEntry(0, 41, 214, 20).d, base[255], base[9]};
	const uint8_t usable[5] = {1, 1, 1, 1, 0};
	uint8_t remap[5];
	MakeRemap(base.data(), colors, remap, usable, 5);
	// Entry 0 of the game palette is never a target, even for its own colour.
	EXPECT_NE(remap[0], 0);
	EXPECT_EQ(remap[1], 40);
	EXPECT_EQ(remap[2], 41);
	EXPECT_EQ(remap[3], 255);
	EXPECT_EQ(remap[4], 0);
}

TEST(PaletteUtilities, DoBlending)
{
	PalEntry from[2] = {PalEntry(7, 100, 0, 200), PalEntry(9, 0, 0, 0)};
	PalEntry to[2];
	DoBlending(from, to, 2, 255, 255, 255, 0);
	EXPECT_EQ(to[0].d, from[0].d);
	DoBlending(from, to, 2, 10, 20, 30, 256);
	EXPECT_EQ(to[1].d, PalEntry(0, 10, 20, 30).d);
	to[0].a = 55;
	DoBlending(from, to, 2, 255, 0, 0, 128);
	EXPECT_EQ(to[0].r, (255 * 128 + 100 * 128) >> 8);
	EXPECT_EQ(to[0].b, 100);
	EXPECT_EQ(to[0].a, 55);
}

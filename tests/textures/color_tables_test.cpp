#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "support/wad_directory.h"
#include "textures/color_tables.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"
#include "utility/engine_errors.h"

namespace
{

const std::filesystem::path Freedoom2Wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";

std::vector<uint8_t> ReadLump(const std::filesystem::path& wad, const char* name)
{
	for (const auto& entry : testsupport::ReadWadDirectory(wad))
	{
		if (entry.name == name)
		{
			std::vector<uint8_t> data(entry.size);
			std::ifstream file(wad, std::ios::binary);
			file.seekg(entry.position);
			file.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
			return file ? data : std::vector<uint8_t>();
		}
	}
	return {};
}

// A WAD of the given lumps, written into the folder.
std::string WriteWad(const testsupport::TempDir& folder, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& lumps)
{
	std::vector<uint8_t> wad = {'P', 'W', 'A', 'D'};
	auto put32 = [&](std::vector<uint8_t>& out, uint32_t value) {
		for (int i = 0; i < 4; i++) out.push_back(uint8_t(value >> (8 * i)));
	};
	std::vector<uint8_t> body;
	std::vector<uint8_t> directory;
	for (const auto& [name, data] : lumps)
	{
		put32(directory, uint32_t(12 + body.size()));
		put32(directory, uint32_t(data.size()));
		char padded[8] = {};
		memcpy(padded, name.data(), std::min<size_t>(8, name.size()));
		directory.insert(directory.end(), padded, padded + 8);
		body.insert(body.end(), data.begin(), data.end());
	}
	put32(wad, uint32_t(lumps.size()));
	put32(wad, uint32_t(12 + body.size()));
	wad.insert(wad.end(), body.begin(), body.end());
	wad.insert(wad.end(), directory.begin(), directory.end());
	return folder.write("test.wad", wad).string();
}

void BuildFromPalette(const uint8_t* colors)
{
	GPalette.Init(TTABLE_Count, nullptr);
	GPalette.SetPalette(colors, -1);
	PalEntry palette[256];
	memcpy(palette, GPalette.GameColors, sizeof(palette));
	palette[0] = 0;
	BuildTransTable(palette);
}

TEST(ColorTables, FreedoomPaletteFillsTheCubes)
{
	const std::vector<uint8_t> playpal = ReadLump(Freedoom2Wad, "PLAYPAL");
	if (playpal.size() < 768)
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	BuildFromPalette(playpal.data());
	for (size_t i = 0; i < sizeof(RGB32k); i++)
	{
		ASSERT_GE(RGB32k[i], 1) << i;
		ASSERT_LE(RGB32k[i], 254) << i;
	}
	for (size_t i = 0; i < sizeof(RGB256k); i++)
	{
		ASSERT_GE(RGB256k[i], 1) << i;
		ASSERT_LE(RGB256k[i], 254) << i;
	}
	for (int c = 0; c < 256; c++)
	{
		ASSERT_EQ(AlphaColorPack[0][c], 0u) << c;
	}
	// The cubes hold exactly the matcher's picks.
	for (int i = 0; i < 32768; i++)
	{
		const int r = i >> 10, g = (i >> 5) & 31, b = i & 31;
		ASSERT_EQ(RGB32k[i], paletteMatcher.PickColor(r * 8 + r / 4, g * 8 + g / 4, b * 8 + b / 4)) << i;
	}
	for (int i = 0; i < 262144; i += 7)
	{
		const int r = i >> 12, g = (i >> 6) & 63, b = i & 63;
		ASSERT_EQ(RGB256k[i], paletteMatcher.PickColor(r * 4 + r / 16, g * 4 + g / 16, b * 4 + b / 16)) << i;
	}
	EXPECT_EQ(RGB32k[31 * 1024 + 31 * 32 + 31], paletteMatcher.PickColor(255, 255, 255));
	EXPECT_EQ(RGB256k[63 * 4096 + 63 * 64 + 63], paletteMatcher.PickColor(255, 255, 255));
	EXPECT_EQ(RGB32k[16 * 1024 + 8 * 32 + 4], paletteMatcher.PickColor(132, 66, 33));
}

TEST(ColorTables, PackedColoursAndTheirVariants)
{
	// Entry 1 black, entry 2 white, entry 255 a second pure white that the
	// cubes must never pick.
	uint8_t colors[768] = {};
	for (int i = 3; i < 255; i++)
	{
		colors[3 * i] = uint8_t(i);
		colors[3 * i + 1] = 0;
		colors[3 * i + 2] = uint8_t(255 - i);
	}
	memset(colors + 6, 255, 3);
	memset(colors + 765, 255, 3);
	BuildFromPalette(colors);
	EXPECT_EQ(RGB32k[32767], 2);
	EXPECT_EQ(RGB256k[262143], 2);
	memset(colors + 6, 0, 3);
	BuildFromPalette(colors);
	EXPECT_NE(RGB32k[32767], 255) << "entry 255 is never stored";
	EXPECT_NE(RGB256k[262143], 255);

	memset(colors + 6, 255, 3);
	BuildFromPalette(colors);
	EXPECT_EQ(AlphaColorPack[64][2], (1020u << 20) | (1020u << 10) | 1020u);
	EXPECT_EQ(AlphaColorPack[32][100], (uint32_t(32 * 100 >> 4) << 20) | (uint32_t(32 * 155 >> 4) << 10));
	EXPECT_EQ(AlphaColorPackInverse[64][1], AlphaColorPack[64][2] & AlphaColorPackReduction) << "inverted black";
	EXPECT_EQ(AlphaColorPackCoarse[0], AlphaColorPack[0]);
	EXPECT_EQ(AlphaColorPackCoarse[64], AlphaColorPack[64]);
	EXPECT_EQ(AlphaColorPackCoarse[17][100], AlphaColorPack[17][100] & AlphaColorPackReduction);
	EXPECT_NE(AlphaColorPackCoarse[1][2], AlphaColorPack[1][2]) << "the low red and blue bits are cleared";
	// Two levels summing to 64 mix without a carry between the fields.
	const uint32_t mix = AlphaColorPack[16][2] + AlphaColorPack[48][1];
	EXPECT_EQ(mix >> 20, 255u);
	EXPECT_EQ((mix >> 10) & 1023, 255u);
	EXPECT_EQ(mix & 1023, 255u);
}

class PaletteStartup : public ::testing::Test
{
protected:
	void TearDown() override
	{
		R_DeinitColormaps();
		fileSystem.DeleteAll();
	}

	bool Load(const std::vector<std::string>& paths)
	{
		std::vector<std::string> names = paths;
		return fileSystem.InitMultipleFiles(names);
	}
};

TEST_F(PaletteStartup, ReadsTheGamePalette)
{
	if (!std::filesystem::exists(Freedoom2Wad))
	{
		GTEST_SKIP() << "freedoom2.wad is not installed";
	}
	ASSERT_TRUE(Load({Freedoom2Wad.string()}));
	InitPalette();
	const std::vector<uint8_t> playpal = ReadLump(Freedoom2Wad, "PLAYPAL");
	ASSERT_GE(playpal.size(), 768u);
	EXPECT_EQ(GPalette.SourceColors[200], PalEntry(255, playpal[600], playpal[601], playpal[602]));
	EXPECT_EQ(GPalette.NumTranslationTables(), unsigned(TTABLE_Count));
	// The colour tables wait for something that needs them: the first
	// texture conversion builds them, from the palette of this start.
	EXPECT_TRUE(TransTablePending.load());
	const uint8_t* cube = ColorCube256k();
	EXPECT_FALSE(TransTablePending.load());
	EXPECT_EQ(cube[0], paletteMatcher.PickColor(0, 0, 0));
	EXPECT_EQ(RGB32k[0], paletteMatcher.PickColor(0, 0, 0));
	EXPECT_EQ(AlphaColorPack[64][0], 0u) << "entry 0 is packed as transparent black";
	// The palette the colour matcher and the texture conversions read has the
	// transparent entry too; the source palette keeps the lump's colour.
	EXPECT_EQ(paletteMatcher.Palette, GPalette.GameColors);
	EXPECT_EQ(uint32_t(GPalette.GameColors[0]), 0u);
	EXPECT_EQ(GPalette.SourceColors[0], PalEntry(255, playpal[0], playpal[1], playpal[2]));
	EXPECT_EQ(GPalette.GameColors[1], GPalette.SourceColors[1]);
}

TEST_F(PaletteStartup, ShortLumpsAreReported)
{
	testsupport::TempDir folder;
	ASSERT_TRUE(Load({WriteWad(folder, {{"PLAYPAL", std::vector<uint8_t>(700, 1)}})}));
	try
	{
		InitPalette();
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "InitPalette: PLAYPAL holds 700 bytes, fewer than the 768 of one palette");
	}
	fileSystem.DeleteAll();

	// A colormap shorter than its 32 light levels would be read past its end:
	// it is reported and start-up goes on as without one.
	std::vector<uint8_t> playpal(768);
	for (int i = 0; i < 768; i++) playpal[i] = uint8_t(i / 3);
	for (size_t size : { size_t(100), size_t(384), size_t(8191) })
	{
		std::vector<uint8_t> colormap(size);
		for (size_t i = 0; i < size; i++) colormap[i] = uint8_t(i);
		testsupport::TempDir second;
		ASSERT_TRUE(Load({WriteWad(second, {{"PLAYPAL", playpal}, {"COLORMAP", colormap}})}));
		PrintCapture capture;
		InitPalette();
		EXPECT_EQ(capture.Take(), "COLORMAP lump is too short (" + std::to_string(size) + " bytes) and is ignored\n");
		EXPECT_FALSE(GPalette.GlobalBrightmapPresent) << size;
		EXPECT_EQ(SpecialColormaps.Size(), 6u) << "the colormaps are still set up";
		fileSystem.DeleteAll();
	}

	// A whole colormap whose every level keeps colour 100 marks it fullbright.
	std::vector<uint8_t> colormap(8192);
	for (int i = 0; i < 8192; i++) colormap[size_t(i)] = uint8_t(i % 256 == 100 ? 100 : 0);
	testsupport::TempDir third;
	ASSERT_TRUE(Load({WriteWad(third, {{"PLAYPAL", playpal}, {"COLORMAP", colormap}})}));
	InitPalette();
	EXPECT_TRUE(GPalette.GlobalBrightmapPresent);
	EXPECT_EQ(GPalette.GlobalBrightmap.IndexMap[100], GPalette.WhiteColorIndex);
}

}

// Colormap set-up: the colormap lumps and their blends, sector colormap
// names, the special colormaps with the player's invulnerability colours, and
// the desaturation maps.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "textures/palette.h"
#include "textures/special_colormaps.h"

namespace
{

using Lumps = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Colour i is (i, 255 - i, i / 2): every entry different.
std::vector<uint8_t> TestPlaypal()
{
	std::vector<uint8_t> colors(768);
	for (int i = 0; i < 256; i++)
	{
		colors[size_t(i) * 3] = uint8_t(i);
		colors[size_t(i) * 3 + 1] = uint8_t(255 - i);
		colors[size_t(i) * 3 + 2] = uint8_t(i / 2);
	}
	return colors;
}

bool SameMap(const FSpecialColormap& a, const FSpecialColormap& b)
{
	return memcmp(a.Colormap, b.Colormap, sizeof(a.Colormap)) == 0 &&
		memcmp(a.GrayscaleToColor, b.GrayscaleToColor, sizeof(a.GrayscaleToColor)) == 0 &&
		memcmp(a.ColorizeStart, b.ColorizeStart, sizeof(a.ColorizeStart)) == 0 &&
		memcmp(a.ColorizeEnd, b.ColorizeEnd, sizeof(a.ColorizeEnd)) == 0;
}

class Colormaps : public ::testing::Test
{
protected:
	void TearDown() override
	{
		FBaseCVar::DisableCallbacks();
		cl_customizeinvulmap = false;
		cl_custominvulmapcolor1 = 0x00001a;
		cl_custominvulmapcolor2 = 0xa6a67a;
		R_DeinitColormaps();
		fileSystem.DeleteAll();
	}

	// Mounts PLAYPAL and the given lumps as one WAD and runs the palette
	// start-up on it.
	void StartUp(const Lumps& lumps)
	{
		testsupport::WadBuilder wad;
		wad.lump("PLAYPAL", TestPlaypal());
		for (const auto& [name, data] : lumps)
		{
			wad.lump(name, data);
		}
		std::vector<std::string> names = { folder.write("colormaps.wad", wad.build()).string() };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
		InitPalette();
	}

	testsupport::TempDir folder;
};

TEST_F(Colormaps, LumpsBlendsAndSectorNames)
{
	// The first light level of BLUISH shows colour 10 everywhere: (10, 245, 5).
	std::vector<uint8_t> bluish(8192, 10);
	std::vector<uint8_t> older(8192, 200);
	StartUp({ { "C_START", {} }, { "BLUISH", older }, { "TINY", std::vector<uint8_t>(100, 50) }, { "BLUISH", bluish },
		{ "WATERMAP", bluish }, { "C_END", {} } });

	ASSERT_EQ(colormapLumps.Size(), 4u) << "the default, TINY, the newer BLUISH and WATERMAP";
	EXPECT_EQ(colormapLumps[0].lump, -1);
	EXPECT_EQ(strncmp(colormapLumps[1].name, "TINY", 8), 0);
	EXPECT_EQ(colormapLumps[1].blend, PalEntry(0u)) << "a lump under 256 bytes keeps blend 0";
	EXPECT_EQ(strncmp(colormapLumps[2].name, "BLUISH", 8), 0);
	EXPECT_EQ(colormapLumps[2].lump, fileSystem.CheckNumForName("BLUISH", FileSys::ns_colormaps));
	// The palette averages (127, 127, 63) give a brightness below 245, the
	// largest channel of (10, 245, 5), which therefore becomes 255.
	EXPECT_EQ(colormapLumps[2].blend, PalEntry(255, 10 * 255 / 245, 255, 5 * 255 / 245));

	struct Case
	{
		const char* name;
		int expected;
	};
	const Case cases[] = {
		{ "COLORMAP", 0 },
		{ "colormap", 0 },
		{ "NOSUCH", 0 },
		{ "", 0 },
		{ "bluish", 2 },
		{ "WATERMAP", 3 },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(R_ColormapNumForName(c.name), c.expected) << c.name;
	}
	EXPECT_EQ(R_BlendForColormap(2), uint32_t(colormapLumps[2].blend));
	EXPECT_EQ(R_BlendForColormap(0x80112233), 0x80112233u) << "a colour stays a colour";
	EXPECT_EQ(R_BlendForColormap(99), 0u);

	R_DeinitColormaps();
	fileSystem.DeleteAll();
	StartUp({});
	EXPECT_EQ(uint32_t(R_ColormapNumForName("WATERMAP")), 0x80004FA5u) << "the fog colour without a WATERMAP lump";
	EXPECT_EQ(R_ColormapNumForName("NOSUCH"), 0);
}

TEST_F(Colormaps, BuiltInMapsAndDesaturation)
{
	StartUp({});
	ASSERT_EQ(SpecialColormaps.Size(), 6u);
	// Gold runs from black to (1.5, 0.75, 0) of full brightness.
	const FSpecialColormap& gold = SpecialColormaps[GOLDCOLORMAP];
	EXPECT_EQ(gold.GrayscaleToColor[0], PalEntry(0, 0, 0, 0));
	EXPECT_EQ(gold.GrayscaleToColor[255], PalEntry(0, 255, 191, 0));
	EXPECT_EQ(gold.GrayscaleToColor[100], PalEntry(0, 150, 75, 0));
	// Inverse runs from white to black.
	const FSpecialColormap& inverse = SpecialColormaps[REALINVERSECOLORMAP];
	EXPECT_EQ(inverse.GrayscaleToColor[0], PalEntry(0, 255, 255, 255));
	EXPECT_EQ(inverse.GrayscaleToColor[255], PalEntry(0, 0, 0, 0));
	// Every colormap entry is a real palette index, never the transparent 0.
	for (const FSpecialColormap& map : SpecialColormaps)
	{
		for (uint8_t index : map.Colormap) ASSERT_NE(index, 0);
	}
	// Row 0 is the plain nearest-colour map, which is the identity here.
	for (int c = 1; c < 255; c++) ASSERT_EQ(DesaturationMap(0)[c], c) << c;
	// Row 30 pulls colour 200 (200, 55, 100) nearly to its grey level 108.
	const PalEntry desaturated = GPalette.GameColors[DesaturationMap(30)[200]];
	EXPECT_LT(std::abs(desaturated.r - 108) + std::abs(desaturated.g - 108), 200 - 55);

	// Values are clamped to 0..2 and found again within float precision;
	// entry 0 is never handed out.
	const int added = AddSpecialColormap(GPalette.GameColors, 0, 0, 0, 3.0f, 1, 0.5f);
	EXPECT_EQ(added, 6);
	EXPECT_FLOAT_EQ(SpecialColormaps[6].ColorizeEnd[0], 2.f);
	EXPECT_EQ(AddSpecialColormap(GPalette.GameColors, 0, 0, 0, 2.5f, 1, 0.5f), added);
	EXPECT_EQ(AddSpecialColormap(nullptr, 1, 1, 1, 0, 0, 0), REALINVERSECOLORMAP);
	EXPECT_EQ(AddSpecialColormap(nullptr, 0, 0, 0, 0, 0, 1.25f), 7);
}

// The desaturation rows are built when first read, from the palette the
// special colormaps were made with last: a new palette must bring new rows.
TEST(DesaturationMaps, FollowTheLastPalette)
{
	PalEntry palette[256];
	for (int i = 0; i < 256; i++) palette[i] = PalEntry(255, uint8_t(i), uint8_t(i), uint8_t(i));
	palette[7] = PalEntry(255, 250, 0, 0);
	SpecialColormaps.Clear();
	InitSpecialColormaps(palette);
	// A grey ramp: pure red desaturated fully lands on its grey level.
	EXPECT_EQ(DesaturationMap(0)[7], 7);
	EXPECT_EQ(DesaturationMap(30)[7], 75);

	palette[7] = PalEntry(255, 0, 250, 0);
	SpecialColormaps.Clear();
	InitSpecialColormaps(palette);
	EXPECT_EQ(DesaturationMap(0)[7], 7);
	EXPECT_EQ(DesaturationMap(30)[7], 137);
	SpecialColormaps.Clear();
}

TEST_F(Colormaps, TextPalettesAreReadToo)
{
	std::string jasc = "JASC-PAL\n0100\n256\n";
	for (int i = 0; i < 256; i++)
	{
		jasc += std::to_string(255 - i) + " " + std::to_string(i) + " 7\n";
	}
	testsupport::WadBuilder wad;
	wad.lump("PLAYPAL", jasc);
	std::vector<std::string> names = { folder.write("jasc.wad", wad.build()).string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	InitPalette();
	EXPECT_EQ(GPalette.SourceColors[10], PalEntry(255, 245, 10, 7));
	EXPECT_EQ(SpecialColormaps.Size(), 6u);
}

TEST_F(Colormaps, InvulnerabilityColoursFollowTheSettings)
{
	StartUp({});
	ASSERT_EQ(SpecialColormaps.Size(), 6u);
	EXPECT_TRUE(SameMap(SpecialColormaps[INVERSECOLORMAP], SpecialColormaps[REALINVERSECOLORMAP]));

	FBaseCVar::EnableCallbacks();
	cl_custominvulmapcolor1 = 0x102030;
	EXPECT_TRUE(SameMap(SpecialColormaps[INVERSECOLORMAP], SpecialColormaps[REALINVERSECOLORMAP]))
		<< "a colour changes nothing while the customisation is off";

	cl_customizeinvulmap = true;
	const FSpecialColormap& custom = SpecialColormaps[INVERSECOLORMAP];
	EXPECT_FLOAT_EQ(custom.ColorizeStart[0], 0x10 / 128.f);
	EXPECT_FLOAT_EQ(custom.ColorizeEnd[2], 0x7a / 128.f);
	// Channels count against 128, so 0x10 shows as 0x10 / 128 × 255.
	EXPECT_EQ(custom.GrayscaleToColor[0], PalEntry(0, 31, 63, 95));
	EXPECT_EQ(custom.GrayscaleToColor[255], PalEntry(0, 255, 255, 243));
	cl_custominvulmapcolor2 = 0x404040;
	EXPECT_EQ(SpecialColormaps[INVERSECOLORMAP].GrayscaleToColor[255], PalEntry(0, 127, 127, 127))
		<< "a colour change applies while the customisation is on";

	cl_customizeinvulmap = false;
	EXPECT_TRUE(SameMap(SpecialColormaps[INVERSECOLORMAP], SpecialColormaps[REALINVERSECOLORMAP]));
}

} // namespace

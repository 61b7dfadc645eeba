// The software colormaps on the freedoom game data (COLORMAP and PLAYPAL of
// freedoom2.wad), and the shade tables, which need no game data.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "textures/color_tables.h"
#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapinfo/level_info.h"
#include "render/software/colormaps.h"
#include "render/software/shade_tables.h"
#include "render/software/software_renderer.h"
#include "support/console_commands.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/special_colormaps.h"

namespace
{

const std::filesystem::path Freedoom2 = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";

std::vector<uint8_t> LumpBytes(const char* name)
{
	const int lump = fileSystem.CheckNumForName(name);
	if (lump < 0) return {};
	const FileSys::FileData data = fileSystem.ReadFile(lump);
	return std::vector<uint8_t>(data.bytes(), data.bytes() + data.size());
}

// A row of a colormap as the model computes it from the game palette: each
// palette colour, desaturated, faded towards the fade colour by row × 8 of
// 256 and tinted by the light colour, matched to the nearest palette entry.
std::vector<uint8_t> ModelRow(PalEntry light, PalEntry fade, int desaturation, int row)
{
	std::vector<uint8_t> entries(256);
	const int amount = desaturation * 256 / 255;
	for (int j = 0; j < 256; j++)
	{
		const PalEntry color = GPalette.GameColors[j];
		int r = color.r, g = color.g, b = color.b;
		if (amount != 0)
		{
			const int grey = (r * 77 + g * 143 + b * 37) >> 8;
			r = (grey * amount + r * (256 - amount)) >> 8;
			g = (grey * amount + g * (256 - amount)) >> 8;
			b = (grey * amount + b * (256 - amount)) >> 8;
		}
		const int weight = row * 8;
		r = (fade.r * weight + r * (256 - weight)) >> 8;
		g = (fade.g * weight + g * (256 - weight)) >> 8;
		b = (fade.b * weight + b * (256 - weight)) >> 8;
		if (uint32_t(light) != 0x00FFFFFF)
		{
			// c × 256 / 255 of each light channel.
			r = (r * (light.r * 256 / 255)) >> 8;
			g = (g * (light.g * 256 / 255)) >> 8;
			b = (b * (light.b * 256 / 255)) >> 8;
		}
		entries[size_t(j)] = uint8_t(BestColor(GPalette.GameColors, r, g, b, paletteMatcher.FirstIndex, 255));
	}
	return entries;
}

class SoftwareColormaps : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!std::filesystem::exists(Freedoom2))
		{
			GTEST_SKIP() << "freedoom2.wad is not installed";
		}
		Mount({ Freedoom2.string() });
	}
	void TearDown() override
	{
		DeinitSWColorMaps();
		R_DeinitColormaps();
		fileSystem.DeleteAll();
	}

	void Mount(std::vector<std::string> files)
	{
		DeinitSWColorMaps();
		fileSystem.DeleteAll();
		ASSERT_TRUE(fileSystem.InitMultipleFiles(files));
		InitPalette();
		// The drawers read the colour tables, which a drawing start builds at once.
		EnsureTransTables();
		swrenderer::R_InitShadeMaps();
		InitSWColorMaps();
	}

	static int ListLength()
	{
		int length = 0;
		for (FDynamicColormap* c = &normalColormap; c != nullptr; c = c->next.load())
		{
			length++;
		}
		return length;
	}
};

} // namespace

TEST_F(SoftwareColormaps, TheBaseColormapIsTheLumpInTheGamePalette)
{
	const std::vector<uint8_t> lump = LumpBytes("COLORMAP");
	ASSERT_GE(lump.size(), 8192u);
	uint8_t unremap[256] = {};
	for (int i = 0; i < 256; i++)
	{
		unremap[GPalette.IndexRemap[i]] = uint8_t(i);
	}
	// Colour 0 of the lump (black, most of the darkest rows) is the game
	// palette's black too, not index 0: that is the transparent index, which
	// the present pass shows as a hole.
	for (int row = 0; row < 32; row++)
	{
		for (int c = 0; c < 256; c++)
		{
			const uint8_t source = lump[size_t(row * 256 + unremap[c])];
			ASSERT_EQ(colormapTable.maps[row * 256 + c], GPalette.IndexRemap[source]) << "row " << row << " colour " << c;
			ASSERT_NE(colormapTable.maps[row * 256 + c], 0) << "row " << row << " colour " << c;
		}
	}
	EXPECT_EQ(normalColormap.maps, colormapTable.maps);
	EXPECT_EQ(uint32_t(normalColormap.lightColor), 0x00FFFFFFu);
	EXPECT_EQ(uint32_t(normalColormap.fadeColor), 0u);
	EXPECT_EQ(0, memcmp(fullbrightColormap.maps, colormapTable.maps, 8192));
	EXPECT_NE(fullbrightColormap.maps, colormapTable.maps);
	ASSERT_EQ(swSpecialColormaps.Size(), SpecialColormaps.Size());
	EXPECT_EQ(swSpecialColormaps[0].maps, SpecialColormaps[0].Colormap);
}

// A colormap lump of the game data (between C_START and C_END) is a block
// of the table behind the base colormap, and none of its entries is the
// transparent index either, the one for texel 0 included.
TEST_F(SoftwareColormaps, AColormapLumpIsABlockWithoutTheTransparentIndex)
{
	testsupport::TempDir folder;
	std::vector<uint8_t> lump(33 * 256);
	for (size_t i = 0; i < lump.size(); i++)
	{
		// Black in every other entry, as dark rows are.
		lump[i] = (i & 1) != 0 ? 0 : uint8_t(i % 256);
	}
	const auto wad = folder.write("colormaps.wad",
		testsupport::WadBuilder().marker("C_START").lump("GREYMAP", lump).marker("C_END").build());
	Mount({ Freedoom2.string(), wad.string() });
	ASSERT_EQ(ColormapTableBlocks(), 2);
	const uint8_t* block = colormapTable.maps + 8192;
	for (int i = 0; i < 8192; i++)
	{
		ASSERT_NE(block[i], 0) << "entry " << i;
	}
	EXPECT_EQ(block[1], GPalette.IndexRemap[0]);
	EXPECT_EQ(block[31 * 256 + 2], GPalette.IndexRemap[2]);
}

TEST_F(SoftwareColormaps, PlainWhiteLightIsTheNormalColormap)
{
	EXPECT_EQ(GetSpecialLights(0x00FFFFFF, 0, 0), &normalColormap);
	EXPECT_EQ(ListLength(), 1);
}

TEST_F(SoftwareColormaps, ANewCombinationIsBuiltOnceAndFollowsTheModel)
{
	struct Case
	{
		uint32_t light;
		uint32_t fade;
		int desaturation;
	};
	const Case cases[] = { { 0x00FF8040, 0x00000000, 0 }, { 0x00FFFFFF, 0x00204060, 0 }, { 0x0080FF80, 0x00101010, 128 } };
	int length = ListLength();
	for (const Case& test : cases)
	{
		FDynamicColormap* colormap = GetSpecialLights(test.light, test.fade, test.desaturation);
		ASSERT_NE(colormap, nullptr);
		EXPECT_EQ(GetSpecialLights(test.light, test.fade, test.desaturation), colormap);
		EXPECT_EQ(ListLength(), ++length);
		EXPECT_EQ(normalColormap.next.load(), colormap) << "inserted right after the head";
		for (int row : { 0, 13, 31 })
		{
			const std::vector<uint8_t> expected = ModelRow(test.light, test.fade, test.desaturation, row);
			for (int j = 0; j < 256; j++)
			{
				ASSERT_EQ(colormap->maps[row * 256 + j], expected[size_t(j)])
					<< std::hex << test.light << " row " << std::dec << row << " entry " << j;
			}
		}
	}
}

TEST_F(SoftwareColormaps, ThreadsAskingForOneNewCombinationShareOneRecord)
{
	constexpr int ThreadCount = 6;
	std::atomic<bool> go{false};
	std::vector<FDynamicColormap*> found(ThreadCount);
	std::vector<std::thread> threads;
	for (int i = 0; i < ThreadCount; i++)
	{
		threads.emplace_back([&, i] {
			while (!go.load())
			{
			}
			found[size_t(i)] = GetSpecialLights(0x00FF0000, 0x00000010, 7);
		});
	}
	go = true;
	for (std::thread& thread : threads)
	{
		thread.join();
	}
	for (FDynamicColormap* colormap : found)
	{
		EXPECT_EQ(colormap, found[0]);
	}
	EXPECT_EQ(ListLength(), 2);
}

TEST_F(SoftwareColormaps, ChangingTheColourClampsAndSkipsEqualValues)
{
	FDynamicColormap* colormap = GetSpecialLights(0x00FF8080, 0, 0);
	colormap->ChangeColor(0x0080FF80, 300);
	EXPECT_EQ(colormap->desaturation, 255);
	EXPECT_EQ(uint32_t(colormap->lightColor), 0x0080FF80u);
	EXPECT_EQ(colormap->maps[5], ModelRow(0x0080FF80, 0, 255, 0)[5]);

	// A changed value rebuilds the table; the same values leave it alone.
	colormap->maps[0] = 0xEE;
	colormap->ChangeColor(0x0080FF80, 255);
	EXPECT_EQ(colormap->maps[0], 0xEE);
	colormap->ChangeFade(0);
	EXPECT_EQ(colormap->maps[0], 0xEE);
	colormap->ChangeColorFade(0x0080FF80, 0);
	EXPECT_EQ(colormap->maps[0], 0xEE);
	colormap->ChangeFade(0x00303030);
	EXPECT_EQ(colormap->maps[0], ModelRow(0x0080FF80, 0x00303030, 255, 0)[0]);
}

TEST_F(SoftwareColormaps, RebuildingAllLightsGivesOnlyTablelessColormapsTheirRows)
{
	FDynamicColormap* tableless = GetSpecialLights(0x00FF8080, 0x00102030, 50);
	FDynamicColormap* kept = GetSpecialLights(0x008080FF, 0, 0);
	delete[] tableless->maps;
	tableless->maps = nullptr;
	kept->maps[0] = 0xEE;
	uint8_t* const normalMaps = normalColormap.maps;
	FDynamicColormap::RebuildAllLights();
	ASSERT_NE(tableless->maps, nullptr);
	for (int row : { 0, 17, 31 })
	{
		const std::vector<uint8_t> expected = ModelRow(0x00FF8080, 0x00102030, 50, row);
		EXPECT_EQ(std::vector<uint8_t>(tableless->maps + row * 256, tableless->maps + (row + 1) * 256), expected)
			<< "row " << row;
	}
	EXPECT_EQ(kept->maps[0], 0xEE) << "a colormap with a table is left as it is";
	EXPECT_EQ(normalColormap.maps, normalMaps);
}

TEST_F(SoftwareColormaps, TestCommandsPrintTheirUsageAndChangeTheNormalColormap)
{
	{
		PrintCapture printed;
		testsupport::RunCommand("testfade");
		EXPECT_EQ(printed.Take(), "testfade <color>\n");
		testsupport::RunCommand("testcolor");
		EXPECT_EQ(printed.Take(), "testcolor <color> [desaturation]\n");
	}
	testsupport::RunCommand("testcolor \"ff 80 40\" 100");
	EXPECT_EQ(uint32_t(normalColormap.lightColor) & 0xFFFFFF, 0xFF8040u);
	EXPECT_EQ(normalColormap.desaturation, 100);
	testsupport::RunCommand("testcolor \"40 80 ff\"");
	EXPECT_EQ(uint32_t(normalColormap.lightColor) & 0xFFFFFF, 0x4080FFu);
	EXPECT_EQ(normalColormap.desaturation, 100) << "one argument keeps the desaturation";
	testsupport::RunCommand("testfade \"10 20 30\"");
	EXPECT_EQ(uint32_t(normalColormap.fadeColor) & 0xFFFFFF, 0x102030u);

	// Built again, the tables are plain and so is the colormap over them.
	InitSWColorMaps();
	EXPECT_EQ(normalColormap.desaturation, 0);
	EXPECT_EQ(GetSpecialLights(0x00FFFFFF, 0, 0), &normalColormap);
}

TEST_F(SoftwareColormaps, AShortMapinfoColormapIsMadeFromThePalette)
{
	// 4000 bytes hold fewer than the 32 rows the table needs.
	testsupport::TempDir folder;
	std::vector<uint8_t> shortLump(4000, 7);
	const auto wad = folder.write("short.wad", testsupport::WadBuilder().lump("SHORTMAP", shortLump).build());
	Mount({ Freedoom2.string(), wad.string() });

	testsupport::Developer developer;
	PrintCapture printed;
	SetDefaultColormap("SHORTMAP");
	EXPECT_NE(printed.Text().find("Make colormap\n"), std::string::npos);
	for (int row : { 0, 31 })
	{
		const std::vector<uint8_t> expected = ModelRow(0x00FFFFFF, 0, 0, row);
		for (int j = 0; j < 256; j++)
		{
			ASSERT_EQ(colormapTable.maps[row * 256 + j], expected[size_t(j)]) << "row " << row << " entry " << j;
		}
	}

	// A lump of full length is taken as it is.
	std::vector<uint8_t> full(8192, 4);
	const auto fullWad = folder.write("full.wad", testsupport::WadBuilder().lump("FULLMAP", full).build());
	Mount({ Freedoom2.string(), fullWad.string() });
	SetDefaultColormap("FULLMAP");
	EXPECT_EQ(colormapTable.maps[31 * 256 + 9], GPalette.IndexRemap[4]);
}

TEST_F(SoftwareColormaps, ALevelsFadeAndColormapReachTheNormalColormap)
{
	const std::vector<uint8_t> base(colormapTable.maps, colormapTable.maps + 8192);
	FSoftwareRenderer renderer;
	level_info_t info;
	FLevelLocals level;
	level.info = &info;

	// A fade colour rebuilds the base colormap towards it.
	level.fadeto = 0x00204060;
	renderer.SetColormap(&level);
	EXPECT_EQ(normalColormap.maps, colormapTable.maps);
	EXPECT_EQ(uint32_t(normalColormap.fadeColor), 0x00204060u);
	for (int row : { 0, 16, 31 })
	{
		const std::vector<uint8_t> expected = ModelRow(0x00FFFFFF, 0x00204060, 0, row);
		for (int j = 0; j < 256; j++)
		{
			ASSERT_EQ(normalColormap.maps[row * 256 + j], expected[size_t(j)]) << "row " << row << " entry " << j;
		}
	}

	// Without one the fade table (COLORMAP unless MAPINFO names another)
	// comes back, and a tinted normal colormap returns to white.
	normalColormap.ChangeColor(0x00FF8080, 40);
	level.fadeto = 0;
	renderer.SetColormap(&level);
	EXPECT_EQ(uint32_t(normalColormap.lightColor), 0x00FFFFFFu);
	EXPECT_EQ(normalColormap.desaturation, 0);
	EXPECT_EQ(0, memcmp(colormapTable.maps, base.data(), 8192));

	// A MAPINFO colormap too short for 32 rows is made from the palette.
	testsupport::TempDir folder;
	const auto wad = folder.write("short.wad", testsupport::WadBuilder().lump("SHORTMAP", std::vector<uint8_t>(4000, 7)).build());
	Mount({ Freedoom2.string(), wad.string() });
	level.globalcolormap = 1;
	info.Colormap = "SHORTMAP";
	renderer.SetColormap(&level);
	const std::vector<uint8_t> expected = ModelRow(0x00FFFFFF, 0, 0, 31);
	EXPECT_EQ(std::vector<uint8_t>(colormapTable.maps + 31 * 256, colormapTable.maps + 32 * 256), expected);
	level.info = nullptr;
}

TEST(ShadeTables, EntriesAreAlphasScaledByTableAndRow)
{
	swrenderer::R_InitShadeMaps();
	struct Case
	{
		int table;
		int row;
		int pixel;
		int alpha;
	};
	const Case cases[] = { { 0, 0, 255, 64 }, { 15, 31, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 127, 32 }, { 8, 0, 255, 32 } };
	for (const Case& test : cases)
	{
		EXPECT_EQ(swrenderer::shadetables[(test.table * 32 + test.row) * 256 + test.pixel], test.alpha)
			<< "table " << test.table << " row " << test.row << " pixel " << test.pixel;
	}
	for (int i = 0; i < 16; i++)
	{
		const FDynamicColormap& record = swrenderer::ShadeFakeColormap[i];
		EXPECT_EQ(record.maps, swrenderer::shadetables + i * 8192);
		EXPECT_EQ(record.desaturation, -1);
		EXPECT_EQ(uint32_t(record.lightColor), 0xFFFFFFFFu);
		EXPECT_EQ(uint32_t(record.fadeColor), 0xFF000000u);
	}
	EXPECT_EQ(swrenderer::identitymap[200], 200);
	EXPECT_EQ(swrenderer::identitycolormap.maps, swrenderer::identitymap);
}

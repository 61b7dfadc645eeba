#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filesystem/files.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "utility/engine_errors.h"

namespace
{

// Entry i is the gray (i, i, i), so the nearest colour of a gray is itself.
void SetGrayPalette(int transparentIndex = -1)
{
	uint8_t colors[768];
	for (int i = 0; i < 256; i++)
	{
		colors[3 * i] = colors[3 * i + 1] = colors[3 * i + 2] = uint8_t(i);
	}
	GPalette.Init(TTABLE_Count, nullptr);
	GPalette.SetPalette(colors, transparentIndex);
}

FRemapTable Tinted(uint8_t red)
{
	FRemapTable table;
	table.MakeIdentity();
	table.TargetColors[1] = PalEntry(255, red, 0, 0);
	return table;
}

class Palette : public ::testing::Test
{
protected:
	void SetUp() override { SetGrayPalette(); }
};

TEST(BestColorTest, NearestWithTiesToTheEarlierEntry)
{
	PalEntry palette[4] = {PalEntry(255, 0, 0, 0), PalEntry(255, 10, 10, 10), PalEntry(255, 20, 20, 20),
		PalEntry(255, 10, 10, 10)};
	EXPECT_EQ(BestColor(palette, 15, 15, 15, 0, 4), 1) << "equal distance to 1 and 2";
	EXPECT_EQ(BestColor(palette, 10, 10, 10, 2, 4), 3) << "exact match from the first position";
	EXPECT_EQ(BestColor(palette, 255, 255, 255, 0, 3), 2);
	const uint8_t map[4] = {3, 2, 1, 0};
	EXPECT_EQ(BestColor(palette, 0, 0, 0, 1, 4, map), 0) << "positions go through the index map";
	EXPECT_EQ(BestColor(palette, 9, 9, 9, 5, 5), 5) << "an empty range keeps the first position";
}

TEST_F(Palette, SetPaletteDerivesItsTables)
{
	EXPECT_EQ(GPalette.WhiteColorIndex, 254) << "entry 255 is never the white one";
	EXPECT_EQ(GPalette.BlackColorIndex, 0);
	EXPECT_EQ(GPalette.GrayToIndex[128], 128);
	EXPECT_EQ(GPalette.GrayToIndex[255], 254);
	EXPECT_EQ(GPalette.GrayToIndex[0], 1) << "the matcher skips the transparent entry";
	EXPECT_EQ(GPalette.LuminanceTable.IndexMap[255], 255) << "the weights add up to 257";
	EXPECT_EQ(GPalette.LuminanceTable.TargetColors[0], PalEntry(0u));
	EXPECT_EQ(GPalette.GrayRampTable.TargetColors[7], PalEntry(255, 7, 7, 7));
	EXPECT_EQ(GPalette.IceTable.TargetColors[255], PalEntry(255, 148, 148, 172));
	EXPECT_EQ(GPalette.IceTable.IndexMap[255], paletteMatcher.PickColor(148, 148, 172));
	FRemapTable* identity = GPalette.TranslationToTable(0);
	ASSERT_NE(identity, nullptr);
	EXPECT_TRUE(identity->Disabled);
	EXPECT_TRUE(identity->IsIdentity());
	EXPECT_EQ(identity->TargetColors[9], PalEntry(255, 9, 9, 9));

	SetGrayPalette(5);
	EXPECT_EQ(GPalette.GameColors[5], PalEntry(0u));
	EXPECT_EQ(GPalette.SourceColors[5], PalEntry(255, 5, 5, 5));
	EXPECT_EQ(GPalette.LuminanceTable.IndexMap[5], 0);
	EXPECT_EQ(GPalette.LuminanceTable.TargetColors[5].r, 0);
	EXPECT_EQ(GPalette.TranslationToTable(0)->TargetColors[5], PalEntry(0u));
}

TEST_F(Palette, EqualColoursShareOneStoredCopy)
{
	FRemapTable first = Tinted(200);
	FRemapTable second = Tinted(200);
	second.IndexMap[3] = 77;
	const unsigned before = GPalette.NumStoredRemaps();
	FRemapTable* stored = GPalette.AddRemap(&first);
	EXPECT_EQ(GPalette.AddRemap(&second), stored);
	EXPECT_EQ(GPalette.NumStoredRemaps(), before + 1);
	EXPECT_EQ(stored->StoreIndex, int(before));
	EXPECT_NE(stored, &first) << "the store keeps its own copy";

	FRemapTable disabled = Tinted(200);
	disabled.Disabled = true;
	EXPECT_NE(GPalette.AddRemap(&disabled), stored) << "the disabled flag counts";
	EXPECT_EQ(GPalette.AddRemap(nullptr), GPalette.TranslationToTable(0));
}

TEST_F(Palette, StoreTranslationFindsEqualEntries)
{
	FRemapTable tables[6];
	for (int i = 0; i < 6; i++)
	{
		tables[i] = Tinted(uint8_t(10 + i));
	}
	const FTranslationID last = GPalette.AddTranslation(7, tables, 6);
	EXPECT_EQ(last.index(), (7 << 16) | 5);
	FRemapTable again = Tinted(15);
	EXPECT_EQ(GPalette.StoreTranslation(7, &again).index(), (7 << 16) | 5);
	EXPECT_EQ(GPalette.NumTranslations(7), 6u);
	FRemapTable fresh = Tinted(99);
	EXPECT_EQ(GPalette.StoreTranslation(7, &fresh).index(), (7 << 16) | 6);
	EXPECT_EQ(GPalette.TranslationToTable((7 << 16) | 6)->TargetColors[1].r, 99);
	EXPECT_EQ(GPalette.AddTranslation(7, tables, 0).GetEntry(), 0) << "an empty block";
}

TEST_F(Palette, TranslationToTableOfIdsWithoutATable)
{
	FRemapTable* identity = GPalette.TranslationToTable(0);
	EXPECT_EQ(GPalette.TranslationToTable(127 << 16), identity);
	EXPECT_EQ(GPalette.TranslationToTable((3 << 16) | 4000), identity);
	EXPECT_EQ(GPalette.TranslationToTable(1 << 30), nullptr) << "luminosity translations";
	EXPECT_EQ(GPalette.TranslationToTable((1 << 30) | 5), nullptr);
}

TEST_F(Palette, UpdateAndCopyPlaceTablesWithGaps)
{
	FRemapTable red = Tinted(255);
	GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_Players, 3), &red);
	ASSERT_EQ(GPalette.NumTranslations(TTABLE_Players), 4u);
	EXPECT_EQ(GPalette.TranslationToTable(FTranslationID::Make(TTABLE_Players, 1)), nullptr) << "a skipped position";
	FRemapTable* stored = GPalette.TranslationToTable(FTranslationID::Make(TTABLE_Players, 3));
	ASSERT_NE(stored, nullptr);
	EXPECT_EQ(stored->TargetColors[1].r, 255);

	GPalette.CopyTranslation(FTranslationID::Make(TTABLE_ScriptAdded, 2), FTranslationID::Make(TTABLE_Players, 3));
	EXPECT_EQ(GPalette.TranslationToTable(FTranslationID::Make(TTABLE_ScriptAdded, 2)), stored);

	FRemapTable other = Tinted(1);
	EXPECT_EQ(GPalette.StoreTranslation(TTABLE_Players, &other).GetEntry(), 4) << "gaps equal nothing";
}

TEST_F(Palette, TableNumbersOutsideTheTablesAreRefused)
{
	PrintCapture capture;
	FRemapTable red = Tinted(255);
	const unsigned stored = GPalette.NumStoredRemaps();
	GPalette.UpdateTranslation(FTranslationID::Make(200, 0), &red);
	EXPECT_NE(capture.Take().find("UpdateTranslation: translation table 200 does not exist"), std::string::npos);
	EXPECT_EQ(GPalette.AddTranslation(12, &red, 1).index(), 0);
	EXPECT_EQ(GPalette.StoreTranslation(-1, &red).index(), 0);
	GPalette.CopyTranslation(FTranslationID::Make(100, 0), FTranslationID::Make(0, 0));
	const std::string printed = capture.Take();
	EXPECT_NE(printed.find("AddTranslation: translation table 12"), std::string::npos);
	EXPECT_NE(printed.find("StoreTranslation: translation table -1"), std::string::npos);
	EXPECT_NE(printed.find("CopyTranslation: translation table 100"), std::string::npos);
	EXPECT_EQ(GPalette.NumStoredRemaps(), stored) << "nothing was stored";
	EXPECT_EQ(GPalette.NumTranslationTables(), unsigned(TTABLE_Count));
}

TEST_F(Palette, AFullTableRaisesAnError)
{
	FRemapTable table = Tinted(5);
	for (int i = 0; i < 65535; i++)
	{
		GPalette.AddTranslation(TTABLE_Players, &table, 1);
	}
	ASSERT_EQ(GPalette.NumTranslations(TTABLE_Players), 65535u);
	EXPECT_EQ(GPalette.StoreTranslation(TTABLE_Players, &table).GetEntry(), 0) << "an equal entry is still found";
	FRemapTable fresh = Tinted(6);
	try
	{
		GPalette.StoreTranslation(TTABLE_Players, &fresh);
		FAIL() << "no error";
	}
	catch (const CRecoverableError& error)
	{
		EXPECT_STREQ(error.GetMessage(), "Too many ZOVAVIVO translations");
	}
}

TEST_F(Palette, IdentityAndEquality)
{
	FRemapTable table;
	table.MakeIdentity();
	EXPECT_TRUE(table.IsIdentity());
	FRemapTable other = table;
	other.IndexMap[4] = 5;
	EXPECT_FALSE(other.IsIdentity());
	EXPECT_TRUE(other == table) << "index maps are not compared";
	other.TargetColors[200].g = 1;
	EXPECT_FALSE(other == table);
	other.EntryCount = 100;
	table.EntryCount = 100;
	EXPECT_TRUE(other == table) << "only the entries in use";
}

TEST_F(Palette, GlobalBrightmapMarksColoursThatNeverDarken)
{
	std::vector<uint8_t> colormap(32 * 256);
	for (int level = 0; level < 32; level++)
	{
		for (int j = 0; j < 256; j++)
		{
			colormap[level * 256 + j] = uint8_t(j == 100 && level > 0 ? 50 : j);
		}
	}
	GPalette.GenerateGlobalBrightmapFromColormap(colormap.data(), 32);
	EXPECT_TRUE(GPalette.GlobalBrightmapPresent);
	EXPECT_EQ(GPalette.GlobalBrightmap.IndexMap[200], GPalette.WhiteColorIndex);
	EXPECT_EQ(GPalette.GlobalBrightmap.TargetColors[200], PalEntry(255, 255, 255, 255));
	EXPECT_EQ(GPalette.GlobalBrightmap.IndexMap[100], GPalette.BlackColorIndex) << "darkens with the light";
	EXPECT_EQ(GPalette.GlobalBrightmap.TargetColors[100], PalEntry(255, 0, 0, 0));
	EXPECT_EQ(GPalette.GlobalBrightmap.IndexMap[9], GPalette.BlackColorIndex) << "near black";
	EXPECT_EQ(GPalette.GlobalBrightmap.IndexMap[10], GPalette.WhiteColorIndex);

	SetGrayPalette();
	EXPECT_FALSE(GPalette.GlobalBrightmapPresent) << "Init clears it";
}

TEST_F(Palette, DetermineTranslucencyProbesTheMap)
{
	FileSys::FileReader closed;
	EXPECT_EQ(GPalette.DetermineTranslucency(closed), 255);

	std::vector<uint8_t> shortMap(1000, 7);
	FileSys::FileReader shortReader;
	ASSERT_TRUE(shortReader.OpenMemory(shortMap.data(), int64_t(shortMap.size())));
	EXPECT_EQ(GPalette.DetermineTranslucency(shortReader), 255);

	// Black is entry 0 and white entry 254 of the gray palette.
	std::vector<uint8_t> map(65536, 0);
	map[0 * 256 + 254] = 100;
	map[254 * 256 + 0] = 255;
	FileSys::FileReader reader;
	ASSERT_TRUE(reader.OpenMemory(map.data(), int64_t(map.size())));
	EXPECT_EQ(GPalette.DetermineTranslucency(reader), -100) << "white over black stays white: additive";
	map[254 * 256 + 0] = 128;
	FileSys::FileReader second;
	ASSERT_TRUE(second.OpenMemory(map.data(), int64_t(map.size())));
	EXPECT_EQ(GPalette.DetermineTranslucency(second), 100);
}

}

// The game's translations: standard remaps, player tables, blood colours,
// TRNSLATE lumps, and the savegame form of script-made tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/serializer.h"
#include "support/text_search.h"
#include "texture_fixture.h"
#include "textures/game_hooks.h"
#include "textures/game_translations.h"
#include "textures/translation_serializer.h"
#include "utility/engine_errors.h"

namespace
{

using namespace texturetest;
using testsupport::Contains;

class GameTranslations : public TextureLoadFixture
{
protected:
	void SetUp() override
	{
		TextureLoadFixture::SetUp();
		textureGameHooks.GameType = [] { return 1; };
		R_InitTranslationTables();
	}
	void TearDown() override
	{
		textureGameHooks.GameType = nullptr;
		customTranslationMap.Clear();
		StaticClearSerializeTranslationsData();
		TextureLoadFixture::TearDown();
	}

	std::string ParseError()
	{
		PrintCapture capture;
		try
		{
			R_ParseTrnslate();
		}
		catch (const CRecoverableError& error)
		{
			return error.GetMessage();
		}
		return "";
	}
};

TEST_F(GameTranslations, StandardRemapsAndIce)
{
	const FRemapTable* green = GPalette.TranslationToTable(FTranslationID::Make(TTABLE_Standard, 0));
	ASSERT_NE(green, nullptr);
	for (int i = 0; i < 16; i++)
	{
		EXPECT_EQ(green->IndexMap[0x70 + i], 0x60 + i);
		EXPECT_EQ(green->TargetColors[0x70 + i], PalEntry(255, GPalette.GameColors[0x60 + i].r,
													  GPalette.GameColors[0x60 + i].g, GPalette.GameColors[0x60 + i].b));
	}
	EXPECT_EQ(GPalette.TranslationToTable(FTranslationID::Make(TTABLE_Standard, 2))->IndexMap[0x75], 0x25);
	EXPECT_EQ(GPalette.TranslationToTable(R_FindCustomTranslation(FName("Ice")))->IndexMap[100], GPalette.IceTable.IndexMap[100]);
	EXPECT_EQ(GPalette.NumTranslations(TTABLE_Players), 9u);
	EXPECT_EQ(GPalette.NumTranslations(TTABLE_PlayerCorpses), 32u);
}

TEST_F(GameTranslations, PlayerRemapsOfSkinsAndColourSets)
{
	FRemapTable table;
	PlayerSkinColors none;
	MakePlayerRemaps(nullptr, none, &table, nullptr, nullptr, 0.5f, 0.5f, 0.5f);
	EXPECT_TRUE(table.Disabled) << "a skin range of 0..0 recolours nothing";

	PlayerSkinColors skin;
	skin.RangeStart = 112;
	skin.RangeEnd = 127;
	PlayerColorSetColors set;
	set.FirstColor = 112;
	set.LastColor = 127;
	MakePlayerRemaps(&set, skin, &table, nullptr, nullptr, 0.5f, 0.5f, 0.5f);
	EXPECT_TRUE(table.Disabled) << "a colour set onto itself changes nothing";
	for (int i = 112; i <= 127; i++) EXPECT_EQ(table.IndexMap[i], i);

	set.FirstColor = 32;
	set.LastColor = 47;
	MakePlayerRemaps(&set, skin, &table, nullptr, nullptr, 0.5f, 0.5f, 0.5f);
	EXPECT_FALSE(table.Disabled);
	EXPECT_EQ(table.IndexMap[112], 32);
	EXPECT_EQ(table.IndexMap[127], 47);

	// From the colour alone, Doom's shading keeps the remaps inside the
	// palette and the colours opaque.
	MakePlayerRemaps(nullptr, skin, &table, nullptr, nullptr, 0.f, 1.f, 1.f);
	EXPECT_FALSE(table.Disabled);
	EXPECT_EQ(table.TargetColors[112].a, 255);
	EXPECT_GT(table.TargetColors[112].r, table.TargetColors[112].b) << "a red player";
}

TEST_F(GameTranslations, BloodColoursAreKeptOncePerColour)
{
	const FTranslationID first = CreateBloodTranslation(PalEntry(0, 0, 255, 0));
	EXPECT_EQ(first.GetTable(), TTABLE_Blood);
	EXPECT_GE(first.GetEntry(), 1) << "entry 0 is no colour's";
	EXPECT_EQ(CreateBloodTranslation(PalEntry(128, 0, 255, 0)), first) << "alpha does not count";
	EXPECT_NE(CreateBloodTranslation(PalEntry(0, 0, 0, 255)), first);
}

TEST_F(GameTranslations, TrnslateLumps)
{
	struct Case
	{
		const char* text;
		const char* message;
	};
	const Case cases[] = {
		{ "Later:Earlier = \"0:1=2:3\"\nEarlier = \"0:1=2:3\"", "Base translation 'Earlier' not found in 'Later'" },
		{ "Seven:7 = \"0:1=2:3\"", "Translation must be in the range [0,6]" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.text);
		ASSERT_TRUE(MountFiles({ { { "TRNSLATE", Text(c.text) } } }));
		EXPECT_TRUE(Contains(ParseError(), c.message));
		fileSystem.DeleteAll();
	}

	std::vector<uint8_t> palette(768);
	for (int i = 0; i < 768; i++) palette[size_t(i)] = uint8_t(255 - i / 3);
	ASSERT_TRUE(MountFiles({ { { "MYPAL", palette },
		{ "TRNSLATE", Text("Base:0 = \"1:1=2:2\"\nDerived:Base = \"MYPAL\", 16, \"3:3=4:4\"\nBroken = \"9:x\", \"5:5=6:6\"") } } }));
	EXPECT_EQ(ParseError(), "");
	const int derived = R_FindCustomTranslation(FName("Derived"));
	ASSERT_GE(derived, 0);
	EXPECT_EQ(FTranslationID::fromInt(derived).GetTable(), TTABLE_TrnslateLump);
	const FRemapTable* table = GPalette.TranslationToTable(derived);
	EXPECT_EQ(table->IndexMap[1], 2) << "from Base";
	const int base = R_FindCustomTranslation(FName("Base"));
	ASSERT_GE(base, 0);
	EXPECT_EQ(GPalette.TranslationToTable(base)->IndexMap[0x70], 0x60) << "from standard remap 0";
	EXPECT_EQ(table->IndexMap[3], 4);
	EXPECT_EQ(table->TargetColors[16], PalEntry(255, 255, 255, 255)) << "MYPAL's colour 0 lands at 16";
	EXPECT_EQ(table->TargetColors[17], PalEntry(255, 254, 254, 254));
	const int broken = R_FindCustomTranslation(FName("Broken"));
	ASSERT_GE(broken, 0) << "a bad range is reported and skipped";
	EXPECT_EQ(GPalette.TranslationToTable(broken)->IndexMap[5], 6);
}

TEST_F(GameTranslations, ScriptTablesTravelWithSavegames)
{
	FRemapTable levelTable;
	levelTable.MakeIdentity();
	levelTable.IndexMap[10] = 20;
	levelTable.TargetColors[10] = PalEntry(255, 20, 40, 60);
	GPalette.UpdateTranslation(FTranslationID::Make(TTABLE_LevelScript, 3), &levelTable);
	PalEntry colors[256];
	for (int i = 0; i < 256; i++) colors[i] = PalEntry(255, uint8_t(i), 0, 0);
	const FTranslationID user = AddScriptTranslation(colors);
	EXPECT_EQ(user.GetTable(), TTABLE_ScriptAdded);
	EXPECT_EQ(AddScriptTranslation(colors), user) << "an identical table is reused";

	FSerializer writer;
	ASSERT_TRUE(writer.OpenWriter());
	StaticSerializeTranslations(writer);
	const std::string json = writer.GetOutput();
	writer.Close();

	// A fresh start: the tables are made anew before the level is read.
	GPalette.Init(TTABLE_Count, nullptr);
	FSerializer reader;
	ASSERT_TRUE(reader.OpenReader(json.data(), json.size()));
	StaticSerializeTranslations(reader);
	reader.Close();
	EXPECT_EQ(GPalette.TranslationToTable(FTranslationID::Make(TTABLE_LevelScript, 3))->IndexMap[10], 20) << json;
	const int remapped = RemapUserTranslation(user.index());
	EXPECT_EQ(FTranslationID::fromInt(remapped).GetTable(), TTABLE_ScriptAdded);
	EXPECT_EQ(GPalette.TranslationToTable(remapped)->TargetColors[200], colors[200]);
	EXPECT_EQ(RemapUserTranslation(0x30001), 0x30001) << "other tables are left alone";

	const std::string hostile = "{\"translations\":[{\"index\":4294967295,\"numentries\":99999,\"remap\":[1]}],"
		"\"usertranslations\":[{\"index\":70000}]}";
	FSerializer bad;
	ASSERT_TRUE(bad.OpenReader(hostile.data(), hostile.size()));
	PrintCapture capture;
	StaticSerializeTranslations(bad);
	bad.Close();
	EXPECT_TRUE(Contains(capture.Text(), "Savegame translation index 4294967295 is out of range and is skipped\n"))
		<< capture.Text();
	EXPECT_TRUE(Contains(capture.Text(), "Savegame translation index 70000 is out of range and is skipped\n"));
	EXPECT_LT(GPalette.NumTranslations(TTABLE_LevelScript), 100u) << "no table grew to the index";
}

TEST_F(GameTranslations, ScriptPlayerTranslationBounds)
{
	struct Case
	{
		int table;
		int index;
		int player;
		bool valid;
	};
	const Case cases[] = {
		{ 1, 0, 0, true }, { 11, 65534, 7, true }, { -1, 0, 0, false }, { 12, 0, 0, false }, { 1, -1, 0, false },
		{ 1, 65535, 0, false }, { 1, 0, -1, false }, { 1, 0, 8, false },
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(SetScriptPlayerTranslation(c.table, c.index, c.player, nullptr), c.valid)
			<< c.table << ", " << c.index << ", " << c.player;
	}
}

} // namespace

// The automap's shapes: the engine archive's arrows through the game
// definition, the missing-arrow stop, and shape lumps good and bad.

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../level/mapinfo_support.h"
#include "../../objects/objects_support.h"
#include "support/level_builder.h"
#include "ui/automap/automap.h"

using mapinfotest::Lumps;

namespace
{

class AutomapShapes : public mapinfotest::MapInfoTest
{
protected:
	void TearDown() override
	{
		for (TArray<mline_t>* shape : { &MapArrow, &CheatMapArrow, &CheatKey, &EasyKey }) shape->Clear();
		MapInfoTest::TearDown();
	}

	// The error text of reading the lump as a shape, empty when it read.
	static std::string ShapeError(const char* lumpName, TArray<mline_t>& lines)
	{
		try
		{
			AM_ParseArrow(lines, lumpName);
		}
		catch (const CRecoverableError& error)
		{
			return error.what();
		}
		return "";
	}

	static void ExpectLine(const mline_t& line, double ax, double ay, double bx, double by)
	{
		EXPECT_DOUBLE_EQ(line.a.x, ax);
		EXPECT_DOUBLE_EQ(line.a.y, ay);
		EXPECT_DOUBLE_EQ(line.b.x, bx);
		EXPECT_DOUBLE_EQ(line.b.y, by);
	}
};

} // namespace

TEST_F(AutomapShapes, EngineArchiveArrowsThroughTheGameDefinition)
{
	std::vector<std::string> archive = { std::string(VELMOR_SOURCE_DIR) + "/data/velmor/" };
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = { "game-DoomChex", "game-Doom" };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(archive, &filter));
	G_ParseMapInfo("mapinfo/doom2.txt");
	ASSERT_STREQ(gameinfo.maparrow.GetChars(), "maparrows/arrow.txt");

	EXPECT_NO_THROW(AM_StaticInit());
	ASSERT_EQ(MapArrow.Size(), 7u);
	// The shaft, from tail to tip, in units of 18 map units.
	ExpectLine(MapArrow[0], -0.875 * 18, 0, 18, 0);
	ExpectLine(MapArrow[6], -0.625 * 18, 0, -0.875 * 18, -0.25 * 18);
	ASSERT_EQ(CheatMapArrow.Size(), 11u);
	ExpectLine(CheatMapArrow[10], -0.5 * 18, -0.25 * 18, -0.25 * 18, 0);
	// The key shapes: a key, and a key in a diamond.
	ASSERT_EQ(CheatKey.Size(), 7u);
	ExpectLine(CheatKey[4], -0.1 * 18, 0, 0.6 * 18, 0);
	ASSERT_EQ(EasyKey.Size(), 11u);
	ExpectLine(EasyKey[0], 0, 0.75 * 18, 0.75 * 18, 0);
}

TEST_F(AutomapShapes, MarkDigitsAreFoundWhateverTheirUse)
{
	Mount(Lumps{ { "ARROW", "(1, 0), (-1, 0)\n" } });
	gameinfo.maparrow = "ARROW";
	TexMan.Init();
	FTextureID made[10];
	for (int i = 0; i < 10; i++)
	{
		const std::string name = "AMMNUM" + std::to_string(i);
		// A digit defined as a wall texture still numbers the marks.
		const ETextureType use = i == 7 ? ETextureType::Wall : ETextureType::MiscPatch;
		made[i] = TexMan.AddGameTexture(std::make_unique<FGameTexture>(name.c_str(), use));
	}
	AM_StaticInit();
	for (int i = 0; i < 10; i++) EXPECT_EQ(MarkNumbers[i], made[i]) << i;
	TexMan.DeleteAll();
	for (FTextureID& digit : MarkNumbers) digit = FTextureID();
}

TEST_F(AutomapShapes, GameDefinitionWithoutAnArrowStops)
{
	struct Case
	{
		const char* maparrow;
	};
	// No name at all, and a name that finds no lump: both leave no arrow.
	const Case cases[] = { { "" }, { "NOSHAPE" } };
	Mount(Lumps{ { "KEYSHAPE", "(0, 0), (1, 1)\n" } });
	for (const Case& c : cases)
	{
		gameinfo.maparrow = c.maparrow;
		gameinfo.cheatKey = "KEYSHAPE";
		// The first fatal error ends the process's life, so each is raised in
		// a child of its own.
		EXPECT_EXIT(
			{
				try
				{
					AM_StaticInit();
				}
				catch (const CFatalError& error)
				{
					_exit(strcmp(error.what(), "No automap arrow defined") == 0 ? 3 : 4);
				}
				_exit(5);
			},
			testing::ExitedWithCode(3), "")
			<< "'" << c.maparrow << "'";
	}
}

TEST_F(AutomapShapes, ShapeLinesAreScaledAndFoundByShortName)
{
	Mount(Lumps{ { "ARROW", "// comment\n(1, 0), (-0.5, 0.25)\n(0,0),(2,-1)\n" },
		{ "KEYSHAPE", "(0.5, -1), (2, 0.25)" }, { "EMPTY", "" } });
	gameinfo.maparrow = "ARROW";
	gameinfo.cheatmaparrow = "";
	gameinfo.cheatKey = "KEYSHAPE";
	gameinfo.easyKey = "EMPTY";
	AM_StaticInit();
	ASSERT_EQ(MapArrow.Size(), 2u);
	ExpectLine(MapArrow[0], 18, 0, -9, 4.5);
	ExpectLine(MapArrow[1], 0, 0, 36, -18);
	EXPECT_EQ(CheatMapArrow.Size(), 0u);
	ASSERT_EQ(CheatKey.Size(), 1u);
	ExpectLine(CheatKey[0], 9, -18, 36, 4.5);
	EXPECT_EQ(EasyKey.Size(), 0u);

	// A second start-up begins afresh instead of appending.
	AM_StaticInit();
	EXPECT_EQ(MapArrow.Size(), 2u);
}

TEST_F(AutomapShapes, LevelSetUpMakesStartsAndDestroysTheAutomap)
{
	Mount(Lumps{ { "ARROW", "(1, 0), (-1, 0)\n" } });
	gameinfo.maparrow = "ARROW";
	AM_StaticInit();
	objectstest::StartRegistry();
	testsupport::LevelBuilder level;
	level.Box(0, 0, 1000, 500, level.AddSector(0, 128));
	level.Finish();
	DAutomap* made = AM_Create(&level.level);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->Level, &level.level);
	EXPECT_DOUBLE_EQ(made->scale_mtof, 0.2);
	made->LevelInit();
	EXPECT_DOUBLE_EQ(made->max_x, 1000);
	EXPECT_EQ(made->markpoints[0].X, -1);
	made->Destroy();
	EXPECT_TRUE(made->Flags & FlagDestroyed);
	objectstest::FreeAllObjects();
	objectstest::StopRegistry();
}

TEST_F(AutomapShapes, MalformedShapeLinesGiveTheLumpAndLine)
{
	const char* const texts[] = {
		"(0, 0), (1, 1)\n(1, 2), (3)\n",
		"(0, 0), (1, 1)\n(1 2), (3, 4)\n",
		"(0, 0), (1, 1)\n[1, 2], (3, 4)\n",
		"(0, 0), (1, 1)\n(x, 2), (3, 4)\n",
		"(0, 0), (1, 1)\n(1, 2) (3, 4)\n",
		"(0, 0), (1, 1)\n(1, 2), (3, 4\n",
		"(0, 0), (1, 1)\n(1, 2),\n",
	};
	for (const char* text : texts)
	{
		Mount(Lumps{ { "BADSHAPE", text } });
		TArray<mline_t> lines;
		const std::string error = ShapeError("BADSHAPE", lines);
		EXPECT_NE(error.find("BADSHAPE"), std::string::npos) << text << error;
		EXPECT_NE(error.find("line 2"), std::string::npos) << text << error;
	}
}

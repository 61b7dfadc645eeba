// TERRAIN: terrains and splashes, redefinition with and without modify,
// friction, flats and the game conditionals.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/terrain.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"

namespace
{
class TerrainTypes : public ::testing::Test
{
protected:
	void TearDown() override
	{
		Terrains.Clear();
		Splashes.Clear();
		FlatTerrainTable.Clear();
		gameinfo = gameinfo_t();
	}

	std::string Load(const std::string& text)
	{
		testsupport::WadBuilder wad;
		if (!text.empty()) wad.lump("TERRAIN", text);
		else wad.lump("OTHER", "x");
		std::vector<std::string> paths = { dir.write("terrain.wad", wad.build()).string() };
		EXPECT_TRUE(fileSystem.InitMultipleFiles(paths));
		try
		{
			P_InitTerrainTypes();
		}
		catch (const CRecoverableError& error)
		{
			return error.what();
		}
		return "";
	}

	testsupport::TempDir dir;
};
} // namespace

TEST_F(TerrainTypes, WithoutALumpOnlySolidExists)
{
	EXPECT_EQ(Load(""), "");
	ASSERT_EQ(Terrains.Size(), 1u);
	EXPECT_EQ(P_FindTerrain(FName("Solid")), 0);
	EXPECT_EQ(P_GetTerrainName(-1), FName("Null"));
	EXPECT_EQ(P_GetTerrainName(1), FName("Null"));
	for (uint16_t entry : FlatTerrainTable) EXPECT_EQ(entry, 0xFFFF);
	EXPECT_GE(FlatTerrainTable.Size(), 1u);
}

TEST_F(TerrainTypes, RedefinitionModifyAndSplashOrder)
{
	PrintCapture capture;
	ASSERT_EQ(Load("terrain Water { splash Later footclip 10 liquid damagetype Lava }\n"
				   "splash Later { smallclip 4 chunkxvelshift 300 noalert }\n"
				   "terrain Slime { footclip 5 damageamount 3 }\n"
				   "terrain Slime { liquid }\n"
				   "terrain Water modify { splash Later }\n"
				   "terrain Ice { friction 1 }\n"),
		"");
	EXPECT_EQ(capture.Take(), "Splash Later is not defined yet (in terrain Water)\n");
	const FTerrainDef& water = Terrains[P_FindTerrain(FName("Water"))];
	EXPECT_EQ(water.Splash, 0);
	EXPECT_EQ(water.FootClip, 10);
	EXPECT_TRUE(water.IsLiquid);
	EXPECT_EQ(water.DamageMOD, FName("Fire"));
	const FTerrainDef& slime = Terrains[P_FindTerrain(FName("Slime"))];
	EXPECT_EQ(slime.FootClip, 0);
	EXPECT_EQ(slime.DamageAmount, 0);
	EXPECT_TRUE(slime.IsLiquid);
	EXPECT_EQ(Splashes[0].SmallSplashClip, 4);
	EXPECT_EQ(Splashes[0].ChunkXVelShift, uint8_t(300));
	EXPECT_EQ(Splashes[0].ChunkYVelShift, 8);
	EXPECT_TRUE(Splashes[0].NoAlert);
	const FTerrainDef& ice = Terrains[P_FindTerrain(FName("Ice"))];
	EXPECT_DOUBLE_EQ(ice.Friction, 59392.75 / 65536);
	EXPECT_DOUBLE_EQ(ice.MoveFactor, ((65682 - 59392.75) * 1024 / 4352 + 568) / 65536);
}

TEST_F(TerrainTypes, FlatsAndConditionals)
{
	PrintCapture capture;
	ASSERT_EQ(Load("floor optional NOFLAT Solid\nfloor NOFLAT Solid\n"), "");
	EXPECT_EQ(capture.Take(), "Unknown flat NOFLAT\n");

	const char* conditional = "ifdoom terrain DoomOnly { footclip 1 } endif\nterrain Always { }\n";
	const struct
	{
		int game;
		bool read;
	} cases[] = { { GAME_Heretic, false }, { GAME_Chex, true }, { GAME_Doom, true } };
	for (const auto& c : cases)
	{
		gameinfo.gametype = c.game;
		ASSERT_EQ(Load(conditional), "");
		EXPECT_EQ(P_FindTerrain(FName("DoomOnly")) >= 0, c.read) << c.game;
		EXPECT_GE(P_FindTerrain(FName("Always")), 0);
	}
	gameinfo.gametype = GAME_Heretic;
	const struct
	{
		const char* text;
		const char* error;
	} errors[] = {
		{ "ifdoom } endif\n", "Too many left braces ('}')" },
		{ "terrain X ( }\n", "Expected {" },
		{ "terain X { }\n", "Unknown keyword 'terain'" },
		{ "terrain X { footclp 1 }\n", "Unknown keyword 'footclp'" },
	};
	for (const auto& e : errors)
	{
		EXPECT_NE(Load(e.text).find(e.error), std::string::npos) << e.text;
	}
}

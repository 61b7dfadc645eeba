// The engine archive's game definitions read by the MAPINFO pass, with the
// archive's source folder as the engine's own archive and the freedoom WADs
// as game data.

#include <cstring>
#include <filesystem>

#include "mapinfo_support.h"

using namespace mapinfotest;

namespace
{

class EngineMapInfo : public MapInfoTest
{
protected:
	// The engine's archive first, then the game data.
	bool MountGame(const char* wad)
	{
		std::vector<std::string> paths = { std::string(VELMOR_SOURCE_DIR) + "/data/velmor/" };
		if (wad != nullptr)
		{
			const std::filesystem::path path = std::filesystem::path(VELMOR_FREEDOOM_DIR) / wad;
			if (!std::filesystem::exists(path)) return false;
			paths.push_back(path.string());
		}
		// The Doom games' own definitions (the editor numbers) sit in the
		// archive's game folder, which the engine applies for these games.
		FileSys::LumpFilterInfo filter;
		filter.gameFilters = { "game-DoomStrifeChex", "game-DoomChex", "game-Doom" };
		EXPECT_TRUE(fileSystem.InitMultipleFiles(paths, &filter));
		return true;
	}
};

} // namespace

TEST_F(EngineMapInfo, Doom2Definitions)
{
	ASSERT_TRUE(MountGame(nullptr));
	G_ParseMapInfo("mapinfo/doom2.txt");
	ASSERT_EQ(EpisodeList.Size(), 1u);
	EXPECT_STREQ(EpisodeList[0].EpisodeMap.GetChars(), "MAP01");
	EXPECT_EQ(SkillList.Size(), 5u);
	EXPECT_EQ(DefaultSkillIndex, 2);
	EXPECT_EQ(LevelInfos.Size(), 32u);
	for (int i = 1; i <= 32; i++)
	{
		FString name;
		name.Format("MAP%02d", i);
		EXPECT_NE(FindLevelInfo(name.GetChars(), false), nullptr) << name.GetChars();
	}
	EXPECT_STREQ(Map("MAP15").NextSecretMap.GetChars(), "MAP31");
	EXPECT_STREQ(Map("MAP31").NextSecretMap.GetChars(), "MAP32");
	EXPECT_EQ(Map("MAP31").flags3 & LEVEL3_SECRET, LEVEL3_SECRET);
	EXPECT_EQ(Map("MAP32").flags3 & LEVEL3_SECRET, LEVEL3_SECRET);
	ASSERT_EQ(gameinfo.PlayerClassNames.Size(), 1u);
	EXPECT_EQ(gameinfo.PlayerClassNames[0], FName("DoomPlayer"));
	EXPECT_STREQ(gameinfo.translator.GetChars(), "xlat/doom_base.txt");
	EXPECT_GT(gameinfo.quitmessages.Size(), 0u);
	FString cast;
	cast.Format("enDSeQ%04x", FName("Inter_Cast").GetIndex());
	EXPECT_STREQ(Map("MAP30").NextMap.GetChars(), cast.GetChars());
	EXPECT_EQ(FindClusterInfo(Map("MAP01").cluster)->cluster, 5);
	for (int i = 0; i < 5; i++) EXPECT_EQ(SkillList[unsigned(i)].SpawnFilter, 1 << i) << i;
	EXPECT_TRUE(SkillList[4].MustConfirm);
}

TEST_F(EngineMapInfo, Doom1DefinitionsWithPhase1)
{
	if (!MountGame("freedoom1.wad")) GTEST_SKIP() << "freedoom1.wad is not installed";
	G_ParseMapInfo("mapinfo/doom1.txt");
	ASSERT_EQ(EpisodeList.Size(), 4u);
	const char* maps[] = { "E1M1", "E2M1", "E3M1", "E4M1" };
	for (unsigned i = 0; i < 4; i++) EXPECT_STREQ(EpisodeList[i].EpisodeMap.GetChars(), maps[i]);
}

TEST_F(EngineMapInfo, OtherBaseFilesRead)
{
	for (const char* base : { "mapinfo/plutonia.txt", "mapinfo/tnt.txt", "mapinfo/doom1.txt" })
	{
		ResetTables();
		ASSERT_TRUE(MountGame(nullptr));
		G_ParseMapInfo(base);
		EXPECT_GE(EpisodeList.Size(), 1u) << base;
		EXPECT_EQ(SkillList.Size(), 5u) << base;
	}
}

TEST_F(EngineMapInfo, OptionalEpisodesWithPhase2)
{
	if (!MountGame("freedoom2.wad")) GTEST_SKIP() << "freedoom2.wad is not installed";
	G_ParseMapInfo("mapinfo/mindefaults.txt");
	ASSERT_EQ(EpisodeList.Size(), 1u);
	EXPECT_STREQ(EpisodeList[0].EpisodeMap.GetChars(), "MAP01");
}

// An add-on may not replace the engine's own definitions: neither the base
// lump nor a lump the base lump includes.
TEST_F(EngineMapInfo, OverridingCoreLumpsEndsStartUp)
{
	struct Case
	{
		const char* member;
		const char* message;
	};
	const Case cases[] = {
		{ "mapinfo/doom2.txt", "File addon.zip is overriding core lump mapinfo/doom2.txt." },
		{ "mapinfo/common.txt", "addon.zip is overriding core lump mapinfo/common.txt." },
	};
	for (const Case& c : cases)
	{
		testsupport::ZipBuilder zip;
		zip.member(c.member, std::string("clearepisodes\n"));
		const std::string addon = dir.write("addon.zip", zip.build()).string();
		std::vector<std::string> paths = { std::string(VELMOR_SOURCE_DIR) + "/data/velmor/", addon };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(paths));
		const char* expected = c.message;
		EXPECT_EXIT(
			{
				try
				{
					G_ParseMapInfo("mapinfo/doom2.txt");
				}
				catch (const CFatalError& error)
				{
					_exit(strstr(error.what(), expected) != nullptr ? 3 : 4);
				}
				_exit(5);
			},
			testing::ExitedWithCode(3), "")
			<< c.member;
	}
}

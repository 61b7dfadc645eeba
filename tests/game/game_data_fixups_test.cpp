#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filesystem/filesystem.h"
#include "game/configuration/game_data_fixups.h"
#include "game/configuration/iwad.h"
#include "level/gamedefs/game_info.h"
#include "support/fixtures.h"
#include "support/print_capture.h"
#include "support/tempdir.h"
#include "textures/multipatch_build.h"
#include "utility/arguments.h"

using testsupport::WadBuilder;

namespace
{

// A load list of an engine file, a base game and an add-on, each WAD given
// as its sprites and its global lumps.
class GameDataFixups : public ::testing::Test
{
protected:
	void SetUp() override
	{
		savedArgs = Args;
		Args = &args;
		args.AppendArg("velmor");
	}
	void TearDown() override { Args = savedArgs; }

	std::vector<uint8_t> Wad(const std::vector<std::string>& sprites, const std::vector<std::string>& globals)
	{
		WadBuilder wad;
		for (const std::string& name : globals) wad.lump(name, "x");
		if (!sprites.empty())
		{
			wad.marker("S_START");
			// Shorter entries are not taken as pictures.
			for (const std::string& name : sprites) wad.lump(name, "sprite bytes");
			wad.marker("S_END");
		}
		return wad.build();
	}

	void Load(const std::vector<std::vector<uint8_t>>& wads)
	{
		std::vector<std::string> files;
		files.push_back(dir.write("engine.wad", WadBuilder().lump("ENGINE", "e").build()).string());
		for (size_t i = 0; i < wads.size(); i++)
		{
			files.push_back(dir.write("file" + std::to_string(i) + ".wad", wads[i]).string());
		}
		ASSERT_TRUE(files_.InitMultipleFiles(files));
		files_.iwadFile = 1;
		files_.lastIwadFile = 1;
	}

	// Every name of the file's lumps, in order.
	std::vector<std::string> Names(int file)
	{
		std::vector<std::string> names;
		for (int lump = files_.GetFirstEntry(file); lump <= files_.GetLastEntry(file); lump++)
		{
			const std::string name = files_.GetFileShortName(lump);
			if (name != "S_START" && name != "S_END") names.push_back(name);
		}
		return names;
	}

	testsupport::TempDir dir;
	FileSys::FileSystem files_;
	FIWADInfo baseGame;
	FArgs args;
	FArgs* savedArgs = nullptr;
};

} // namespace

TEST(GameDataReserved, ListsInTheirOrder)
{
	FileSys::LumpFilterInfo filter;
	filter.specialFolders = {"stale/"};
	GetReserved(filter);
	ASSERT_EQ(filter.specialFolders.size(), 17u);
	EXPECT_EQ(filter.specialFolders.front(), "flats/");
	EXPECT_EQ(filter.specialFolders[7], "maps/");
	EXPECT_EQ(filter.specialFolders.back(), "brightmaps/");
	ASSERT_EQ(filter.definitionLumpNames.size(), 16u);
	EXPECT_EQ(filter.definitionLumpNames.front(), "mapinfo");
	EXPECT_EQ(filter.definitionLumpNames[12], "iwadinfo");
	EXPECT_EQ(filter.definitionLumpNames.back(), "maps/");
	EXPECT_EQ(filter.rejectPatterns, (std::vector<std::string>{"*.bat", "*.exe", "__macosx/*", "*/__macosx/*"}));
	EXPECT_TRUE(filter.embeddedWadNames.empty());
}

TEST(GameDataMessages, LevelsGetTheirColours)
{
	PrintCapture capture;
	struct Case
	{
		FileSys::FSMessageLevel level;
		const char* printed;
	};
	const Case cases[] = {
		{FileSys::FSMessageLevelError, "\x1cGfile 1\n"},
		{FileSys::FSMessageLevelWarning, "\x1cKfile 2\n"},
		{FileSys::FSMessageLevelNotice, "\x1cHfile 3\n"},
		{FileSys::FSMessageLevelMessage, "file 4\n"},
		{FileSys::FSMessageLevel(7), ""},
	};
	for (const Case& c : cases)
	{
		EXPECT_EQ(FileSystemMessage(c.level, "file %d\n", int(c.level)), 7);
		EXPECT_EQ(capture.Take(), c.printed) << int(c.level);
	}
}

TEST_F(GameDataFixups, SpriteRenamesFollowTheGame)
{
	struct Case
	{
		int gameType;
		bool oldSprites;
		std::vector<std::string> baseSprites, addonSprites, baseAfter, addonAfter;
	};
	const Case cases[] = {
		{GAME_Heretic, false, {"HEADA1", "BLODA0"}, {"HEADA1"}, {"LICHA1", "BLUDA0"}, {"HEADA1"}},
		{GAME_Doom, false, {"HEADA1", "BLODA0"}, {"HEADA1"}, {"HEADA1", "BLODA0"}, {"HEADA1"}},
		{GAME_Hexen, false, {"ARM1A0", "ARTIINVU"}, {"ARM1A0"}, {"AR_1A0", "ARTIDEFN"}, {"ARM1A0"}},
		{GAME_Strife, false, {"ARM1A0", "ARM2A0"}, {"ARM1A0"}, {"ARM3A0", "ARM4A0"}, {"ARM1A0"}},
		{GAME_Strife, true, {"ARM1A0"}, {"ARM1A0", "MISLA1"}, {"ARM3A0"}, {"ARM3A0", "SMISA1"}},
		{GAME_Doom, false, {"MNTRF1", "MNTRG2H8"}, {}, {"MNTRU1", "MNTRV2W8"}, {}},
		{GAME_Doom, false, {"MNTRF1"}, {"MNTRZ0"}, {"MNTRF1"}, {"MNTRZ0"}},
	};
	for (const Case& c : cases)
	{
		args.FlushArgs();
		args.AppendArg("velmor");
		if (c.oldSprites) args.AppendArg("-oldsprites");
		Load({Wad(c.baseSprites, {}), Wad(c.addonSprites, {})});
		RenameSpritesAndFonts(files_, c.gameType, baseGame, false);
		EXPECT_EQ(Names(1), c.baseAfter) << c.gameType << " " << c.baseSprites[0];
		EXPECT_EQ(Names(2), c.addonAfter) << c.gameType << " " << c.baseSprites[0];
	}
}

TEST_F(GameDataFixups, FontsAndDeletedLumps)
{
	baseGame.DeleteLumps.Push("BADLUMP");
	Load({Wad({}, {"DBIGFONT", "BADLUMP", "HBIGFONT"}), Wad({}, {"BADLUMP"})});
	RenameSpritesAndFonts(files_, GAME_Doom, baseGame, false);
	EXPECT_EQ(Names(1), (std::vector<std::string>{"BIGFONT", "", "HBIGFONT"}));
	EXPECT_EQ(Names(2), (std::vector<std::string>{"BADLUMP"})) << "only the base game's lumps are deleted";
	files_.InitHashChains();
	EXPECT_GE(files_.CheckNumForName("BIGFONT"), 0);
	EXPECT_LT(files_.CheckNumForName("DBIGFONT"), 0);

	Load({Wad({}, {"DBIGFONT", "HBIGFONT"})});
	RenameSpritesAndFonts(files_, GAME_Hexen, baseGame, false);
	EXPECT_EQ(Names(1), (std::vector<std::string>{"DBIGFONT", "BIGFONT"}));
}

TEST_F(GameDataFixups, StrifeVoicesMoveOnlyInTheTeaser)
{
	Load({Wad({}, {"VOC1", "VOC12345", "VOCX", "VOC"})});
	MoveStrifeVoices(files_, GAME_Strife, baseGame);
	EXPECT_EQ(files_.GetFileNamespace(files_.GetFirstEntry(1)), FileSys::ns_global);
	baseGame.Flags = GI_SHAREWARE;
	MoveStrifeVoices(files_, GAME_Strife, baseGame);
	const int first = files_.GetFirstEntry(1);
	EXPECT_EQ(files_.GetFileNamespace(first), FileSys::ns_voices);
	EXPECT_EQ(files_.GetFileNamespace(first + 1), FileSys::ns_voices);
	EXPECT_EQ(files_.GetFileNamespace(first + 2), FileSys::ns_global);
	EXPECT_EQ(files_.GetFileNamespace(first + 3), FileSys::ns_voices);
}

// The Mac release is recognised by its digest, not by its size alone.
TEST_F(GameDataFixups, MacHexenLookalikeIsLeftAlone)
{
	const size_t size = 13596228;
	std::vector<uint8_t> filler(size - 12 - 32 - 1, 0);
	Load({WadBuilder().lump("MAP01", filler).lump("LAST", "x").build()});
	FixMacHexen(files_, GAME_Hexen);
	EXPECT_EQ(Names(1), (std::vector<std::string>{"MAP01", "LAST"}));
}

// The episode add-on is recognised by its digest, not by its size alone.
TEST_F(GameDataFixups, NerveLookalikeIsLeftAlone)
{
	const size_t size = 3819855;
	std::vector<uint8_t> filler(size - 12 - 32 - 1, 0);
	std::vector<uint8_t> wad = WadBuilder().lump("MAP01", filler).lump("CWILV00", "x").build();
	ASSERT_EQ(wad.size(), size);
	Load({Wad({}, {"MAP01"}), wad});
	RenameNerve(files_, GAME_Doom);
	EXPECT_EQ(Names(2), (std::vector<std::string>{"MAP01", "CWILV00"}));
}

namespace
{

BuildInfo Composite(const char* name, int height, std::vector<int> originsY)
{
	BuildInfo info;
	info.Name = name;
	info.Width = 256;
	info.Height = height;
	for (int origin : originsY)
	{
		TexPartBuild part;
		part.OriginY = origin;
		info.Parts.Push(part);
	}
	return info;
}

std::vector<int> Origins(const BuildInfo& info)
{
	std::vector<int> origins;
	for (const TexPartBuild& part : info.Parts) origins.push_back(part.OriginY);
	return origins;
}

} // namespace

TEST(TextureFixups, DoomPatchesMoveDownOnlyInTheFirstGame)
{
	struct Case
	{
		const char* name;
		int height;
		std::vector<int> origins;
		bool mapsNamedMAPxx;
		std::vector<int> after;
	};
	const Case cases[] = {
		{"SKY1", 128, {-8}, false, {0}},
		{"SKY1", 128, {-8}, true, {-8}},
		{"SKY1", 128, {-4}, false, {-4}},
		{"SKY1", 200, {-8}, false, {-8}},
		{"BIGDOOR7", 128, {-4, -4}, false, {0, 0}},
		{"bigdoor7", 128, {-4, -4}, false, {0, 0}},
		{"BIGDOOR7", 128, {-4, 0}, false, {-4, 0}},
		{"BIGDOOR7", 128, {-4}, false, {-4}},
	};
	for (const Case& c : cases)
	{
		BuildInfo info = Composite(c.name, c.height, c.origins);
		FixupTexture(info, GAME_Doom, c.mapsNamedMAPxx);
		EXPECT_EQ(Origins(info), c.after) << c.name << " " << c.height;
	}
	BuildInfo heretic = Composite("SKY1", 128, {-8});
	FixupTexture(heretic, GAME_Heretic, false);
	EXPECT_EQ(Origins(heretic), std::vector<int>{-8});
}

TEST(TextureFixups, HereticSkiesTakeTheirPatchHeight)
{
	FTexture patch(256, 200);
	FGameTexture game("SKY2", ETextureType::Wall);
	BuildInfo info = Composite("SKY2", 128, {0});
	info.Parts[0].TexImage = &patch;
	info.texture = &game;
	FixupTexture(info, GAME_Heretic, false);
	EXPECT_EQ(info.Height, 200);
	EXPECT_EQ(game.GetDisplayHeight(), 200.f);
	EXPECT_EQ(game.GetDisplayWidth(), 256.f);

	for (const char* name : {"SKY4", "SKY12", "SKYA"})
	{
		BuildInfo other = Composite(name, 128, {0});
		other.Parts[0].TexImage = &patch;
		FixupTexture(other, GAME_Heretic, false);
		EXPECT_EQ(other.Height, 128) << name;
	}
}

// The repairs run from the file system's after-load hook, before the name
// lookups are built, so renamed lumps are found under their new names.
TEST_F(GameDataFixups, PostProcessingRunsWhenTheFilesAreLoaded)
{
	std::vector<std::string> files{dir.write("engine.wad", WadBuilder().lump("ENGINE", "e").build()).string(),
		dir.write("heretic.wad", Wad({"HEADA1"}, {"HBIGFONT", "BADLUMP"})).string()};
	baseGame.DeleteLumps.Push("BADLUMP");
	FileSys::LumpFilterInfo filter;
	GetReserved(filter);
	filter.afterLoad = [this] {
		files_.iwadFile = 1;
		files_.lastIwadFile = 1;
		PostProcessGameData(files_, GAME_Heretic, baseGame, false);
	};
	ASSERT_TRUE(files_.InitMultipleFiles(files, &filter));
	EXPECT_GE(files_.CheckNumForName("LICHA1", FileSys::ns_sprites), 0);
	EXPECT_LT(files_.CheckNumForName("HEADA1", FileSys::ns_sprites), 0);
	EXPECT_GE(files_.CheckNumForName("BIGFONT"), 0);
	EXPECT_LT(files_.CheckNumForName("BADLUMP"), 0);
}

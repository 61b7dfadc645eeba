// The per-map compatibility table: reading compatibility.txt, its errors, and
// what a map load takes from it (per-map words, the IWAD defaults, the
// numbered-map float bob, the checksum name and the node rebuild).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "game/flow/level_setup.h"
#include "level/textmap/compatibility.h"
#include "support/gl_node_support.h"
#include "support/map_load_support.h"
#include "support/map_fixture.h"
#include "support/print_capture.h"
#include "utility/engine_errors.h"
#include "utility/printf.h"
#include "support/text_search.h"
#include "console/printf.h"
#include "level/level_object.h"

using namespace testsupport;
using namespace maptest;

namespace
{

FMD5Holder Digest(const char* hex)
{
	uint8_t bytes[16];
	for (int i = 0; i < 16; i++) bytes[i] = uint8_t(std::stoi(std::string(hex + i * 2, 2), nullptr, 16));
	return FMD5Holder::FromBytes(bytes);
}

// A map WAD and a compatibility list of its own, mounted as the game data;
// the table is emptied again afterwards so no other test sees the entries.
class Compatibility : public ::testing::Test
{
protected:
	void TearDown() override
	{
		BCompatMap.Clear();
		fileSystem.iwadFile = savedIwad;
		gameinfo.flags = savedGameFlags;
		developer = 0;
	}

	// Mounts MAP01 (one room) with the given compatibility text.
	void MountWithList(const std::string& list)
	{
		MapBuilder map;
		map.room(0, 0, 256, 256);
		const std::string wad = dir.write("map.wad", map.wad("MAP01")).string();
		const std::string file = dir.write("compatibility.txt", list).string();
		std::vector<std::string> names{ wad, file };
		ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	}

	// The 32 digits that CheckCompatibility looks MAP01 up by.
	std::string MapDigits()
	{
		Load load("MAP01");
		uint8_t digest[16];
		load.map->GetChecksum(digest);
		return Hex(digest, 16);
	}

	std::string ParseError(const std::string& list)
	{
		MountWithList(list);
		try
		{
			ParseCompatibility();
		}
		catch (const CRecoverableError& error)
		{
			return error.GetMessage();
		}
		return "no error";
	}

	TempDir dir;
	int savedIwad = fileSystem.iwadFile;
	int savedGameFlags = gameinfo.flags;
};

}

TEST_F(Compatibility, EntriesGoToEveryDigestBeforeTheirBraceAndLaterOnesReplace)
{
	MountWithList("0123456789abcdef0123456789ABCDEF\n"
				  "FEDCBA9876543210FEDCBA9876543210 // a second map\n"
				  "{\n  SHORTTEX stairs\n  Scriptwait\n  rebuildnodes\n}\n"
				  "11111111111111111111111111111111 { floatbob }\n"
				  "fedcba9876543210fedcba9876543210 { maskedmidtex }\n");
	ParseCompatibility();
	ASSERT_EQ(BCompatMap.CountUsed(), 3u);

	const FCompatValues* first = BCompatMap.CheckKey(Digest("0123456789ABCDEF0123456789ABCDEF"));
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->CompatFlags[SLOT_COMPAT], 0x3u);
	EXPECT_EQ(first->CompatFlags[SLOT_COMPAT2], 0x800u);
	EXPECT_EQ(first->CompatFlags[SLOT_BCOMPAT], 0x20u);

	const FCompatValues* replaced = BCompatMap.CheckKey(Digest("FEDCBA9876543210FEDCBA9876543210"));
	ASSERT_NE(replaced, nullptr);
	EXPECT_EQ(replaced->CompatFlags[SLOT_COMPAT], 0x80000000u);
	EXPECT_EQ(replaced->CompatFlags[SLOT_COMPAT2], 0u);
	EXPECT_EQ(replaced->CompatFlags[SLOT_BCOMPAT], 0u);

	const FCompatValues* bob = BCompatMap.CheckKey(Digest("11111111111111111111111111111111"));
	ASSERT_NE(bob, nullptr);
	EXPECT_EQ(bob->CompatFlags[SLOT_BCOMPAT], 0x100u);
}

TEST_F(Compatibility, MalformedListsAreScriptErrorsNamingFileAndLine)
{
	struct Case
	{
		const char* list;
		const char* message;
		const char* line;
	};
	const Case cases[] = {
		{ "// short\n0123456789ABCDEF0123456789ABCDE { shorttex }\n", "MD5 signature must be exactly 32 characters long",
			"line 2" },
		{ "0123456789ABCDEF0123456789ABCDEF\n0123456789ABCDEF0123456789ABCDEg { shorttex }\n",
			"MD5 signature must be a hexadecimal value", "line 2" },
		{ "0123456789ABCDEF0123456789ABCDEF {\n shorttex\n", "", "line 2" },
		{ "0123456789ABCDEF0123456789ABCDEF { nosuchoption }\n", "Expected '}'", "line 1" },
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.list);
		const std::string message = ParseError(c.list);
		EXPECT_TRUE(Contains(message, "Script error, \"compatibility.txt:compatibility.txt\" " + std::string(c.line)))
			<< message;
		EXPECT_TRUE(Contains(message, c.message)) << message;
	}
}

TEST_F(Compatibility, MissingBraceEndsTheMapLoad)
{
	MountWithList("0123456789ABCDEF0123456789ABCDEF { shorttex\n");
	FLevelLocals level;
	level.MapName = "MAP01";
	FLevelLocals* saved = ::Level;
	::Level = &level;
	EXPECT_THROW(P_SetupLevel(&level, 0, true), CRecoverableError);
	level.ClearLevelData(true);
	::Level = saved;
}

TEST_F(Compatibility, MapEntryIsAppliedAndTheChecksumNameIsNeverCreated)
{
	MountWithList("");
	const std::string digits = MapDigits();
	// Names live as long as the process: a repeated run finds the one the
	// last part of this test declares.
	if (FName(digits.c_str(), true) != NAME_None)
	{
		GTEST_SKIP() << "the map's checksum name exists from an earlier run in this process";
	}
	std::string lower = digits;
	for (char& c : lower) c = char(tolower(c));
	MountWithList(lower + " { limitpain nodoorlight badangles ignoreteleporttags }\n");

	Load load("MAP01");
	level_info_t info;
	info.compatflags = 0x4 | 0x8;
	info.CompatMask = 0x4 | 0x8 | 0x10;
	load.level->info = &info;
	compatflags = 0x10 | 0x20;
	developer = 3;
	PrintCapture capture;
	const FName first = load.loader->CheckCompatibility(load.map.get());
	developer = 0;
	compatflags = 0;

	EXPECT_EQ(capture.Text(), "MD5 = " + digits + ", cflags = 00000204, cflags2 = 00000001, bflags = 00000008\n");
	EXPECT_EQ(load.level->forcedcompatflags, 0x204u);
	EXPECT_EQ(load.level->forcedcompatflags2, 0x1u);
	EXPECT_EQ(load.level->forcedbcompatflags, 0x8u);
	// MAPINFO decides the masked bits 0x4, 0x8 and 0x10 over the variable's
	// 0x10 and 0x20; the map's own words are added.
	EXPECT_EQ(load.level->i_compatflags, 0x4u | 0x8u | 0x20u | 0x200u);
	EXPECT_EQ(load.level->i_compatflags2, 0x1u);

	EXPECT_EQ(first, NAME_None);
	EXPECT_EQ(FName(digits.c_str(), true), NAME_None) << "the lookup created the name";
	const FName declared(digits.c_str());
	EXPECT_EQ(load.loader->CheckCompatibility(load.map.get()), declared);
}

TEST_F(Compatibility, WithoutAnEntryOnlyIwadDefaultsAndTheNumberedMapBobRemain)
{
	struct Case
	{
		bool inIwad;
		int gameFlags;
		int maptype;
		uint32_t flags2;
		uint32_t compat;
		uint32_t bcompat;
	};
	const Case cases[] = {
		{ true, GI_COMPATSHORTTEX | GI_COMPATSTAIRS, MAPTYPE_DOOM, 0, 0x20000003, 0 },
		{ true, GI_COMPATSHORTTEX, MAPTYPE_DOOM, 0, 0x20000001, 0 },
		{ true, GI_COMPATSHORTTEX | GI_COMPATSTAIRS, MAPTYPE_HEXEN, 0, 0, 0 },
		{ true, GI_COMPATSTAIRS, MAPTYPE_DOOM, 0, 0, 0 },
		{ false, GI_COMPATSHORTTEX | GI_COMPATSTAIRS, MAPTYPE_DOOM, 0, 0, 0 },
		{ false, 0, MAPTYPE_DOOM, LEVEL2_HEXENHACK, 0, 0x100 },
	};
	MountWithList("");
	for (const Case& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.inIwad << " " << c.gameFlags << " " << c.maptype << " " << c.flags2);
		Load load("MAP01", c.maptype);
		const int container = fileSystem.GetFileContainer(load.map->lumpnum);
		fileSystem.iwadFile = c.inIwad ? container : container + 1;
		gameinfo.flags = c.gameFlags;
		load.level->flags2 = c.flags2;
		load.level->forcedcompatflags = 0x40;
		load.loader->CheckCompatibility(load.map.get());
		EXPECT_EQ(load.level->forcedcompatflags, c.compat);
		EXPECT_EQ(load.level->forcedcompatflags2, 0u);
		EXPECT_EQ(load.level->forcedbcompatflags, c.bcompat);
		EXPECT_EQ(load.level->i_compatflags, c.compat);
	}
}

TEST_F(Compatibility, RebuildNodesMakesTheLoadBuildItsNodes)
{
	const auto wad = FreedoomWad("freedoom2.wad");
	if (!std::filesystem::exists(wad)) GTEST_SKIP() << "freedoom2.wad is not installed";
	std::vector<std::string> names{ wad.string(), CompatibilityList() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	std::string digits;
	{
		Load load("MAP01");
		uint8_t digest[16];
		load.map->GetChecksum(digest);
		digits = Hex(digest, 16);
	}
	names = { wad.string(), dir.write("compatibility.txt", digits + " { rebuildnodes }\n").string() };
	ASSERT_TRUE(fileSystem.InitMultipleFiles(names));
	ParseCompatibility();

	gltest::CacheHome home;
	FLevelLocals level;
	FLevelLocals* saved = ::Level;
	::Level = &level;
	level.MapName = "MAP01";
	const int savedLevel = DeveloperLevel;
	developer = 3;
	DeveloperLevel = 3;
	PrintCapture capture;
	P_SetupLevel(&level, 0, true);
	DeveloperLevel = savedLevel;
	EXPECT_TRUE(Contains(capture.Text(), "bflags = 00000020\n")) << capture.Text();
	EXPECT_TRUE(Contains(capture.Text(), "BSP generation took ")) << capture.Text();
	// The map's own nodes would have been split into a game BSP.
	EXPECT_EQ(level.gamenodes.Size(), 0u);
	level.ClearLevelData(true);
	::Level = saved;
}

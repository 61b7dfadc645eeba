#pragma once
// Shared by the MAPINFO tests: fixture archives of text lumps, a clean set of
// MAPINFO tables for every test, and running one lump through the reader.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/map_info.h"
#include "level/mapinfo/skills.h"
#include "level/mapinfo/umapinfo.h"
#include "support/fixtures.h"
#include "support/tempdir.h"
#include "utility/engine_errors.h"

namespace mapinfotest
{

using Lumps = std::vector<std::pair<std::string, std::string>>;

class MapInfoTest : public ::testing::Test
{
protected:
	void SetUp() override { ResetTables(); }
	void TearDown() override { ResetTables(); }

	static void ResetTables()
	{
		G_ClearMapinfo();
		CommitUMapinfo(&DefaultLevelInfo);
		G_ClearMapinfo();
		gameinfo = gameinfo_t();
		gameinfo.gametype = GAME_Doom;
		DefaultLevelInfo = level_info_t();
		skill = 2;
	}

	// Writes one WAD per lump list and loads them, in order, as the game data.
	void Mount(const std::vector<Lumps>& archives)
	{
		std::vector<std::string> paths;
		for (size_t i = 0; i < archives.size(); i++)
		{
			testsupport::WadBuilder wad;
			for (const auto& [name, text] : archives[i]) wad.lump(name, text);
			paths.push_back(dir.write("fixture" + std::to_string(i) + ".wad", wad.build()).string());
		}
		ASSERT_TRUE(fileSystem.InitMultipleFiles(paths));
	}

	void Mount(const Lumps& lumps) { Mount(std::vector<Lumps>{ lumps }); }

	// Reads the named lump as a MAPINFO lump; the script error's text, or
	// empty when the lump read without one.
	std::string Parse(const char* lumpName, int syntaxMode = FMapInfoParser::FMT_Unknown)
	{
		const int lump = fileSystem.CheckNumForName(lumpName);
		EXPECT_GE(lump, 0) << lumpName;
		FMapInfoParser parse(nullptr, syntaxMode);
		try
		{
			parse.ParseMapInfo(lump, gamedefaults, mapdefaults);
		}
		catch (const CRecoverableError& error)
		{
			return error.what();
		}
		return "";
	}

	// Mounts the text as the only MAPINFO lump and reads it.
	std::string ParseText(const std::string& text, int syntaxMode = FMapInfoParser::FMT_Unknown)
	{
		Mount(Lumps{ { "MAPINFO", text } });
		return Parse("MAPINFO", syntaxMode);
	}

	level_info_t& Map(const char* name)
	{
		level_info_t* info = FindLevelInfo(name, false);
		EXPECT_NE(info, nullptr) << name;
		static level_info_t missing;
		return info != nullptr ? *info : missing;
	}

	testsupport::TempDir dir;
	level_info_t gamedefaults;
	level_info_t mapdefaults;
};

} // namespace mapinfotest

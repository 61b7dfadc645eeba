#pragma once
// Shared by the map loading tests: mounting fixture WADs and the freedoom
// WADs, and running the binary loader's steps in their load order.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "support/freedoom.h"
#include "support/tempdir.h"

namespace maptest
{

// The engine archive's compatibility list, which every map load reads; a
// loose file after the game data, so the data keeps its lump numbers.
inline std::string CompatibilityList()
{
	return std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt";
}

// Loads the given files, then the compatibility list, as the game data;
// false when none could be loaded.
inline bool Mount(const std::vector<std::string>& paths)
{
	std::vector<std::string> names = paths;
	names.push_back(CompatibilityList());
	return fileSystem.InitMultipleFiles(names);
}

// Writes the WAD bytes into the folder and loads them as the game data.
inline std::string MountWad(const testsupport::TempDir& dir, const std::vector<uint8_t>& bytes,
	const char* name = "fixture.wad")
{
	const std::string path = dir.write(name, bytes).string();
	EXPECT_TRUE(Mount({ path }));
	return path;
}

// One load: the level, the loader and the opened map.
struct Load
{
	std::unique_ptr<FLevelLocals> level = std::make_unique<FLevelLocals>();
	std::unique_ptr<MapLoader> loader = std::make_unique<MapLoader>(level.get());
	std::unique_ptr<MapData> map;
	FMissingTextureTracker missing;

	explicit Load(const char* mapname, int maptype = MAPTYPE_UNKNOWN)
	{
		map.reset(P_OpenMapData(mapname, false));
		if (map == nullptr) return;
		level->maptype = maptype != MAPTYPE_UNKNOWN ? maptype : map->HasBehavior ? MAPTYPE_HEXEN : MAPTYPE_DOOM;
	}

	// Vertices, sectors, lines, sides, their finishing and the things, as
	// the binary loader reads them, then the numbers and the side loops.
	void Geometry()
	{
		loader->LoadVertexes(map.get());
		loader->LoadSectors(map.get(), missing);
		if (map->HasBehavior) loader->LoadLineDefs2(map.get());
		else loader->LoadLineDefs(map.get());
		loader->LoadSideDefs2(map.get(), missing);
		loader->FinishLoadingLineDefs();
		if (map->HasBehavior) loader->LoadThings2(map.get());
		else loader->LoadThings(map.get());
		loader->CalcIndices();
		loader->LoopSidedefs(true);
	}

	// Blockmap, reject, sector lines and sound zones.
	void Structures()
	{
		loader->LoadBlockMap(map.get());
		loader->LoadReject(map.get(), false);
		loader->GroupLines(false);
		loader->FloodZones();
	}
};

inline std::string Hex(const uint8_t* bytes, size_t count)
{
	static const char digits[] = "0123456789ABCDEF";
	std::string text;
	for (size_t i = 0; i < count; i++)
	{
		text += digits[bytes[i] >> 4];
		text += digits[bytes[i] & 15];
	}
	return text;
}

}

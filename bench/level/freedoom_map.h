#pragma once
// The geometry of a freedoom2 map, loaded the way the map loader's first steps
// load it, for the benchmarks that work on a real level.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"

namespace benchlevel
{

// Vertices, sectors, lines and sides of the map into level, and the map's
// lumps; null (with the benchmark skipped and the reason given) when the game
// data is missing.
inline std::unique_ptr<MapData> LoadFreedoom2Geometry(benchmark::State& state, const char* mapName, FLevelLocals& level)
{
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::vector<std::string> files{ wad };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("freedoom2.wad not installed");
		return nullptr;
	}
	std::unique_ptr<MapData> map(P_OpenMapData(mapName, false));
	if (map == nullptr)
	{
		state.SkipWithError("map not found in freedoom2.wad");
		return nullptr;
	}
	level.maptype = MAPTYPE_DOOM;
	MapLoader loader(&level);
	FMissingTextureTracker missing;
	loader.LoadVertexes(map.get());
	loader.LoadSectors(map.get(), missing);
	loader.LoadLineDefs(map.get());
	loader.LoadSideDefs2(map.get(), missing);
	loader.FinishLoadingLineDefs();
	return map;
}

}

// Writing the node cache file of freedoom2 MAP12 (10,884 lines) from its
// built GL nodes: the map's checksum, the serialised nodes, one compression
// and the file write. Target: at most 50 ms in the release build.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "freedoom_map.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/nodes/node_builder.h"
#include "level/nodes/node_cache.h"

namespace
{
void BM_WriteNodeCacheMap12(benchmark::State& state)
{
	// The cache folder goes under a home of the benchmark's own.
	const std::filesystem::path home =
		std::filesystem::temp_directory_path() / ("velmor-cache-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(home);
	setenv("VELMOR_HOME", home.c_str(), 1);

	FLevelLocals level;
	std::unique_ptr<MapData> map = benchlevel::LoadFreedoom2Geometry(state, "MAP12", level);
	if (map == nullptr) return;
	{
		for (line_t& line : level.lines) line.AdjustLine();
		FNodeBuilder::FLevel description;
		description.Verts = level.vertexes.Data();
		description.VertCount = int(level.vertexes.Size());
		description.SideList = level.sides.Data();
		description.SideCount = int(level.sides.Size());
		description.LineList = level.lines.Data();
		description.LineCount = int(level.lines.Size());
		description.FindMapBounds();
		TArray<FNodeBuilder::FPolyStart> spots, anchors;
		FNodeBuilder builder(description, spots, anchors, true);
		builder.Extract(level);
	}

	MapLoader loader(&level);
	for (auto _ : state)
	{
		loader.CreateCachedNodes(map.get());
	}
	const std::filesystem::path file(NodeCacheFileName(map.get(), false).GetChars());
	std::error_code error;
	state.counters["bytes"] = double(std::filesystem::file_size(file, error));
	state.counters["segs"] = double(level.segs.Size());
	std::filesystem::remove_all(home, error);
}
BENCHMARK(BM_WriteNodeCacheMap12)->Unit(benchmark::kMillisecond);
}

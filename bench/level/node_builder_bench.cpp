// Building and extracting GL nodes for freedoom2 MAP12 (10,884 lines) from
// its lines and sides, the stored nodes ignored. Target: at most 0.3 s in
// the release build.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "freedoom_map.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/nodes/node_builder.h"

namespace
{
void BM_BuildNodesMap12(benchmark::State& state)
{
	FLevelLocals level;
	std::unique_ptr<MapData> map = benchlevel::LoadFreedoom2Geometry(state, "MAP12", level);
	if (map == nullptr) return;

	// The map's own vertices and each line's ends, to undo an extraction.
	std::vector<DVector2> positions;
	for (const vertex_t& v : level.vertexes) positions.push_back(v.p);
	std::vector<std::pair<size_t, size_t>> ends;
	for (const line_t& line : level.lines)
		ends.push_back({ size_t(line.v1 - level.vertexes.Data()), size_t(line.v2 - level.vertexes.Data()) });

	size_t segs = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		level.vertexes.Clear();
		level.vertexes.Resize(unsigned(positions.size()));
		for (size_t i = 0; i < positions.size(); ++i) level.vertexes[i].p = positions[i];
		for (size_t i = 0; i < ends.size(); ++i)
		{
			level.lines[i].v1 = &level.vertexes[ends[i].first];
			level.lines[i].v2 = &level.vertexes[ends[i].second];
			level.lines[i].AdjustLine();
		}
		state.ResumeTiming();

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
		segs = level.segs.Size();
		benchmark::DoNotOptimize(level.nodes.Data());
	}
	state.counters["lines"] = double(level.lines.Size());
	state.counters["segs"] = double(segs);
	state.counters["nodes"] = double(level.nodes.Size());
}
BENCHMARK(BM_BuildNodesMap12)->Unit(benchmark::kMillisecond);
}

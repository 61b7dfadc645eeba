// Building and extracting GL nodes for freedoom2 MAP12 (10,884 lines) from
// its lines and sides, the stored nodes ignored. Target: at most 0.3 s in
// the release build. Then the same for all 32 maps of freedoom2, GL nodes
// alone and GL with normal nodes, the figures a stand-alone node builder's
// time on the same WAD is compared with.

#include <benchmark/benchmark.h>

#include <cstdio>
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

// Argument 0: GL nodes only, extracted into the level as the loader does.
// Argument 1: normal nodes as well, the two trees built from one shared
// set-up of the map, the normal ones extracted into arrays of their own.
// Loading each map's geometry is not timed.
void BM_BuildNodesAll32Maps(benchmark::State& state)
{
	const bool withNormalNodes = state.range(0) != 0;
	char names[32][8];
	for (int i = 0; i < 32; i++) snprintf(names[i], sizeof(names[i]), "MAP%02d", i + 1);
	size_t segs = 0;
	for (auto _ : state)
	{
		segs = 0;
		for (const char* name : names)
		{
			state.PauseTiming();
			auto level = std::make_unique<FLevelLocals>();
			std::unique_ptr<MapData> map = benchlevel::LoadFreedoom2Geometry(state, name, *level);
			if (map == nullptr) return;
			state.ResumeTiming();

			FNodeBuilder::FLevel description;
			description.Verts = level->vertexes.Data();
			description.VertCount = int(level->vertexes.Size());
			description.SideList = level->sides.Data();
			description.SideCount = int(level->sides.Size());
			description.LineList = level->lines.Data();
			description.LineCount = int(level->lines.Size());
			description.FindMapBounds();
			TArray<FNodeBuilder::FPolyStart> spots, anchors;
			std::unique_ptr<FNodeBuilder> setUp, glBuilder;
			if (withNormalNodes)
			{
				setUp = std::make_unique<FNodeBuilder>(description, spots, anchors);
				glBuilder = std::make_unique<FNodeBuilder>(*setUp, true);
			}
			else
				glBuilder = std::make_unique<FNodeBuilder>(description, spots, anchors, true);
			if (withNormalNodes)
			{
				FNodeBuilder normalBuilder(*setUp, false);
				TArray<vertex_t> vertexes;
				TArray<subsector_t> subsectors;
				TArray<node_t> nodes;
				TArray<seg_t> normalSegs;
				TArray<line_t> lines(level->lines);
				TArray<side_t> sides(level->sides);
				normalBuilder.Extract(vertexes, subsectors, nodes, normalSegs, lines, sides);
				segs += normalSegs.Size();
				benchmark::DoNotOptimize(nodes.Data());
			}
			glBuilder->Extract(*level);
			segs += level->segs.Size();
			benchmark::DoNotOptimize(level->nodes.Data());

			state.PauseTiming();
			level.reset();
			map.reset();
			state.ResumeTiming();
		}
	}
	state.counters["segs"] = double(segs);
}
BENCHMARK(BM_BuildNodesAll32Maps)->ArgName("normal")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
}

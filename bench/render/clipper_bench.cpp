// The angle clipper alone over every seg of freedoom2 MAP01 as the level
// set-up loads it, walked front to back through the BSP from 100 fixed
// viewpoints: a wrapped check per seg, a wrapped add for one-sided segs, the
// vertex clip-angle cache on. Target: 0.5 ms per view (the whole traversal
// has 2 ms per main view).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "filesystem/filesystem.h"
#include "game/flow/level_setup.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "render/scene/clipper.h"
#include "utility/arguments.h"
#include "world/viewpoint.h"

namespace
{

constexpr int ViewCount = 100;

struct Walk
{
	Clipper* clipper;
	const FRenderViewpoint* view;
	int segsChecked = 0;

	void Subsector(subsector_t* subsector)
	{
		seg_t* seg = subsector->firstline;
		for (uint32_t i = 0; i < subsector->numlines; i++, seg++)
		{
			if (seg->v1 == nullptr || seg->v2 == nullptr)
			{
				continue;
			}
			const uint32_t startAngle = clipper->GetClipAngle(seg->v2);
			const uint32_t endAngle = clipper->GetClipAngle(seg->v1);
			segsChecked++;
			// Segs seen from behind face away and cover nothing.
			if (startAngle - endAngle < 0x80000000u)
			{
				continue;
			}
			if (!clipper->SafeCheckRange(startAngle, endAngle))
			{
				continue;
			}
			if (seg->backsector == nullptr)
			{
				clipper->SafeAddClipRange(startAngle, endAngle);
			}
		}
	}

	void Node(void* node)
	{
		while (!(uintptr_t(node) & 1))
		{
			const node_t* bsp = static_cast<const node_t*>(node);
			const double dx = view->Pos.X - bsp->x / 65536.0;
			const double dy = view->Pos.Y - bsp->y / 65536.0;
			const int side = (dy * bsp->dx - dx * bsp->dy) > 0 ? 1 : 0;
			Node(bsp->children[side]);
			node = bsp->children[side ^ 1];
		}
		Subsector(reinterpret_cast<subsector_t*>(uintptr_t(node) & ~uintptr_t(1)));
	}
};

void BM_ClipperMap01(benchmark::State& state)
{
	const std::filesystem::path home =
		std::filesystem::temp_directory_path() / ("velmor-clipper-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(home);
	setenv("VELMOR_HOME", home.c_str(), 1);
	if (PClass::AllClasses.Size() == 0)
	{
		PClass::StaticInit();
	}
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	// The level set-up reads the compatibility list of the engine's archive.
	std::vector<std::string> files{ wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt" };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("freedoom2.wad not installed");
		return;
	}
	static FArgs args;
	Args = &args;
	FLevelLocals level;
	FLevelLocals* previous = Level;
	Level = &level;
	{
		PrintSilence quiet;
		level.MapName = "MAP01";
		P_SetupLevel(&level, 0, true);
	}
	if (level.nodes.Size() == 0 || level.subsectors.Size() == 0)
	{
		state.SkipWithError("MAP01 has no nodes");
		return;
	}

	// Fixed views: the centres of 100 subsectors spread over the map, each
	// looking its own way.
	std::vector<FRenderViewpoint> views(ViewCount);
	FViewWindow window;
	window.FocalTangent = 1;
	for (int i = 0; i < ViewCount; i++)
	{
		const subsector_t& subsector = level.subsectors[unsigned(i) * level.subsectors.Size() / ViewCount];
		double x = 0, y = 0;
		for (uint32_t k = 0; k < subsector.numlines; k++)
		{
			x += subsector.firstline[k].v1->fX();
			y += subsector.firstline[k].v1->fY();
		}
		views[size_t(i)].Pos = TVector3<double>(x / subsector.numlines, y / subsector.numlines, 41);
		views[size_t(i)].Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(i * 3.6), DAngle::fromDeg(0));
		views[size_t(i)].SetViewAngle(window);
	}

	Clipper clipper;
	int segs = 0;
	for (auto _ : state)
	{
		for (FRenderViewpoint& view : views)
		{
			clipper.Clear();
			clipper.SetViewpoint(view);
			Walk walk{ &clipper, &view };
			walk.Node(&level.nodes.Last());
			segs = walk.segsChecked;
			benchmark::DoNotOptimize(clipper.GetRangeList());
		}
	}
	// The time is of all the views of an iteration: divide by "views".
	state.counters["views"] = ViewCount;
	state.counters["segs"] = double(level.segs.Size());
	state.counters["segs_last_view"] = segs;
	level.ClearLevelData(true);
	Level = previous;
	std::filesystem::remove_all(home);
}
BENCHMARK(BM_ClipperMap01)->Unit(benchmark::kMillisecond);

}

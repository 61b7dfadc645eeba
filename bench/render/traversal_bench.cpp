// The scene's BSP traversal of one main view (the frustum, the walk with its
// clipping, and the hand-over to the processors) over freedoom2's MAP01 and
// MAP12 (the largest map, 18,243 segs) as the level set-up loads them, from
// 100 fixed viewpoints, on the scene tests' recording device; on the main
// thread alone and with the worker. Target: 2 ms per view; pinned to one
// CPU (taskset -c 0) the worker's run takes at most twice the main
// thread's.

#include <benchmark/benchmark.h>

#include <vector>

#include "console/cvars.h"
#include "freedoom_map.h"
#include "level/level_locals.h"
#include "render/scene/draw_info.h"
#include "render/scene/render_stats.h"
#include "render/scene/scene_frame_buffer.h"
#include "world/viewpoint.h"

namespace
{

constexpr int ViewCount = 100;

void TraverseViews(benchmark::State& state, const char* name, bool multithread)
{
	static scenetest::SceneFrameBuffer device;
	activeFrameBuffer = &device;
	LoadedMap* map = LoadRenderBenchMap(name);
	if (map == nullptr || !map->loaded)
	{
		state.SkipWithError("freedoom2.wad is not installed or the map has no nodes");
		return;
	}
	FLevelLocals& level = map->level;
	Level = &level;

	MainViewWindow.FocalTangent = 1;
	MainViewWindow.AspectRatio = 1.6f;
	// Fixed views: the centres of 100 subsectors spread over the map, at eye
	// height over their floors, each looking its own way.
	std::vector<FRenderViewpoint> views(ViewCount);
	for (int i = 0; i < ViewCount; i++)
	{
		const subsector_t& sub = level.subsectors[unsigned(i) * level.subsectors.Size() / ViewCount];
		double x = 0, y = 0;
		for (uint32_t k = 0; k < sub.numlines; k++)
		{
			x += sub.firstline[k].v1->fX();
			y += sub.firstline[k].v1->fY();
		}
		x /= sub.numlines;
		y /= sub.numlines;
		FRenderViewpoint& view = views[size_t(i)];
		view.Level = &level;
		view.Pos = TVector3<double>(x, y, sub.sector->floorplane.ZatPoint(x, y) + 41);
		view.Angles = DRotator(DAngle::fromDeg(0), DAngle::fromDeg(i * 3.6), DAngle::fromDeg(0));
		view.FieldOfView = 90;
		view.ViewSector = sub.sector;
		view.SetViewAngle(MainViewWindow);
	}

	gl_multithread = multithread;
	// The main thread's traversal time and its wait for the worker: the
	// wait should stay near 0, at most a tenth of the traversal.
	const bool timersWere = glcycle_t::active;
	glcycle_t::active = true;
	setupTime.Reset();
	mainWaitTime.Reset();
	workerTotalTime.Reset();
	for (auto _ : state)
	{
		for (FRenderViewpoint& view : views)
		{
			HWDrawInfo* drawInfo = HWDrawInfo::StartDrawInfo(&level, nullptr, view, nullptr);
			drawInfo->SetViewArea();
			drawInfo->UpdateCurrentMapSection();
			drawInfo->CreateScene(false);
			drawInfo->EndDrawInfo();
		}
	}
	// The time is of all the views of an iteration: divide by "views".
	state.counters["views"] = ViewCount;
	state.counters["segs"] = double(level.segs.Size());
	const double viewsRun = double(state.iterations()) * ViewCount;
	if (viewsRun > 0)
	{
		state.counters["traversal_ms_per_view"] = setupTime.TimeMS() / viewsRun;
		state.counters["main_wait_ms_per_view"] = mainWaitTime.TimeMS() / viewsRun;
		state.counters["worker_total_ms_per_view"] = workerTotalTime.TimeMS() / viewsRun;
	}
	glcycle_t::active = timersWere;
	gl_multithread = true;
}

void BM_TraversalMap01(benchmark::State& state)
{
	TraverseViews(state, "MAP01", false);
}
void BM_TraversalMap01Worker(benchmark::State& state)
{
	TraverseViews(state, "MAP01", true);
}
void BM_TraversalMap12(benchmark::State& state)
{
	TraverseViews(state, "MAP12", false);
}
void BM_TraversalMap12Worker(benchmark::State& state)
{
	TraverseViews(state, "MAP12", true);
}
BENCHMARK(BM_TraversalMap01)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraversalMap01Worker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraversalMap12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraversalMap12Worker)->Unit(benchmark::kMillisecond);

}

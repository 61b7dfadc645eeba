// Thread scaling of the software scene: freedoom2's MAP01 and the map with
// the most segs, 8 eye positions (player 1's start and the centres of every
// n-th subsector, at eye height) × the yaws 0, 90, 180 and 270, drawn into a
// 1920 × 1080 canvas in 8-bit and in 32-bit colour by 1 to 8 render threads
// (1 is r_scene_multithreaded 0: 1 would mean one per processor), 3 warm-up
// and 20 timed frames per view and count, the counts interleaved view by
// view. Per count: median and 95th percentile of a view, the speedup over one
// thread and its efficiency, the slice imbalance (longest over mean slice
// time), the heap allocations per steady-state frame, and the medians of
// where a frame's time goes: the set-up before the main thread's slice, the
// latest worker's start after it (wake-up), the time from the last slice's
// end to the frame's end (join and finish) and the work (all slices' time
// added up). Every view must give the same canvas CRC at every count
// (r_fuzzscale on); otherwise the run ends with an error after printing its
// figures. Targets on 8 cores: a speedup of at least 3.5 at 8 threads and
// 1.6 at 2, an imbalance of at most 1.6 at 8.
//
// The medians per thread count (the counters t<n>_median_ms) are compared
// with the recorded ones (software_scene_baseline.json beside this file) by
// scripts/bench_baseline, as every benchmark's are; a median more than 15 %
// above its baseline is flagged (one run: the benchmark takes its own
// medians of many frames; --record writes a new baseline):
//   scripts/bench_baseline build/release/bench/bench_render
//     bench/render/software_scene_baseline.json --filter SoftwareScene --runs 1
// VELMOR_SWSCENE_COUNTS=1,2,8 measures those counts only.
//
// Run alone, it loads its maps with the game's textures:
//   bench_render --benchmark_filter=SoftwareScene
// and again under two processors with explicit counts:
//   taskset -c 0,1 bench_render --benchmark_filter=SoftwareScene

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "textures/color_tables.h"
#include "../sound/allocation_count.h"
#include "console/cvars.h"
#include "draw2d/software_canvas.h"
#include "filesystem/filesystem.h"
#include "game/flow/level_setup.h"
#include "level/level_locals.h"
#include "objects/class_registry.h"
#include "render/software/colormaps.h"
#include "render/software/render_scene.h"
#include "render/software/render_thread.h"
#include "render/software/shade_tables.h"
#include "support/print_capture.h"
#include "textures/palette.h"
#include "textures/palette_utilities.h"
#include "textures/textures.h"
#include "utility/arguments.h"
#include "utility/render_style.h"
#include "world/actor.h"
#include "world/viewpoint.h"
#include "render/software/drawer_tables.h"

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int WarmUpFrames = 3;
constexpr int TimedFrames = 20;
constexpr int MaxThreads = 8;

// Times every slice; the scene's own slice runs unchanged. The start and
// end of each slice split a frame into the serial set-up before the main
// thread's slice, the wake-up of the workers and the wait after the last
// slice.
class TimedScene : public swrenderer::RenderScene
{
public:
	struct Slice
	{
		Clock::time_point start, end;
		bool main;
	};
	// Reserved up front: the figures of a frame allocate nothing.
	TimedScene() { slices.reserve(swrenderer::MaxRenderThreads); }
	std::vector<Slice> slices;

protected:
	void RenderThreadSlice(swrenderer::RenderThread* thread) override
	{
		const auto start = Clock::now();
		RenderScene::RenderThreadSlice(thread);
		const auto end = Clock::now();
		std::lock_guard<std::mutex> lock(mutex);
		slices.push_back({start, end, thread->mainThread});
	}

private:
	std::mutex mutex;
};

struct BenchLevel
{
	FLevelLocals level;
	std::vector<AActor*> viewers;
};

// The game data with its textures, palette and colormaps, loaded once.
bool LoadGameData()
{
	static int state = 0;
	if (state != 0) return state > 0;
	state = -1;
	const std::string home =
		(std::filesystem::temp_directory_path() / ("velmor-swscene-bench-" + std::to_string(getpid()))).string();
	std::filesystem::create_directories(home);
	setenv("VELMOR_HOME", home.c_str(), 1);
	if (PClass::AllClasses.Size() == 0) PClass::StaticInit();
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::vector<std::string> files{wad, std::string(VELMOR_SOURCE_DIR) + "/data/velmor/compatibility.txt"};
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files)) return false;
	static FArgs args;
	Args = &args;
	PrintSilence quiet;
	TexMan.Init();
	TexMan.AddTextures(nullptr, nullptr, nullptr);
	InitPalette();
	// The drawers read the colour tables, which a drawing start builds at once.
	EnsureTransTables();
	swrenderer::R_InitShadeMaps();
	InitSWColorMaps();
	state = 1;
	return true;
}

// The map of MAP01..MAP32 whose SEGS lump is the largest.
std::string MapWithMostSegs()
{
	std::string best = "MAP01";
	int bestSize = -1;
	for (int i = 1; i <= 32; i++)
	{
		char name[8];
		snprintf(name, sizeof(name), "MAP%02d", i);
		const int label = fileSystem.CheckNumForName(name);
		if (label < 0) continue;
		const int size = fileSystem.FileLength(label + 5);
		if (size > bestSize)
		{
			bestSize = size;
			best = name;
		}
	}
	return best;
}

AActor* MakeViewer(FLevelLocals& level, double x, double y)
{
	auto* viewer = static_cast<AActor*>(RUNTIME_CLASS(AActor)->CreateNew());
	viewer->Level = &level;
	viewer->radius = 16;
	viewer->Height = 56;
	viewer->RenderStyle = LegacyRenderStyles[STYLE_Normal];
	viewer->Alpha = 1;
	viewer->flags &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
	viewer->pos.X = x;
	viewer->pos.Y = y;
	viewer->LinkToWorld(nullptr);
	viewer->pos.Z = viewer->Sector->floorplane.ZatPoint(viewer->pos.X, viewer->pos.Y);
	viewer->Prev = viewer->pos;
	return viewer;
}

// Player 1's start and the centres of every n-th subsector: 8 positions.
BenchLevel* LoadBenchLevel(const std::string& name)
{
	static std::map<std::string, std::unique_ptr<BenchLevel>> levels;
	if (auto found = levels.find(name); found != levels.end()) return found->second.get();
	auto bench = std::make_unique<BenchLevel>();
	FLevelLocals& level = bench->level;
	Level = &level;
	{
		PrintSilence quiet;
		level.MapName = name.c_str();
		P_SetupLevel(&level, 0, true);
	}
	if (level.subsectors.Size() == 0) return nullptr;

	const int label = fileSystem.CheckNumForName(name.c_str());
	const FileSys::FileData things = fileSystem.ReadFile(label + 1);
	const uint8_t* bytes = things.bytes();
	for (size_t at = 0; at + 10 <= things.size(); at += 10)
	{
		auto field = [&](int i) { return int16_t(bytes[at + i * 2] | (bytes[at + i * 2 + 1] << 8)); };
		if (field(3) == 1)
		{
			bench->viewers.push_back(MakeViewer(level, field(0), field(1)));
			break;
		}
	}
	const unsigned count = level.subsectors.Size();
	const unsigned every = std::max(1u, count / 8);
	for (unsigned i = every / 2; i < count && bench->viewers.size() < 8; i += every)
	{
		const subsector_t& sub = level.subsectors[i];
		double x = 0, y = 0;
		for (uint32_t k = 0; k < sub.numlines; k++)
		{
			x += sub.firstline[k].v1->fX();
			y += sub.firstline[k].v1->fY();
		}
		if (sub.numlines > 0) bench->viewers.push_back(MakeViewer(level, x / sub.numlines, y / sub.numlines));
	}
	BenchLevel* loaded = bench.get();
	levels[name] = std::move(bench);
	return loaded;
}

uint32_t CanvasCrc(DCanvas& canvas)
{
	const int bytes = canvas.IsBgra() ? 4 : 1;
	uLong crc = crc32(0L, Z_NULL, 0);
	for (int y = 0; y < canvas.GetHeight(); y++)
		crc = crc32(crc, canvas.GetPixels() + size_t(y) * canvas.GetPitch() * bytes, uInt(canvas.GetWidth() * bytes));
	return uint32_t(crc);
}

double Percentile(std::vector<double> values, double share)
{
	if (values.empty()) return 0;
	std::sort(values.begin(), values.end());
	const size_t index = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
	return values[index];
}

// VELMOR_SWSCENE_COUNTS=1,2,8 measures those thread counts only (1 is
// always drawn: its canvas is the one the others must match).
bool CountWanted(int count)
{
	const char* counts = getenv("VELMOR_SWSCENE_COUNTS");
	if (count == 1 || counts == nullptr || counts[0] == 0) return true;
	std::istringstream list(counts);
	std::string item;
	while (std::getline(list, item, ','))
	{
		if (atoi(item.c_str()) == count) return true;
	}
	return false;
}

struct CountFigures
{
	std::vector<double> frameSeconds;
	std::vector<double> imbalance;
	// Frame start to the main thread's slice; the main thread's slice start
	// to the latest worker's; the last slice's end to the frame's end.
	std::vector<double> setupSeconds;
	std::vector<double> wakeSeconds;
	std::vector<double> tailSeconds;
	// All slices' time added up: the work of a frame, which more slices
	// make larger by what each repeats for its own columns.
	std::vector<double> workSeconds;
	long allocations = 0;
	long frames = 0;
};

void BM_SoftwareScene(benchmark::State& state, bool bgra, bool mostSegs)
{
	if (!LoadGameData())
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	const std::string mapName = mostSegs ? MapWithMostSegs() : "MAP01";
	BenchLevel* bench = LoadBenchLevel(mapName);
	if (bench == nullptr || bench->viewers.empty())
	{
		state.SkipWithError("the map has no subsectors or no player start");
		return;
	}
	Level = &bench->level;
	const int savedThreads = *r_scene_multithreaded;
	const bool savedFuzz = r_fuzzscale;
	r_fuzzscale = true;

	TimedScene scene;
	DCanvas canvas(Width, Height, bgra);
	std::map<int, CountFigures> figures;
	int mismatches = 0;
	for (auto _ : state)
	{
		for (AActor* viewer : bench->viewers)
		{
			for (const double yaw : {0.0, 90.0, 180.0, 270.0})
			{
				viewer->Angles.Yaw = DAngle::fromDeg(yaw);
				uint32_t singleCrc = 0;
				for (int count = 1; count <= MaxThreads; count++)
				{
					if (!CountWanted(count)) continue;
					r_scene_multithreaded = count == 1 ? 0 : count;
					CountFigures& figure = figures[count];
					uint32_t crc = 0;
					for (int frame = 0; frame < WarmUpFrames + TimedFrames; frame++)
					{
						scene.slices.clear();
						const long allocationsBefore = BenchAllocations.load();
						const auto start = Clock::now();
						scene.RenderViewToCanvas(viewer, &canvas, 0, 0, Width, Height, true);
						const auto end = Clock::now();
						const double seconds = std::chrono::duration<double>(end - start).count();
						const long allocations = BenchAllocations.load() - allocationsBefore;
						if (frame < WarmUpFrames) continue;
						figure.frameSeconds.push_back(seconds);
						figure.allocations += allocations;
						figure.frames++;
						double longest = 0, sum = 0;
						Clock::time_point mainStart = start, lastWorkerStart = start, lastEnd = start;
						for (const TimedScene::Slice& slice : scene.slices)
						{
							const double sliceTime = std::chrono::duration<double>(slice.end - slice.start).count();
							longest = std::max(longest, sliceTime);
							sum += sliceTime;
							if (slice.main) mainStart = slice.start;
							else lastWorkerStart = std::max(lastWorkerStart, slice.start);
							lastEnd = std::max(lastEnd, slice.end);
						}
						if (sum > 0) figure.imbalance.push_back(longest / (sum / double(scene.slices.size())));
						figure.setupSeconds.push_back(std::chrono::duration<double>(mainStart - start).count());
						figure.wakeSeconds.push_back(
							count == 1 ? 0 : std::chrono::duration<double>(lastWorkerStart - mainStart).count());
						figure.tailSeconds.push_back(std::chrono::duration<double>(end - lastEnd).count());
						figure.workSeconds.push_back(sum);
						if (frame == WarmUpFrames) crc = CanvasCrc(canvas);
					}
					if (count == 1) singleCrc = crc;
					else if (crc != singleCrc) mismatches++;
				}
			}
		}
	}
	r_scene_multithreaded = savedThreads;
	r_fuzzscale = savedFuzz;

	const double single = Percentile(figures[1].frameSeconds, 0.5);
	printf("\n%s %s, %zu views: threads  median ms  p95 ms  speedup  efficiency  imbalance  allocations/frame"
		"  set-up ms  wake ms  tail ms  work ms\n",
		mapName.c_str(), bgra ? "32-bit" : "8-bit", bench->viewers.size() * 4);
	for (auto& [count, figure] : figures)
	{
		const double median = Percentile(figure.frameSeconds, 0.5);
		const double p95 = Percentile(figure.frameSeconds, 0.95);
		const double speedup = median > 0 ? single / median : 0;
		const double imbalance = Percentile(figure.imbalance, 0.5);
		const double allocations = figure.frames > 0 ? double(figure.allocations) / double(figure.frames) : 0;
		printf("%7d  %9.2f  %6.2f  %7.2f  %10.2f  %9.2f  %17.1f  %9.3f  %7.3f  %7.3f  %7.2f\n", count,
			median * 1000, p95 * 1000, speedup, speedup / count, imbalance, allocations,
			Percentile(figure.setupSeconds, 0.5) * 1000, Percentile(figure.wakeSeconds, 0.5) * 1000,
			Percentile(figure.tailSeconds, 0.5) * 1000, Percentile(figure.workSeconds, 0.5) * 1000);
		const std::string prefix = "t" + std::to_string(count) + "_";
		state.counters[prefix + "median_ms"] = median * 1000;
		state.counters[prefix + "p95_ms"] = p95 * 1000;
		state.counters[prefix + "speedup"] = speedup;
		state.counters[prefix + "imbalance"] = imbalance;
		state.counters[prefix + "allocs"] = allocations;
	}
	state.counters["crc_mismatches"] = mismatches;
	if (mismatches > 0)
	{
		printf("%d views drew another canvas with more threads than with one\n", mismatches);
		state.SkipWithError("canvas CRC differs between thread counts");
	}
}

BENCHMARK_CAPTURE(BM_SoftwareScene, Map01_8bit, false, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SoftwareScene, Map01_32bit, true, false)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SoftwareScene, MostSegs_8bit, false, true)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SoftwareScene, MostSegs_32bit, true, true)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

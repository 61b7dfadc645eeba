#include "render/scene/render_stats.h"

#include <cstdio>

#include "console/cvars.h"
#include "console/dispatch.h"
#include "utility/clock.h"
#include "ui/console_pane.h"
#include "utility/printf.h"
#include "utility/stats.h"
#include "utility/system_hooks.h"
#include "utility/user_paths.h"
#include "render/scene/hardware_settings.h"

// The frame-rate display; "bench" switches it on while it waits.
CVAR(Bool, vid_fps, false, 0)

uint64_t FrameCycles = 0;
glcycle_t allTime, bspTime, clipTime, portalTime, renderTime, setupTime, postprocessTime, finishTime;
glcycle_t wallRenderTime, wallSetupTime, flatRenderTime, flatSetupTime, spriteRenderTime, spriteSetupTime;
glcycle_t twoDTime, finish3DTime, drawcallsTime, mainWaitTime, workerTotalTime;

FRenderCounter wallCount, wallSplitCount, wallTSplitCount, wallVertexCount;
FRenderCounter flatCount, flatPrimitiveCount, flatVertexCount;
FRenderCounter spriteCount, decalCount, portalCount, commandBufferCount;
bool GpuTimingEnabled = false;
bool GpuTimingKeepEnabled = false;
FString GpuTimingText;
FRenderCounter wallLightsProcessed, wallLightsRendered, flatLightsProcessed, flatLightsRendered;
FRenderCounter renderedLineCount;

bool benchPending = false;
int64_t benchWaitStart = 0;
bool benchSwitchedFps = false;

namespace
{

// The benchmark waits this long after it was asked for, so the snapshot
// shows a settled frame rather than the console closing.
constexpr int64_t BenchWaitMilliseconds = 5000;

} // namespace

void ResetProfilingData()
{
	allTime.Reset();
	allTime.Clock();
	for (glcycle_t* timer : {&bspTime, &portalTime, &renderTime, &setupTime, &postprocessTime, &wallRenderTime,
			 &wallSetupTime, &flatRenderTime, &flatSetupTime, &spriteRenderTime, &spriteSetupTime, &clipTime,
			 &drawcallsTime, &mainWaitTime, &workerTotalTime})
	{
		timer->Reset();
	}
	wallVertexCount = flatPrimitiveCount = flatVertexCount = portalCount = decalCount = 0;
	spriteCount = flatCount = wallCount = wallSplitCount = wallTSplitCount = 0;
	renderedLineCount = 0;
}

void AppendRenderTimes(FString& text)
{
	text.AppendFormat("BSP = %2.3f, Clip=%2.3f\n"
		"W: Render=%2.3f, Setup=%2.3f\n"
		"F: Render=%2.3f, Setup=%2.3f\n"
		"S: Render=%2.3f, Setup=%2.3f\n"
		"2D: %2.3f Finish3D: %2.3f\n"
		"Main thread total=%2.3f, Main thread waiting=%2.3f Worker thread total=%2.3f, Worker thread waiting=%2.3f\n"
		"All=%2.3f, Render=%2.3f, Setup=%2.3f, Portal=%2.3f, Drawcalls=%2.3f, Postprocess=%2.3f, Finish=%2.3f\n",
		bspTime.TimeMS() - clipTime.TimeMS(), clipTime.TimeMS(), wallRenderTime.TimeMS(), wallSetupTime.TimeMS(),
		flatRenderTime.TimeMS(), flatSetupTime.TimeMS(), spriteRenderTime.TimeMS(), spriteSetupTime.TimeMS(),
		twoDTime.TimeMS(), finish3DTime.TimeMS() - twoDTime.TimeMS(), bspTime.TimeMS() + mainWaitTime.TimeMS(),
		mainWaitTime.TimeMS(), workerTotalTime.TimeMS(),
		workerTotalTime.TimeMS() - wallSetupTime.TimeMS() - flatSetupTime.TimeMS() - spriteSetupTime.TimeMS(),
		allTime.TimeMS() + finishTime.TimeMS(), renderTime.TimeMS(), setupTime.TimeMS(), portalTime.TimeMS(),
		drawcallsTime.TimeMS(), postprocessTime.TimeMS(), finishTime.TimeMS());
}

void AppendRenderStats(FString& text)
{
	text.AppendFormat("Walls: %d (%d splits, %d t-splits, %d vertices)\n"
		"Flats: %d (%d primitives, %d vertices)\n"
		"Sprites: %d, Decals=%d, Portals: %d, Command buffers: %d\n",
		int(wallCount), int(wallSplitCount), int(wallTSplitCount), int(wallVertexCount), int(flatCount),
		int(flatPrimitiveCount), int(flatVertexCount), int(spriteCount), int(decalCount), int(portalCount),
		int(commandBufferCount));
}

void AppendLightStats(FString& text)
{
	text.AppendFormat("DLight - Walls: %d processed, %d rendered - Flats: %d processed, %d rendered\n",
		int(wallLightsProcessed), int(wallLightsRendered), int(flatLightsProcessed), int(flatLightsRendered));
}

namespace
{

class Stat_rendertimes : public FStat
{
public:
	Stat_rendertimes() : FStat("rendertimes") {}
	// Rebuilt at most once a second, so the figures stay readable.
	FString GetStats() override
	{
		const uint64_t now = I_msTime();
		if (!built || now - lastBuilt > 1000)
		{
			text = "";
			AppendRenderTimes(text);
			lastBuilt = now;
			built = true;
		}
		return text;
	}

private:
	FString text;
	uint64_t lastBuilt = 0;
	bool built = false;
};

class Stat_renderstats : public FStat
{
public:
	Stat_renderstats() : FStat("renderstats") {}
	FString GetStats() override
	{
		FString text;
		AppendRenderStats(text);
		return text;
	}
};

class Stat_lightstats : public FStat
{
public:
	Stat_lightstats() : FStat("lightstats") {}
	FString GetStats() override
	{
		FString text;
		AppendLightStats(text);
		return text;
	}
};

Stat_rendertimes statRendertimes;
Stat_renderstats statRenderstats;
Stat_lightstats statLightstats;

} // namespace

void checkBenchActive()
{
	FStat* page = FStat::FindStat("rendertimes");
	glcycle_t::active = (page != nullptr && page->IsActive()) || benchPending;
}

void CheckBench()
{
	if (!benchPending || ConsoleState != c_up)
	{
		return;
	}
	if (benchWaitStart != 0 && int64_t(I_msTime()) - benchWaitStart < BenchWaitMilliseconds)
	{
		return;
	}
	FString text;
	if (SystemHooks.System_GetLocationDescription != nullptr)
	{
		text = SystemHooks.System_GetLocationDescription();
	}
	AppendRenderStats(text);
	AppendRenderTimes(text);
	AppendLightStats(text);
	text += "\n\n\n";

	// The documents folder: the program's own folder may be read-only.
	const FString path = M_GetDocumentsPath() + "benchmarks.txt";
	bool written = false;
	if (FILE* file = fopen(path.GetChars(), "at"))
	{
		written = fwrite(text.GetChars(), 1, text.Len(), file) == text.Len();
		written = fclose(file) == 0 && written;
	}
	Printf(written ? "Benchmark info saved\n" : "Could not write benchmarks.txt\n");
	if (benchSwitchedFps)
	{
		vid_fps = false;
	}
	benchPending = false;
}

CCMD(bench)
{
	benchPending = true;
	if (!vid_fps)
	{
		vid_fps = true;
		benchWaitStart = int64_t(I_msTime());
		benchSwitchedFps = true;
	}
	else if (ConsoleState == c_up)
	{
		benchWaitStart = int64_t(I_msTime());
		benchSwitchedFps = false;
	}
	else
	{
		benchSwitchedFps = false;
	}
	C_HideConsole();
}

CCMD(bumpgamma)
{
	float gamma = float(vid_gamma) + 0.1f;
	if (gamma > 4.0f)
	{
		gamma = 1.0f;
	}
	vid_gamma = gamma;
	Printf("Gamma correction level %g\n", double(gamma));
}

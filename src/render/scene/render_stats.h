#pragma once
// Where a hardware frame's time goes and what it draws: process-wide timers
// and counters, advanced by the scene front end and the backends, shown by
// the statistics pages "rendertimes", "renderstats" and "lightstats", and
// written to a file by the "bench" command.

#include <atomic>

#include "console/cvars.h"
#include "utility/cycle_timer.h"
#include "utility/fstring.h"

// Cycle-counter span of the last drawn frame; the display measures it, the
// software renderer's statistics show it.
extern uint64_t FrameCycles;

extern glcycle_t allTime, bspTime, clipTime, portalTime, renderTime, setupTime, postprocessTime, finishTime;
extern glcycle_t wallRenderTime, wallSetupTime, flatRenderTime, flatSetupTime, spriteRenderTime, spriteSetupTime;
extern glcycle_t twoDTime, finish3DTime, drawcallsTime, mainWaitTime, workerTotalTime;

// A counter that the traversal worker and the main thread advance at the
// same time: relaxed atomic steps, read as a plain int.
class FRenderCounter
{
public:
	FRenderCounter() = default;
	FRenderCounter(const FRenderCounter&) = delete;
	FRenderCounter& operator=(int value)
	{
		count.store(value, std::memory_order_relaxed);
		return *this;
	}
	FRenderCounter& operator=(const FRenderCounter& other) { return *this = int(other); }
	FRenderCounter& operator+=(int amount)
	{
		count.fetch_add(amount, std::memory_order_relaxed);
		return *this;
	}
	FRenderCounter& operator++()
	{
		count.fetch_add(1, std::memory_order_relaxed);
		return *this;
	}
	void operator++(int) { count.fetch_add(1, std::memory_order_relaxed); }
	operator int() const { return count.load(std::memory_order_relaxed); }

private:
	std::atomic<int> count{0};
};

extern FRenderCounter wallCount, wallSplitCount, wallTSplitCount, wallVertexCount;
extern FRenderCounter flatCount, flatPrimitiveCount, flatVertexCount;
extern FRenderCounter spriteCount, decalCount, portalCount, commandBufferCount;
extern FRenderCounter wallLightsProcessed, wallLightsRendered, flatLightsProcessed, flatLightsRendered;
// Wall segs handed to the wall processing.
extern FRenderCounter renderedLineCount;

// GPU timing of the backends' passes: on while GpuTimingEnabled is set; the
// statistics display sets GpuTimingKeepEnabled each frame it is shown, and
// the backend moves it into GpuTimingEnabled at the end of each frame,
// after writing the frame's "name=<ms> ms" lines into GpuTimingText.
extern bool GpuTimingEnabled;
extern bool GpuTimingKeepEnabled;
extern FString GpuTimingText;

extern bool benchPending;
extern int64_t benchWaitStart;
extern bool benchSwitchedFps;

// At the start of each scene render.
void ResetProfilingData();
void checkBenchActive();
// Once per displayed frame: writes the pending benchmark snapshot once its
// wait is over and the console is closed.
void CheckBench();

void AppendRenderTimes(FString& text);
void AppendRenderStats(FString& text);
void AppendLightStats(FString& text);

EXTERN_CVAR(Bool, vid_fps)

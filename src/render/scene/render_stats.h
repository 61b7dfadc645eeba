#pragma once
// Where a hardware frame's time goes and what it draws: process-wide timers
// and counters, advanced by the scene front end and the backends, shown by
// the statistics pages "rendertimes", "renderstats" and "lightstats", and
// written to a file by the "bench" command.

#include "utility/cycle_timer.h"
#include "utility/fstring.h"

extern glcycle_t allTime, bspTime, clipTime, portalTime, renderTime, setupTime, postprocessTime, finishTime;
extern glcycle_t wallRenderTime, wallSetupTime, flatRenderTime, flatSetupTime, spriteRenderTime, spriteSetupTime;
extern glcycle_t twoDTime, finish3DTime, drawcallsTime, mainWaitTime, workerTotalTime;

extern int wallCount, wallSplitCount, wallTSplitCount, wallVertexCount;
extern int flatCount, flatPrimitiveCount, flatVertexCount;
extern int spriteCount, decalCount, portalCount, commandBufferCount;
extern int wallLightsProcessed, wallLightsRendered, flatLightsProcessed, flatLightsRendered;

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

// The software renderer's statistics: "swfps" (the last frame and its wall,
// plane and masked times), "swfps_accumulated" (their means since the first
// call, also written to the log file) and "wallcycles" (the shortest wall
// time measured since "clearwallcycles").

#include <cstdio>
#include <limits>

#include "console/dispatch.h"
#include "render/scene/render_stats.h"
#include "render/software/render_scene.h"
#include "utility/printf.h"
#include "utility/stats.h"

namespace
{

double minimumWallTime = std::numeric_limits<double>::infinity();

double FrameMilliseconds()
{
	return double(FrameCycles) * MillisecondsPerCycle;
}

class Stat_swfps : public FStat
{
public:
	Stat_swfps() : FStat("swfps") {}
	FString GetStats() override
	{
		FString text;
		text.Format("frame=%04.1f ms  walls=%04.1f ms  planes=%04.1f ms  masked=%04.1f ms", FrameMilliseconds(),
			swrenderer::WallCycles.TimeMS(), swrenderer::PlaneCycles.TimeMS(), swrenderer::MaskedCycles.TimeMS());
		return text;
	}
};

class Stat_swfps_accumulated : public FStat
{
public:
	Stat_swfps_accumulated() : FStat("swfps_accumulated") {}
	FString GetStats() override
	{
		frame += FrameMilliseconds();
		walls += swrenderer::WallCycles.TimeMS();
		planes += swrenderer::PlaneCycles.TimeMS();
		masked += swrenderer::MaskedCycles.TimeMS();
		count++;
		FString text;
		text.Format("frame=%04.1f ms  walls=%04.1f ms  planes=%04.1f ms  masked=%04.1f ms  %d counts", frame / count,
			walls / count, planes / count, masked / count, count);
		Printf(PRINT_LOG, "%s\n", text.GetChars());
		return text;
	}

private:
	double frame = 0, walls = 0, planes = 0, masked = 0;
	int count = 0;
};

class Stat_wallcycles : public FStat
{
public:
	Stat_wallcycles() : FStat("wallcycles") {}
	FString GetStats() override
	{
		const double seconds = swrenderer::WallCycles.Time();
		if (seconds != 0 && seconds < minimumWallTime)
		{
			minimumWallTime = seconds;
		}
		// The C library's form: "inf" until a wall time was measured.
		char text[32];
		snprintf(text, sizeof(text), "%g", minimumWallTime);
		return FString(text);
	}
};

Stat_swfps statSwfps;
Stat_swfps_accumulated statSwfpsAccumulated;
Stat_wallcycles statWallcycles;

}

CCMD(clearwallcycles)
{
	minimumWallTime = std::numeric_limits<double>::infinity();
}

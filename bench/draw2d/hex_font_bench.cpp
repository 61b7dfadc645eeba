// Loading the engine's Unicode fonts at start-up: parsing unifont.hex into the
// glyph store and building the console and small fonts over every glyph.
// The counter "rss_growth_mb" is the resident-memory growth of one load.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "draw2d/font.h"
#include "draw2d/hex_font.h"

#ifndef VELMOR_UNIFONT_HEX
#define VELMOR_UNIFONT_HEX "/usr/share/unifont/unifont.hex"
#endif

namespace
{

double ResidentMegabytes()
{
	std::ifstream statm("/proc/self/statm");
	long size = 0;
	long resident = 0;
	statm >> size >> resident;
	return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void HexFontLoad(benchmark::State& state)
{
	std::ifstream stream(VELMOR_UNIFONT_HEX, std::ios::binary);
	if (!stream)
	{
		state.SkipWithError("unifont.hex is not installed");
		return;
	}
	std::stringstream buffer;
	buffer << stream.rdbuf();
	const std::string text = buffer.str();
	double growth = 0;
	for (auto _ : state)
	{
		const double before = ResidentMegabytes();
		ParseHexFont("unifont.hex", text.data(), text.size());
		FFont* console = CreateHexLumpFont("NewConsoleFont", -1);
		FFont* small = CreateHexLumpFont2("NewSmallFont", -1);
		benchmark::DoNotOptimize(console);
		benchmark::DoNotOptimize(small);
		growth = std::max(growth, ResidentMegabytes() - before);
		state.PauseTiming();
		V_ClearFonts();
		state.ResumeTiming();
	}
	state.counters["rss_growth_mb"] = growth;
}
BENCHMARK(HexFontLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

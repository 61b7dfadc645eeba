#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "console/dispatch.h"
#include "world/world_state.h"
#include "console/printf.h"

namespace
{

void CountPrints(void* context, int, const char*)
{
	++*static_cast<int*>(context);
}

// The whole command as the console runs it: opening, 8 KiB reads, hashing
// and the printed line. The page cache holds the file after the first pass,
// so the figure is the command's own throughput rather than the disk's.
void BM_Md5sumFreedoom2(benchmark::State& state)
{
	const std::string path = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	std::error_code error;
	const auto size = std::filesystem::file_size(path, error);
	if (error)
	{
		state.SkipWithError("freedoom2.wad is not installed");
		return;
	}
	// During start-up the console keeps commands for later.
	const gamestate_t previousState = gamestate;
	gamestate = GS_FULLCONSOLE;
	int printed = 0;
	const PrintHookSlot previous = SetPrintStringHook(&CountPrints, &printed);
	const std::string command = "md5sum \"" + path + "\"";
	for (auto _ : state)
	{
		C_DoCommand(command.c_str());
	}
	SetPrintStringHook(previous.hook, previous.context);
	gamestate = previousState;
	if (printed != int(state.iterations()))
	{
		state.SkipWithError("md5sum did not print one line per run");
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_Md5sumFreedoom2)->Unit(benchmark::kMillisecond);

}

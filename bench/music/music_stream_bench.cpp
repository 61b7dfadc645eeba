// Freedoom's D_RUNNIN playing through OpenAL Soft's null device for ten
// minutes (VELMOR_MUSIC_BENCH_SECONDS to change it), the main loop's frame
// update every 28 ms: how often the music stream is seen run dry (target:
// never) and the stream thread's share of a core.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "common/audio/music/music.h"
#include "common/audio/sound/sound_renderer.h"
#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "support/null_sound_device.h"

namespace
{

void PlayRunninOnTheNullDevice(benchmark::State& state)
{
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	std::vector<std::string> files = { wad.string() };
	if (!std::filesystem::exists(wad) || !fileSystem.InitMultipleFiles(files))
	{
		state.SkipWithError("no freedoom2.wad");
		return;
	}
	if (const char* failure = testsupport::OpenNullSoundDevice())
	{
		state.SkipWithError(failure);
		return;
	}
	const char* seconds = getenv("VELMOR_MUSIC_BENCH_SECONDS");
	const double duration = seconds != nullptr ? atof(seconds) : 600.0;
	int64_t underruns = 0, frames = 0;
	double cpu = 0;
	for (auto _ : state)
	{
		if (!S_ChangeMusic("D_RUNNIN", 0, true, true))
		{
			state.SkipWithError("D_RUNNIN did not start");
			break;
		}
		const clock_t startCpu = clock();
		const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(duration);
		while (std::chrono::steady_clock::now() < end)
		{
			S_UpdateMusic();
			if (S_GetMusicStreamStats().IndexOf("Underrun") >= 0) underruns++;
			frames++;
			std::this_thread::sleep_for(std::chrono::milliseconds(28));
		}
		cpu += double(clock() - startCpu) / CLOCKS_PER_SEC;
		S_StopMusic(true);
	}
	I_CloseSound();
	state.counters["underrun_frames"] = double(underruns);
	state.counters["frames"] = double(frames);
	state.counters["cpu_share"] = cpu / duration;
}

}

BENCHMARK(PlayRunninOnTheNullDevice)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

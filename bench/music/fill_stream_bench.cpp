// Rendering Freedoom's D_RUNNIN on FluidSynth with TimGM6mb at 44100 Hz,
// stereo float, in buffers of 8192 frames: the real-time factor (time to
// render over time it plays; target at most 0.1) and the slowest buffer
// (target at most 18 ms).

#include <benchmark/benchmark.h>
#include <tonary.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform-shims/tonary/tonary_fixtures.h"
#include "support/wad_directory.h"

namespace
{

double ThreadSeconds()
{
	timespec now;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void FillStreamRunnin(benchmark::State& state)
{
	const std::filesystem::path wad = std::filesystem::path(VELMOR_FREEDOOM_DIR) / "freedoom2.wad";
	const auto entries = testsupport::ReadWadDirectory(wad);
	const int index = testsupport::FindWadEntry(entries, "D_RUNNIN");
	if (index < 0)
	{
		state.SkipWithError("no freedoom2.wad with D_RUNNIN");
		return;
	}
	const std::string lump = testsupport::ReadWadEntry(wad, entries[size_t(index)]);
	ChangeMusicSettingString(2002, nullptr, "/usr/share/sounds/sf2/TimGM6mb.sf2");
	ChangeMusicSettingInt(11, nullptr, 44100, nullptr);
	TonarySong song = Tonary_OpenSong(tonarytest::MemoryReader(std::vector<uint8_t>(lump.begin(), lump.end())), 4, "");
	if (song == nullptr || !Tonary_Start(song, 0, 1))
	{
		state.SkipWithError(Tonary_GetLastError());
		return;
	}
	constexpr int Frames = 8192;
	std::vector<float> buffer(Frames * 2);
	// Wall time, and the thread's own CPU time, which a loaded machine's
	// preemptions do not stretch.
	double slowest = 0, slowestCpu = 0, total = 0;
	int64_t buffers = 0;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		const double startCpu = ThreadSeconds();
		Tonary_FillStream(song, buffer.data(), int(buffer.size() * sizeof(float)));
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		slowest = std::max(slowest, seconds);
		slowestCpu = std::max(slowestCpu, ThreadSeconds() - startCpu);
		total += seconds;
		buffers++;
		benchmark::DoNotOptimize(buffer.data());
	}
	Tonary_Close(song);
	const double played = double(buffers) * Frames / 44100;
	state.counters["real_time_factor"] = total / played;
	state.counters["slowest_buffer_ms"] = slowest * 1000;
	state.counters["slowest_buffer_cpu_ms"] = slowestCpu * 1000;
}

}

BENCHMARK(FillStreamRunnin)->Iterations(2000)->Unit(benchmark::kMillisecond);

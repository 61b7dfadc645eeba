// The OpenAL output on OpenAL Soft's null driver (the program sets
// ALSOFT_DRIVERS=null unless the caller chose a driver):
// - LoadSound of a 10 s OGG effect: target at most 20 ms.
// - A 44.1 kHz float stereo stream with 40 ms buffers whose producer spends
//   10 ms per fill, for VELMOR_STREAM_SECONDS (default 60) with both cores
//   of a two-core device kept busy: the program confines itself to two cores
//   (VELMOR_STREAM_CORES, 0 for every core of the machine) and keeps each of
//   them busy with a spinning thread. The stream's state must never read
//   "Underrun", and every fill must end less than 60 ms after the stream
//   thread woke for it. Reported as the counters underruns and
//   worst_fill_ms.

#include <benchmark/benchmark.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "common/audio/sound/openal_sound_renderer.h"

namespace
{

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> ReadFile(const char* path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

void UseNullDriver()
{
	setenv("ALSOFT_DRIVERS", "null", 0);
}

void BM_LoadSoundOgg10s(benchmark::State& state)
{
	UseNullDriver();
	std::vector<uint8_t> ogg = ReadFile(SOUND_BENCH_DATA "/sweep_10s.ogg");
	if (ogg.empty())
	{
		state.SkipWithError("sweep_10s.ogg is missing");
		return;
	}
	OpenALSoundRenderer renderer;
	for (auto _ : state)
	{
		SoundHandle handle = renderer.LoadSound(ogg.data(), int(ogg.size()));
		benchmark::DoNotOptimize(handle);
		state.PauseTiming();
		renderer.UnloadSound(handle);
		state.ResumeTiming();
	}
}
BENCHMARK(BM_LoadSoundOgg10s)->Unit(benchmark::kMillisecond);

// The producer: 10 ms of work per fill, and the time from the first fill of
// each refill round to the end of every fill in it.
struct Producer
{
	Clock::time_point roundStart {};
	Clock::time_point lastEnd {};
	double worstMs = 0;
	long fills = 0;
};

bool Produce(SoundStream*, void* buffer, int length, void* userdata)
{
	auto* producer = static_cast<Producer*>(userdata);
	const Clock::time_point start = Clock::now();
	// A fill that starts right after the previous one ended belongs to the
	// same round of the stream thread.
	if (start - producer->lastEnd > std::chrono::milliseconds(2)) producer->roundStart = start;
	while (Clock::now() - start < std::chrono::milliseconds(10))
	{
	}
	memset(buffer, 0, size_t(length));
	producer->lastEnd = Clock::now();
	producer->fills++;
	const double ms = std::chrono::duration<double, std::milli>(producer->lastEnd - producer->roundStart).count();
	if (producer->fills > 4 && ms > producer->worstMs) producer->worstMs = ms;
	return true;
}

void BM_StreamUnderLoad(benchmark::State& state)
{
	UseNullDriver();
	const char* configured = getenv("VELMOR_STREAM_SECONDS");
	const int seconds = configured != nullptr ? atoi(configured) : 60;
	const char* coresConfigured = getenv("VELMOR_STREAM_CORES");
	const int cores = coresConfigured != nullptr ? atoi(coresConfigured) : 2;
	// Confined before the output starts its threads, which inherit the set.
	unsigned spinners = std::max(2u, std::thread::hardware_concurrency());
	cpu_set_t allowed;
	if (cores > 0 && sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
	{
		cpu_set_t chosen;
		CPU_ZERO(&chosen);
		int taken = 0;
		for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; cpu++)
		{
			if (CPU_ISSET(cpu, &allowed))
			{
				CPU_SET(cpu, &chosen);
				taken++;
			}
		}
		if (sched_setaffinity(0, sizeof(chosen), &chosen) == 0) spinners = unsigned(taken);
	}
	OpenALSoundRenderer renderer;
	std::atomic<bool> stop { false };
	std::vector<std::thread> load;
	for (unsigned i = 0; i < spinners; i++)
	{
		load.emplace_back([&stop] {
			volatile unsigned long spin = 0;
			while (!stop) spin = spin + 1;
		});
	}
	long underruns = 0, polls = 0;
	Producer producer;
	for (auto _ : state)
	{
		// 40 ms of 44.1 kHz float stereo.
		SoundStream* stream = renderer.CreateStream(Produce, 1764 * 8, SoundStream::Float, 44100, &producer);
		if (stream == nullptr || !stream->Play(false, 1.f))
		{
			state.SkipWithError("no stream");
			break;
		}
		const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
		while (Clock::now() < end)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			polls++;
			if (stream->GetStats().IndexOf("Underrun") >= 0) underruns++;
		}
		delete stream;
	}
	stop = true;
	for (std::thread& thread : load) thread.join();
	if (cores > 0) sched_setaffinity(0, sizeof(allowed), &allowed);
	state.counters["cores"] = double(spinners);
	state.counters["polls"] = double(polls);
	state.counters["underruns"] = double(underruns);
	state.counters["worst_fill_ms"] = producer.worstMs;
	state.counters["fills"] = double(producer.fills);
}
BENCHMARK(BM_StreamUnderLoad)->Iterations(1)->Unit(benchmark::kSecond);

}

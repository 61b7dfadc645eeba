// SoundEngine::UpdateSounds with 128 playing positioned channels on a
// recording output, each round also starting one sound through the near
// limit (which ends again): target at most 0.25 ms a call, and no
// allocation once warm.

#include <benchmark/benchmark.h>

#include "allocation_count.h"
#include "common/audio/sound/recording_renderer.h"

namespace
{

void UpdateSounds128(benchmark::State& state)
{
	soundtest::SoundFixture fixture;
	const FSoundID looping = fixture.Define("ambient/loop", 1);
	const FSoundID shot = fixture.Define("weapons/shot", 2, 2);
	static soundtest::TestSource sources[129];
	for (int i = 0; i < 128; i++)
	{
		sources[i].position = TVector3<float>(float(i * 40), 0, float(i % 7 * 30));
		fixture.engine.StartSound(SourceActor, &sources[i], nullptr, 1, ChanLoop, looping, 1, 1);
	}
	sources[128].position = TVector3<float>(100, 0, 100);
	int time = 0;
	// Warm-up: the first start takes a record from the heap.
	for (int i = 0; i < 4; i++)
	{
		if (FSoundChan* channel = fixture.engine.StartSound(SourceActor, &sources[128], nullptr, 2, 0, shot, 1, 1))
			fixture.engine.StopChannel(channel);
		fixture.engine.UpdateSounds(++time);
	}
	fixture.renderer.starts.clear();
	fixture.renderer.starts.reserve(1 << 20);
	const long before = BenchAllocations;
	for (auto _ : state)
	{
		FSoundChan* channel = fixture.engine.StartSound(SourceActor, &sources[128], nullptr, 2, 0, shot, 1, 1);
		fixture.engine.UpdateSounds(++time);
		if (channel != nullptr) fixture.engine.StopChannel(channel);
		if (fixture.renderer.starts.size() > (1u << 19)) fixture.renderer.starts.clear();
	}
	state.counters["allocations"] = double(BenchAllocations - before);
}

}

BENCHMARK(UpdateSounds128)->Unit(benchmark::kMicrosecond);

// SNDINFO's start-up work on a large file: 100,000 sounds and 100,000 random
// lists in layers, each list choosing two lists of the next layer (so every
// list is shared by two), read and then checked for loops. Target: under a
// second (the loop check walked every path, and the number of paths doubles
// with each layer: 10,000 such lists never finished).

#include <benchmark/benchmark.h>

#include <string>

#include "common/audio/sound/doom_sound_engine.h"
#include "common/audio/sound/sndinfo.h"
#include "filesystem/filesystem.h"
#include "utility/scanner.h"

namespace
{

std::string LayeredLists(int lists)
{
	constexpr int Width = 100;
	std::string text;
	text.reserve(size_t(lists) * 40);
	for (int i = 0; i < lists; i++) text += "s" + std::to_string(i) + " = lump" + std::to_string(i % 64) + "\n";
	// Lists are written from the last layer up, so each names lists already
	// defined.
	for (int i = lists - 1; i >= 0; i--)
	{
		const int layerStart = i / Width * Width;
		const int next = layerStart + Width;
		std::string first = next + Width <= lists ? "r" + std::to_string(next + i % Width) : "s" + std::to_string(i);
		std::string second =
			next + Width <= lists ? "r" + std::to_string(next + (i + 1) % Width) : "s" + std::to_string(i + 1);
		text += "$random r" + std::to_string(i) + " { " + first + " " + second + " }\n";
	}
	return text;
}

void BM_SndInfoSharedRandomLists(benchmark::State& state)
{
	const std::string text = LayeredLists(100000);
	std::vector<std::string> none;
	fileSystem.InitMultipleFiles(none);
	DoomSoundEngine engine;
	SoundEngine* saved = GlobalSoundEngine;
	GlobalSoundEngine = &engine;
	for (auto _ : state)
	{
		S_ClearSoundData();
		FScanner sc;
		sc.OpenString("SNDINFO", text.c_str());
		S_ReadSndInfo(sc);
		engine.HashSounds();
		S_CheckSoundIntegrity();
		benchmark::DoNotOptimize(engine.NumSounds());
	}
	S_ClearSoundData();
	engine.Shutdown();
	GlobalSoundEngine = saved;
}
BENCHMARK(BM_SndInfoSharedRandomLists)->Unit(benchmark::kMillisecond)->Iterations(1);

}

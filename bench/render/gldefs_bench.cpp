// GLDEFS on a large file: 100,000 point lights of distinct names, a tenth of
// them defined a second time, read through the start-up pass. Target: under
// a second (each definition was looked up by name in a walk of the list:
// 14 s).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "render/scene/gldefs.h"
#include "world/light_defaults.h"

namespace
{

void BM_GLDefsHundredThousandLights(benchmark::State& state)
{
	constexpr int Lights = 100000;
	std::string text;
	for (int i = 0; i < Lights + Lights / 10; i++)
	{
		const int number = i < Lights ? i : (i - Lights) * 10;
		text += "pointlight L" + std::to_string(number) + " { color 1 0.5 0 size " + std::to_string(8 + i % 50) +
			" }\n";
	}
	// A folder serves as the data file; its gldefs.txt is the lump GLDEFS.
	const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmor_gldefs_bench";
	std::filesystem::create_directories(folder);
	{
		std::ofstream out(folder / "gldefs.txt", std::ios::binary);
		out << text;
	}
	const std::string path = folder.string() + "/";
	std::vector<std::string> files = { path };
	fileSystem.InitMultipleFiles(files);
	gameinfo.gametype = GAME_Doom;
	for (auto _ : state)
	{
		ParseGLDefs();
		benchmark::DoNotOptimize(LightDefinitions.Size());
	}
	if (LightDefinitions.Size() != Lights) state.SkipWithError("the redefined lights were not replaced");
	ClearLightDefinitions();
	std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GLDefsHundredThousandLights)->Unit(benchmark::kMillisecond)->Iterations(1);

}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "console/config_file.h"

namespace
{

constexpr int VariableCount = 800;

// A configuration shaped like the program's: the variables spread over a few
// sections, short names and values, a handful of multi-line values.
void FillConfiguration(FConfigFile& config)
{
	const char* sections[] = {"GlobalSettings", "Doom.ConsoleVariables", "Doom.Player", "Doom.LocalServerInfo"};
	for (int i = 0; i < VariableCount; i++)
	{
		config.SetSection(sections[i % 4], true);
		std::string key = "bench_variable_" + std::to_string(i);
		std::string value = i % 100 == 0 ? "first line\nsecond line" : std::to_string(i * 37 % 1000) + ".25";
		config.SetValueForKey(key.c_str(), value.c_str());
	}
}

// Written on tmpfs, so the figure is the writer's own cost plus the
// temporary-file, sync and rename steps rather than a disk's latency.
void BM_WriteConfiguration800(benchmark::State& state)
{
	std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
	folder /= "velmor-bench-" + std::to_string(getpid());
	std::filesystem::create_directories(folder);
	FConfigFile config;
	config.ChangePathName((folder / "velmor.ini").c_str());
	FillConfiguration(config);
	for (auto _ : state)
	{
		if (!config.WriteConfigFile())
		{
			state.SkipWithError("writing failed");
			break;
		}
	}
	state.counters["bytes"] = double(std::filesystem::file_size(folder / "velmor.ini"));
	std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteConfiguration800)->Unit(benchmark::kMillisecond);

void BM_ReadConfiguration800(benchmark::State& state)
{
	std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
	folder /= "velmor-bench-read-" + std::to_string(getpid());
	std::filesystem::create_directories(folder);
	std::string path = (folder / "velmor.ini").string();
	{
		FConfigFile config;
		config.ChangePathName(path.c_str());
		FillConfiguration(config);
		config.WriteConfigFile();
	}
	for (auto _ : state)
	{
		FConfigFile config(path.c_str());
		benchmark::DoNotOptimize(config.FindSection("GlobalSettings"));
	}
	std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadConfiguration800)->Unit(benchmark::kMillisecond);

}

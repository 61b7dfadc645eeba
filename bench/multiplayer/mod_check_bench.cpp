// The file check of the registry's rows as the sheet rebuilds them every 5 s:
// 20 games of 10 add-ons each over a Documents folder of 2,000 files. Targets:
// one cycle's background work under 100 ms; no call or run-loop pass on the
// main thread over 2 ms; the folder listed once per cycle.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/mod_file_checker.h"
#include "runloop/run_loop.h"

namespace
{

constexpr int GameCount = 20;
constexpr int ModsPerGame = 10;
constexpr int FileCount = 2000;

class DocumentsFolder
{
public:
	DocumentsFolder()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "mod-check-bench-XXXXXX").string();
		path = mkdtemp(pattern.data());
		touch("doom2.wad");
		for (int file = 0; file < FileCount - 1; ++file)
			touch("addon-" + std::to_string(file) + ".pk3");
	}
	~DocumentsFolder()
	{
		std::error_code failure;
		std::filesystem::remove_all(path, failure);
	}

	std::string path;

private:
	void touch(const std::string& name) const
	{
		const int fd = open((path + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
		if (fd >= 0)
			close(fd);
	}
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
	return std::chrono::duration<double, std::milli>(duration).count();
}

// The main thread's own processor time: on a loaded machine a step's wall
// time also holds the time the thread waited for a core.
double ThreadMilliseconds()
{
	timespec now = {};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The longest step by wall time and by the thread's processor time.
struct LongestStep
{
	double wall = 0;
	double processor = 0;

	template <typename Step>
	void measure(Step&& step)
	{
		const Clock::time_point start = Clock::now();
		const double startProcessor = ThreadMilliseconds();
		step();
		processor = std::max(processor, ThreadMilliseconds() - startProcessor);
		wall = std::max(wall, Milliseconds(Clock::now() - start));
	}
};

void RebuildRegistryRowsOfTwentyGames(benchmark::State& state)
{
	DocumentsFolder documents;
	RunLoop loop(SteadyClock::shared());
	std::atomic<int> listings{0};
	ModFileChecker::Environment environment;
	environment.documents = documents.path;
	environment.loop = &loop;
	environment.log = [](const std::string&) {};
	environment.listFolder = [&listings](const std::string& folder, std::string& error) {
		listings++;
		std::vector<std::string> names;
		std::error_code failure;
		for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
			names.push_back(entry.path().filename().string());
		if (failure)
		{
			error = failure.message();
			return std::optional<std::vector<std::string>>();
		}
		return std::optional(names);
	};
	ModFileChecker checker(std::move(environment));

	std::vector<std::vector<std::string>> mods(GameCount);
	for (int game = 0; game < GameCount; ++game)
	{
		for (int mod = 0; mod < ModsPerGame; ++mod)
			mods[game].push_back("addon-" + std::to_string((game * 37 + mod * 11) % (FileCount - 1)) + ".pk3");
	}

	LongestStep longestMainStep;
	double longestBackground = 0;
	int cycles = 0;
	int answered = 0;
	const int startListings = listings;
	for (auto _ : state)
	{
		// Every row comes on screen in one pass: the game's check and its
		// add-ons' items.
		const Clock::time_point rebuildStart = Clock::now();
		for (int game = 0; game < GameCount; ++game)
		{
			const std::string id = "G" + std::to_string(game);
			longestMainStep.measure([&] { checker.checkGameFiles(id, "DOOM2.WAD", mods[game]); });
			for (const std::string& mod : mods[game])
			{
				longestMainStep.measure(
					[&] { checker.checkModExists(mod, id, false, [&answered](bool) { answered++; }); });
			}
		}
		// The main loop goes on turning while the worker answers.
		while (checker.pendingChecks() != 0 || loop.queuedTaskCount() != 0)
		{
			bool ran = false;
			longestMainStep.measure([&] { ran = loop.runOnce(0); });
			if (!ran)
				std::this_thread::sleep_for(std::chrono::microseconds(50));
		}
		longestBackground = std::max(longestBackground, Milliseconds(Clock::now() - rebuildStart));
		cycles++;
	}
	if (checker.gameStatus("G0") != true || answered != cycles * GameCount * ModsPerGame)
		state.SkipWithError("the games were not all found available");
	state.counters["longest_cycle_ms"] = longestBackground;
	state.counters["longest_main_step_ms"] = longestMainStep.wall;
	state.counters["longest_main_step_cpu_ms"] = longestMainStep.processor;
	state.counters["listings_per_cycle"] = double(listings - startListings) / std::max(cycles, 1);
}
BENCHMARK(RebuildRegistryRowsOfTwentyGames)->Unit(benchmark::kMillisecond);

}

// LoadActors over a generated script package of about 100 000 lines on top
// of the least engine archive of the tests. Each run loads into a fresh
// class registry, so it runs in a child process: the other benchmarks of
// this program keep their registry, and the load cannot see theirs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "filesystem/filesystem.h"
#include "game/flow/game_main.h"
#include "objects/class_registry.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "utility/engine_errors.h"
#include "world/world_state.h"

namespace
{

// Twenty-four lines: fields, a property and a flag of the class's own, a
// default block, a method with a loop, and a state block with action code.
const char* const ClassTemplate = R"(class Monster%d : Actor
{
	int health%d;
	double speed;
	property Speed: speed;
	flagdef Angry: health%d, 2;
	Default
	{
		Monster%d.Speed 8;
		+SOLID;
		+Monster%d.Angry;
		Threshold 5;
	}
	void Think()
	{
		for (int i = 0; i < 10; i++) { speed = speed * 0.5 + i * (health%d - 3) / 2.0; }
	}
	States
	{
	Spawn:
		POSS AB 10 A_Jump(128, "See");
		Loop;
	See:
		POSS CD 4 { speed += 1; }
		Goto Spawn;
	}
}
)";

constexpr int TargetLines = 100000;

struct Package
{
	std::filesystem::path root;
	int lines = 0;
};

Package& BenchPackage()
{
	static Package package;
	if (!package.root.empty())
	{
		return package;
	}
	package.root = std::filesystem::temp_directory_path() / ("velmor_load_bench_" + std::to_string(getpid()));
	std::filesystem::create_directories(package.root / "engine");
	std::filesystem::create_directories(package.root / "mod");

	std::ifstream base(std::string(VELMOR_SOURCE_DIR) + "/tests/data/scripting/base_package.fs");
	std::stringstream baseText;
	baseText << base.rdbuf();
	std::ofstream(package.root / "engine" / "fennic.txt", std::ios::binary) << baseText.str();

	std::string text = "version \"4.14\"\n";
	package.lines = 1;
	char block[4096];
	for (int i = 0; package.lines < TargetLines; i++)
	{
		snprintf(block, sizeof(block), ClassTemplate, i, i, i, i, i, i);
		text += block;
		package.lines += 24;
	}
	std::ofstream(package.root / "mod" / "fennic.txt", std::ios::binary) << text;
	return package;
}

double ProcessSeconds()
{
	timespec now = {};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// In the child: a fresh registry, the two folders mounted, one load. The
// wall and processor durations in seconds are written to fd, negative on
// failure.
[[noreturn]] void LoadInChild(const Package& package, int fd)
{
	PClass::StaticInit();
	PType::StaticInit();
	InitImports();
	batchrun = true;
	std::vector<std::string> files = {(package.root / "engine").string(), (package.root / "mod").string()};
	fileSystem.SetEngineArchiveName(files[0].c_str());
	double seconds[2] = {-1, -1};
	if (fileSystem.InitMultipleFiles(files))
	{
		try
		{
			const auto start = std::chrono::steady_clock::now();
			const double processStart = ProcessSeconds();
			LoadActors();
			seconds[0] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
			seconds[1] = ProcessSeconds() - processStart;
		}
		catch (const CEngineError& error)
		{
			fprintf(stderr, "%s\n", error.GetMessage());
		}
	}
	if (write(fd, seconds, sizeof(seconds)) != sizeof(seconds))
	{
		_exit(2);
	}
	_exit(0);
}

void BM_LoadActors(benchmark::State& state)
{
	const Package& package = BenchPackage();
	double processTotal = 0;
	for (auto _ : state)
	{
		int fds[2];
		if (pipe(fds) != 0)
		{
			state.SkipWithError("no pipe");
			return;
		}
		fflush(nullptr);
		const pid_t child = fork();
		if (child == 0)
		{
			close(fds[0]);
			LoadInChild(package, fds[1]);
		}
		close(fds[1]);
		double seconds[2] = {-1, -1};
		const bool readOk = read(fds[0], seconds, sizeof(seconds)) == sizeof(seconds);
		close(fds[0]);
		int status = 0;
		waitpid(child, &status, 0);
		if (!readOk || seconds[0] < 0)
		{
			state.SkipWithError("the generated package did not load");
			return;
		}
		state.SetIterationTime(seconds[0]);
		processTotal += seconds[1];
	}
	state.counters["lines"] = double(package.lines);
	// The processor time of the loading process: on a busy machine the wall
	// time also counts the waits for a core.
	state.counters["cpu_ms"] = processTotal * 1000.0 / double(state.iterations());
}
BENCHMARK(BM_LoadActors)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}

// The engine archive's script classes over freedoom2 as start-up loads them:
// LoadActors of velmor.pk3 with the Doom games' folder (the time start-up
// prints as "script parsing took"), target 1.5 s on one core; and the
// base game's DEHACKED applied through the archive's DEHSUPP, the support
// tables read anew each time and the finishing pass included, target 10 ms.
// Each run loads into a fresh class registry in a child process, so the
// other benchmarks of this program keep theirs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "../../tests/support/print_capture.h"
#include "filesystem/filesystem.h"
#include "game/flow/game_main.h"
#include "objects/class_registry.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/dehacked.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "utility/engine_errors.h"
#include "world/world_state.h"

namespace
{

constexpr int PatchRuns = 20;

double ProcessSeconds()
{
	timespec now = {};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// In the child: the load, then the patch PatchRuns times. Writes the load's
// processor seconds and one patch's mean wall seconds to fd, negative on
// failure.
[[noreturn]] void LoadInChild(int fd)
{
	double seconds[2] = {-1, -1};
	const std::string wad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	PClass::StaticInit();
	PType::StaticInit();
	InitImports();
	batchrun = true;
	std::vector<std::string> files = {VELMOR_ENGINE_ARCHIVE, wad};
	FileSys::LumpFilterInfo filter;
	filter.gameFilters = {"game-DoomStrifeChex", "game-DoomChex", "game-Doom"};
	fileSystem.SetEngineArchiveName(files[0].c_str());
	if (fileSystem.InitMultipleFiles(files, &filter))
	{
		try
		{
			PrintSilence quiet;
			const double processStart = ProcessSeconds();
			LoadActors();
			seconds[0] = ProcessSeconds() - processStart;
			BaseGameLastFile = 1;
			const auto start = std::chrono::steady_clock::now();
			for (int i = 0; i < PatchRuns; i++)
			{
				D_LoadDehLumps(DehFromBaseGame, 0);
				FinishDehPatch();
			}
			seconds[1] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / PatchRuns;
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

// One child's two figures; false when it failed.
bool RunChild(double seconds[2])
{
	int fds[2];
	if (pipe(fds) != 0)
	{
		return false;
	}
	fflush(nullptr);
	const pid_t child = fork();
	if (child == 0)
	{
		close(fds[0]);
		LoadInChild(fds[1]);
	}
	close(fds[1]);
	const bool read = ::read(fds[0], seconds, 2 * sizeof(double)) == ssize_t(2 * sizeof(double));
	close(fds[0]);
	int status = 0;
	waitpid(child, &status, 0);
	return read && seconds[0] >= 0 && seconds[1] >= 0;
}

bool HaveData()
{
	return std::filesystem::exists(std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad") &&
		std::filesystem::exists(VELMOR_ENGINE_ARCHIVE);
}

// Reports figure 0 (the load) or 1 (one patch) of a child run per
// iteration.
void RunFigure(benchmark::State& state, int figure)
{
	if (!HaveData())
	{
		state.SkipWithError("freedoom2.wad or the built engine archive is missing");
		return;
	}
	for (auto _ : state)
	{
		double seconds[2];
		if (!RunChild(seconds))
		{
			state.SkipWithError("the load failed");
			return;
		}
		state.SetIterationTime(seconds[figure]);
	}
}

void BM_LoadArchiveActors(benchmark::State& state)
{
	RunFigure(state, 0);
}
BENCHMARK(BM_LoadArchiveActors)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ApplyFreedoomPatchWithArchiveTables(benchmark::State& state)
{
	RunFigure(state, 1);
}
BENCHMARK(BM_ApplyFreedoomPatchWithArchiveTables)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

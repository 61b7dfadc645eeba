// The engine archive's script classes over freedoom2 as start-up loads them:
// LoadActors of velmor.pk3 with the Doom games' folder (the time start-up
// prints as "script parsing took"), target 1.5 s on one core; and the
// base game's DEHACKED applied through the archive's DEHSUPP, the support
// tables read anew each time and the finishing pass included, target 10 ms;
// and the start-up parse of SNDINFO, SNDSEQ, REVERBS, MENUDEF and SBARINFO
// of the archive and the game data, target 100 ms.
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
#include "common/audio/sound/sound_engine.h"
#include "common/audio/sound/sound_startup.h"
#include "filesystem/filesystem.h"
#include "game/flow/game_main.h"
#include "hud/sbarinfo/sbarinfo.h"
#include "level/mapinfo/map_info.h"
#include "objects/class_registry.h"
#include "scripting/frontend/actor_loading.h"
#include "scripting/frontend/dehacked.h"
#include "scripting/vm/natives.h"
#include "scripting/vm/types.h"
#include "ui/menu/menu_descriptor.h"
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

constexpr int Figures = 3;

// In the child: the load, then the patch PatchRuns times, then the
// definition lumps. Writes the load's processor seconds, one patch's mean
// wall seconds and the definitions' wall seconds to fd, negative on failure.
[[noreturn]] void LoadInChild(int fd)
{
	double seconds[Figures] = {-1, -1, -1};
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
			G_ParseMapInfo("mapinfo/doom2.txt");
			const auto definitions = std::chrono::steady_clock::now();
			S_InitData();
			M_ParseMenuDefs();
			SBarInfo::Load();
			const double parsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - definitions).count();
			// A figure only when every kind was really read.
			if (GlobalSoundEngine->NumSounds() > 100 && MenuDescriptors.CheckKey(FName("MainMenu")) != nullptr &&
				SBarInfoScript[SCRIPT_DEFAULT] != nullptr)
			{
				seconds[2] = parsed;
			}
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

// One child's figures (a negative figure failed); false when the child
// wrote none.
bool RunChild(double seconds[Figures])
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
	const bool read = ::read(fds[0], seconds, Figures * sizeof(double)) == ssize_t(Figures * sizeof(double));
	close(fds[0]);
	int status = 0;
	waitpid(child, &status, 0);
	return read;
}

bool HaveData()
{
	return std::filesystem::exists(std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad") &&
		std::filesystem::exists(VELMOR_ENGINE_ARCHIVE);
}

// Reports figure 0 (the load), 1 (one patch) or 2 (the definitions) of a
// child run per iteration.
void RunFigure(benchmark::State& state, int figure)
{
	if (!HaveData())
	{
		state.SkipWithError("freedoom2.wad or the built engine archive is missing");
		return;
	}
	for (auto _ : state)
	{
		double seconds[Figures];
		if (!RunChild(seconds) || seconds[figure] < 0)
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

void BM_ParseStartupDefinitions(benchmark::State& state)
{
	RunFigure(state, 2);
}
BENCHMARK(BM_ParseStartupDefinitions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

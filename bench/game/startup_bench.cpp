// Start-up time: the engine program from process start until it leaves
// after the initialisation sequence (-norun), over freedoom2. The figure
// includes the process start and the shut-down after -norun, which are a few
// milliseconds of it. Median of three runs.
// Then a whole run as a player's shortest one: start, MAP12 of freedoom2
// loaded (its nodes built, as every run starts with an empty home), one tic,
// quit, drawing nothing: with -nodraw the program starts no video, no window
// and no GPU context. Target: at most 250 ms. Median of five runs.
// Then the same start of MAP01 with an add-on that defines a chain of 10 000
// or 20 000 actor classes, each inheriting the last, in old-style actor
// definitions or in script classes: the start must stay near the plain one
// (it was quadratic in the chain's length). Median of three runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

// Runs the program with its output thrown away; the exit status, or -1.
int RunQuiet(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	std::vector<char*> envp;
	for (const std::string& entry : environment)
		envp.push_back(const_cast<char*>(entry.c_str()));
	envp.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t child = 0;
	const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	if (failed != 0)
		return -1;
	int status = 0;
	if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

// A WAD of one lump: the header, the lump's bytes, then its directory entry.
void WriteOneLumpWad(const std::string& path, const std::string& lumpName, const std::string& text)
{
	const auto put32 = [](std::string& out, uint32_t value) {
		for (int i = 0; i < 4; i++)
		{
			out.push_back(char((value >> (8 * i)) & 0xFF));
		}
	};
	std::string wad = "PWAD";
	put32(wad, 1);
	put32(wad, uint32_t(12 + text.size()));
	wad += text;
	put32(wad, 12);
	put32(wad, uint32_t(text.size()));
	char name[8] = {};
	memcpy(name, lumpName.data(), std::min<size_t>(lumpName.size(), 8));
	wad.append(name, 8);
	std::ofstream(path, std::ios::binary) << wad;
}

// Classes C0 to C(length-1), each inheriting the last, the first an actor.
std::string ClassChain(int length, bool script)
{
	std::string text = script ? "version \"4.14\"\n" : "";
	for (int i = 0; i < length; i++)
	{
		const std::string name = "C" + std::to_string(i);
		const std::string parent = i == 0 ? "Actor" : "C" + std::to_string(i - 1);
		const std::string health = std::to_string(i + 1);
		text += script ? "class " + name + " : " + parent + " { Default { Health " + health + "; } }\n"
					   : "actor " + name + " : " + parent + " { Health " + health + " }\n";
	}
	return text;
}

// Times the program's runs with the given arguments after the program and
// the IWAD, in a scratch home (which keeps the user's configuration out of
// the figure and untouched). SDL's offscreen driver gives the window its GL
// context without a display; the dummy one has no GL and ends the start.
void TimeRuns(benchmark::State& state, const std::vector<std::string>& options, int expectedStatus,
	const std::string& addOnLump = "", const std::string& addOnText = "")
{
#ifdef VELMOR_PROGRAM
	const std::string program = VELMOR_PROGRAM;
#else
	const std::string program;
#endif
	const std::string iwad = std::string(VELMOR_FREEDOOM_DIR) + "/freedoom2.wad";
	if (program.empty() || !std::filesystem::exists(program) || !std::filesystem::exists(iwad))
	{
		state.SkipWithError("needs the engine program and freedoom2.wad");
		return;
	}
	const std::filesystem::path home =
		std::filesystem::temp_directory_path() / ("velmor-startup-bench-" + std::to_string(getpid()));
	std::filesystem::create_directories(home);
	const std::vector<std::string> environment{"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
		"XDG_DATA_HOME=" + (home / "data").string(), "SDL_VIDEODRIVER=offscreen",
		"SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"};
	std::vector<std::string> arguments{program, "-iwad", iwad};
	if (!addOnLump.empty())
	{
		const std::string addOn = (home / "chain.wad").string();
		WriteOneLumpWad(addOn, addOnLump, addOnText);
		arguments.insert(arguments.end(), {"-file", addOn});
	}
	arguments.insert(arguments.end(), options.begin(), options.end());
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		const int status = RunQuiet(arguments, environment);
		const auto end = std::chrono::steady_clock::now();
		if (status != expectedStatus)
		{
			state.SkipWithError("the program did not finish its run");
			break;
		}
		state.SetIterationTime(std::chrono::duration<double>(end - start).count());
	}
	std::filesystem::remove_all(home);
}

void BM_StartupToEndOfInit(benchmark::State& state)
{
	// -norun ends with 1337, which the system sees as 57.
	TimeRuns(state, {"-norun"}, 57);
}

void BM_Map12StartToQuit(benchmark::State& state)
{
	TimeRuns(state, {"-nodraw", "-nosound", "+map", "MAP12", "+wait 1;quit"}, 0);
}

// Arguments: the chain's length, and 1 for script classes, 0 for old-style
// actor definitions. The first run is the start without an add-on.
void BM_Map01StartWithClassChain(benchmark::State& state)
{
	const int length = int(state.range(0));
	const bool script = state.range(1) != 0;
	const std::vector<std::string> options{"-nodraw", "-nosound", "+map", "MAP01", "+wait 1;quit"};
	if (length == 0)
	{
		TimeRuns(state, options, 0);
		return;
	}
	TimeRuns(state, options, 0, script ? "FENNIC" : "ZOVAVIVO", ClassChain(length, script));
}

}

BENCHMARK(BM_StartupToEndOfInit)
	->UseManualTime()
	->Iterations(1)
	->Repetitions(3)
	->ReportAggregatesOnly(true)
	->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Map12StartToQuit)
	->UseManualTime()
	->Iterations(1)
	->Repetitions(5)
	->ReportAggregatesOnly(true)
	->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Map01StartWithClassChain)
	->Args({0, 0})
	->Args({10000, 0})
	->Args({20000, 0})
	->Args({10000, 1})
	->Args({20000, 1})
	->UseManualTime()
	->Iterations(1)
	->Repetitions(3)
	->ReportAggregatesOnly(true)
	->Unit(benchmark::kMillisecond);

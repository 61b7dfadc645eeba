// Start-up time: the engine program from process start until it leaves
// after the initialisation sequence (-norun), over freedoom2. The figure
// includes the process start and the shut-down after -norun, which are a few
// milliseconds of it. Median of three runs.
// Then a whole run as a player's shortest one: start, MAP12 of freedoom2
// loaded (its nodes built, as every run starts with an empty home), one tic,
// quit, drawing nothing: with -nodraw the program starts no video, no window
// and no GPU context. Target: at most 250 ms. Median of five runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// Times the program's runs with the given arguments after the program and
// the IWAD, in a scratch home (which keeps the user's configuration out of
// the figure and untouched). SDL's offscreen driver gives the window its GL
// context without a display; the dummy one has no GL and ends the start.
void TimeRuns(benchmark::State& state, const std::vector<std::string>& options, int expectedStatus)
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

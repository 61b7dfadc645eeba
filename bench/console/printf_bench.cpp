#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "console/scrollback.h"
#include "utility/engine_errors.h"
#include "console/printf.h"

namespace
{

constexpr int LinesPerRun = 100000;

// Standard output goes to /dev/null while the sink runs, so the figure is the
// sink's own cost (conversion, console buffer, log) rather than a terminal's.
class QuietStdout
{
public:
	QuietStdout()
	{
		fflush(stdout);
		saved = dup(STDOUT_FILENO);
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		close(null);
	}
	~QuietStdout()
	{
		fflush(stdout);
		dup2(saved, STDOUT_FILENO);
		close(saved);
	}
	QuietStdout(const QuietStdout&) = delete;
	QuietStdout& operator=(const QuietStdout&) = delete;

private:
	int saved;
};

// 10^5 ordinary lines with the log open on tmpfs: every message is flushed
// to the log on its own.
void BM_PrintfWithLog(benchmark::State& state)
{
	C_InitConsole(640, 200, false);
	const std::string path = "/dev/shm/velmor_bench_console_" + std::to_string(getpid()) + ".log";
	Logfile = fopen(path.c_str(), "w");
	if (Logfile == nullptr)
	{
		state.SkipWithError("cannot open the log on /dev/shm");
		return;
	}
	{
		QuietStdout quiet;
		for (auto _ : state)
		{
			for (int i = 0; i < LinesPerRun; i++)
			{
				Printf("Line %d: the quick brown fox jumps over the lazy dog\n", i);
			}
			state.PauseTiming();
			conbuffer->Clear();
			state.ResumeTiming();
		}
	}
	fclose(Logfile);
	Logfile = nullptr;
	remove(path.c_str());
	state.counters["lines/s"] =
		benchmark::Counter(double(state.iterations()) * LinesPerRun, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintfWithLog)->Unit(benchmark::kMillisecond)->Iterations(3);

}

// The main function of the benchmark programs: the program's hook fills for
// the folders the program links, then the benchmarks, as Google Benchmark's
// own main runs them.

#include <benchmark/benchmark.h>

#include "support/linked_hooks.h"

int main(int argc, char** argv)
{
	InstallLinkedHooks();
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "scripting/frontend/parser.h"
#include "scripting/vm/types.h"
#include "utility/scanner.h"

namespace
{

// One actor class with fields, a default block, a method with loops and
// expressions, and a state block.
const char* const ClassTemplate = R"(class Monster%d : Actor
{
	int health%d;
	double speed;
	array<int> list;
	default { Health 100; Speed 8; +SOLID }
	override void Tick()
	{
		Super.Tick();
		for (int i = 0; i < 10; i++) { speed = speed * 0.5 + i * (health%d - 3) / 2.0; list.Push(i); }
		if (health%d > 0 && speed != 0) A_Chase(); else return;
	}
	states
	{
	Spawn:
		POSS AB 10 A_Look;
		loop;
	See:
		POSS CD 4 { A_Chase(); speed += 1; }
		goto Spawn;
	}
}
)";

struct Unit
{
	std::filesystem::path folder;
	int lump = -1;
	int64_t tokens = 0;
	size_t bytes = 0;
};

// A unit of about a megabyte in a disk folder, loaded as the only resource
// file.
Unit& BenchUnit()
{
	static Unit unit;
	if (unit.lump >= 0)
	{
		return unit;
	}
	PClass::StaticInit();
	PType::StaticInit();
	std::string text;
	char block[2048];
	for (int i = 0; text.size() < 1024 * 1024; i++)
	{
		snprintf(block, sizeof(block), ClassTemplate, i, i, i, i);
		text += block;
	}
	unit.bytes = text.size();
	unit.folder = std::filesystem::temp_directory_path() / ("velmor_fennic_bench_" + std::to_string(getpid()));
	std::filesystem::create_directories(unit.folder / "scripts");
	std::ofstream(unit.folder / "scripts" / "unit.fs", std::ios::binary) << text;
	std::vector<std::string> files = {unit.folder.string()};
	fileSystem.InitMultipleFiles(files);
	unit.lump = fileSystem.CheckNumForFullName("scripts/unit.fs");

	FScanner counter;
	counter.OpenString("unit", text.c_str());
	while (counter.GetToken())
	{
		unit.tokens++;
	}
	return unit;
}

// ParseOneScript over the whole unit, scanner included.
void BM_ParseOneScript(benchmark::State& state)
{
	Unit& unit = BenchUnit();
	if (unit.lump < 0)
	{
		state.SkipWithError("the generated unit could not be loaded");
		return;
	}
	for (auto _ : state)
	{
		FNXParseState parse;
		ParseOneScript(unit.lump, parse);
		benchmark::DoNotOptimize(parse.TopNode);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(unit.bytes));
	state.counters["tokens"] = double(unit.tokens);
	state.counters["tokens_per_second"] =
		benchmark::Counter(double(unit.tokens) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseOneScript)->Unit(benchmark::kMillisecond);

}

// Map scripts: the string pool's lookups and full collection, loading a big
// module, and the interpreter's simple p-codes.
//
// Targets: a pool lookup (AddString of a text already there) at most 1 us
// with 100,000 texts; a mark and sweep of 2^20 entries at most 50 ms; Init of
// a 1 MB module with 1,000 scripts and 20,000 strings at most 20 ms; a run of
// 1,999,999 push, add and jump p-codes at most 20 ms (100 million a second).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "filesystem/files.h"
#include "freedoom_level.h"
#include "level/behavior_container.h"
#include "level/level_locals.h"
#include "level/script_starts.h"
#include "simulation/mapscripts/acs/behavior.h"
#include "simulation/mapscripts/acs/string_pool.h"
#include "simulation/mapscripts/acs/world_variables.h"
#include "support/acs_assembler.h"
#include "support/print_capture.h"

namespace
{

std::string Text16(int i)
{
	char text[17];
	snprintf(text, sizeof(text), "text-%011d", i);
	return text;
}

void BM_PoolLookup(benchmark::State& state)
{
	P_ClearACSVars(true);
	std::vector<std::string> texts;
	for (int i = 0; i < 100000; i++) texts.push_back(Text16(i));
	for (const std::string& text : texts) GlobalStringPool.AddString(text.c_str());
	size_t next = 0;
	for (auto _ : state)
	{
		for (int i = 0; i < 1000; i++)
		{
			benchmark::DoNotOptimize(GlobalStringPool.AddString(texts[next].c_str()));
			next = (next + 7919) % texts.size();
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
	P_ClearACSVars(true);
}
BENCHMARK(BM_PoolLookup)->Unit(benchmark::kMicrosecond);

void BM_PoolMarkAndSweep(benchmark::State& state)
{
	P_ClearACSVars(true);
	std::vector<int32_t> ids;
	for (unsigned i = 0; i < ACS_MAX_POOL_STRINGS; i++) ids.push_back(GlobalStringPool.AddString(std::to_string(i).c_str()));
	for (auto _ : state)
	{
		// Every entry stays: each collection marks and sweeps the full pool.
		GlobalStringPool.MarkStringArray(ids.data(), unsigned(ids.size()));
		GlobalStringPool.PurgeStrings();
	}
	P_ClearACSVars(true);
}
BENCHMARK(BM_PoolMarkAndSweep)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> BigModule()
{
	testsupport::AcsAssembler a(testsupport::AcsAssembler::Header::Enhanced);
	auto start = a.NewLabel();
	a.Bind(start).Terminate();
	for (int i = 0; i < 1000; i++) a.Script(i, 0, 0, start);
	for (int i = 0; i < 20000; i++) a.String("string number " + std::to_string(i) + std::string(24, 'x'));
	// Code to fill the module up to a megabyte.
	const size_t size = a.Build().size();
	if (size < (1u << 20)) a.Chunk("PAD ", std::vector<uint8_t>((1u << 20) - size - 8, 0));
	return a.Build();
}

void BM_ModuleInit(benchmark::State& state)
{
	const std::vector<uint8_t> bytes = BigModule();
	for (auto _ : state)
	{
		FileSys::FileReader reader;
		reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
		FBehavior module;
		benchmark::DoNotOptimize(module.Init(nullptr, -1, &reader, int(bytes.size()), -1));
	}
	state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_ModuleInit)->Unit(benchmark::kMillisecond);

void BM_SimplePCodes(benchmark::State& state)
{
	FLevelLocals* level = LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly);
	if (level == nullptr) return;
	// push 1, add, goto: three p-codes a round until the runaway limit.
	testsupport::AcsAssembler a(testsupport::AcsAssembler::Header::Enhanced);
	auto start = a.NewLabel();
	auto loop = a.NewLabel();
	a.Bind(start).Push(0).Bind(loop).Push(1).Op(14).Op(52).WordLabel(loop);
	a.Script(1, 0, 0, start);
	const std::vector<uint8_t> bytes = a.Build();
	FileSys::FileReader reader;
	reader.OpenMemory(bytes.data(), int64_t(bytes.size()));
	level->Behaviors.UnloadModules();
	level->Behaviors.LoadModule(-1, &reader, int(bytes.size()), -1);
	PrintSilence silence;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(P_StartScript(level, nullptr, nullptr, 1, nullptr, nullptr, 0, ACS_ALWAYS | ACS_WANTRESULT));
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * 2000000);
	level->Behaviors.UnloadModules();
}
BENCHMARK(BM_SimplePCodes)->Unit(benchmark::kMillisecond);

} // namespace

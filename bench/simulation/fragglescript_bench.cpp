// FraggleScript: a counting loop of 100,000 rounds, run as a child script of
// a freedoom map's level script. The loop's text is read again on every
// round: each round is three statements (the condition, the increment and
// the closing brace).
//
// Target: the run at most 200 ms (at least 1.5 million statements a second).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "freedoom_level.h"
#include "level/level_locals.h"
#include "simulation/mapscripts/fraggle_scripts.h"
#include "simulation/mapscripts/fragglescript/script.h"
#include "simulation/mapscripts/fragglescript/thinker.h"
#include "support/print_capture.h"

namespace
{

void BM_FraggleScriptCountingLoop(benchmark::State& state)
{
	FLevelLocals* level = LoadFreedoomMap(state, "MAP01", EBenchMapData::CompatibilityOnly);
	if (level == nullptr) return;
	DFraggleThinker* thinker = CreateFraggleThinker(level);
	const std::string text = "int done = 0; script 1 { int i = 0; while (i < 100000) { i = i + 1; } done = i; }";
	DFsScript* levelscript = thinker->levelscript;
	levelscript->data.Resize(unsigned(text.size() + 1));
	memcpy(levelscript->data.Data(), text.c_str(), text.size() + 1);
	T_PreprocessScripts(level);
	DFsScript* loop = levelscript->children[1];
	if (loop == nullptr)
	{
		state.SkipWithError("the loop script was not made");
		return;
	}
	PrintSilence silence;
	loop->ParseScript(-1, thinker);
	svalue_t done;
	levelscript->VariableForName("done")->GetValue(done);
	if (intvalue(done) != 100000)
	{
		state.SkipWithError("the loop did not count to its end");
		return;
	}
	for (auto _ : state)
	{
		loop->ParseScript(-1, thinker);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * 300000);
	thinker->Destroy();
	level->fragglethinker = nullptr;
}
BENCHMARK(BM_FraggleScriptCountingLoop)->Unit(benchmark::kMillisecond);

} // namespace

#include <benchmark/benchmark.h>

#include <string>

#include "utility/fstring.h"

namespace
{

// A copy (and its destruction) of a string is one share-count increment and
// one decrement.
void BM_FStringCopy(benchmark::State& state)
{
	FString original("E1M1: Hangar - the first map of the first episode");
	for (auto _ : state)
	{
		FString copy(original);
		benchmark::DoNotOptimize(copy.GetChars());
	}
}
BENCHMARK(BM_FStringCopy);

// Assignment releases the target's block and shares the source's.
void BM_FStringCopyAssign(benchmark::State& state)
{
	FString first("textures/flats/floor4_8");
	FString second("sprites/monsters/possessed");
	FString target;
	bool which = false;
	for (auto _ : state)
	{
		target = which ? first : second;
		which = !which;
		benchmark::DoNotOptimize(target.GetChars());
	}
}
BENCHMARK(BM_FStringCopyAssign);

// A typical 100-character console line with numbers and text.
void BM_FStringFormat100(benchmark::State& state)
{
	FString line;
	for (auto _ : state)
	{
		line.Format("%s: player %d picked up the %s at (%d, %d, %d) on tic %u, health %d%%.", "MAP01 Entryway", 3,
			"super shotgun", 1056, -3264, 24, 123456u, 87);
		benchmark::DoNotOptimize(line.GetChars());
	}
	if (line.Len() != 100)
	{
		state.SkipWithError("the formatted line is not 100 characters long");
	}
}
BENCHMARK(BM_FStringFormat100);

void BM_FStringAppendFormat(benchmark::State& state)
{
	for (auto _ : state)
	{
		FString text;
		for (int i = 0; i < 64; i++)
		{
			text.AppendFormat("%d,", i);
		}
		benchmark::DoNotOptimize(text.GetChars());
	}
}
BENCHMARK(BM_FStringAppendFormat);

// Replacing every character of a string: one pass over the string however
// many matches it holds (in place, each match moved the rest of it).
void BM_FStringSubstituteEveryCharacter(benchmark::State& state)
{
	const FString original(std::string(size_t(state.range(0)), 'a').c_str());
	for (auto _ : state)
	{
		FString text = original;
		text.Substitute("a", "bc");
		benchmark::DoNotOptimize(text.GetChars());
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FStringSubstituteEveryCharacter)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}

#include <benchmark/benchmark.h>

#include <cstring>

#include "objects/registration_sections.h"
#include "utility/fstring.h"
#include "scripting/vm/string_format.h"
#include "scripting/vm/types.h"
#include "scripting/vm/natives.h"

namespace
{

VMNativeEntryFunc FindFormatEntry()
{
	VMNativeEntryFunc entry = nullptr;
	AutoSegs::ActionFunctons.ForEach<NativeFunctionRecord>([&](NativeFunctionRecord* record) {
		if (strcmp(record->ClassName, "FStringStruct") == 0 && strcmp(record->FunctionName, "Format") == 0)
		{
			entry = record->Entry;
		}
	});
	return entry;
}

// 10^6 calls of String.Format("%d %s %.2f", ...) through the native's VM
// entry, with the argument array and type list a compiled call passes.
void BM_FormatMixed(benchmark::State& state)
{
	const VMNativeEntryFunc format = FindFormatEntry();
	if (format == nullptr)
	{
		state.SkipWithError("String.Format is not registered");
		return;
	}
	const FString formatText = "%d %s %.2f";
	const FString name = "imp";
	static const uint8_t tags[] = {REGT_STRING, REGT_INT, REGT_STRING, REGT_FLOAT};
	VMValue params[5];
	params[0] = VMValue(&formatText);
	params[2] = VMValue(&name);
	params[4] = VMValue(static_cast<void*>(const_cast<uint8_t*>(tags)));
	FString result;
	VMReturn ret(&result);
	for (auto _ : state)
	{
		for (int i = 0; i < 1000000; i++)
		{
			params[1] = VMValue(i);
			params[3] = VMValue(i * 0.37);
			format(params, 5, &ret, 1);
			benchmark::DoNotOptimize(result.GetChars());
		}
	}
	state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_FormatMixed)->Unit(benchmark::kMillisecond);

// The engine alone, for a format with only literal text and one conversion.
void BM_FormatEngineShort(benchmark::State& state)
{
	const FString formatText = "Health: %d";
	static const uint8_t tags[] = {REGT_STRING, REGT_INT};
	VMValue params[3];
	params[0] = VMValue(&formatText);
	params[2] = VMValue(static_cast<void*>(const_cast<uint8_t*>(tags)));
	for (auto _ : state)
	{
		for (int i = 0; i < 1000000; i++)
		{
			params[1] = VMValue(i);
			benchmark::DoNotOptimize(FStringFormat(params, 3, 0));
		}
	}
	state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_FormatEngineShort)->Unit(benchmark::kMillisecond);

}

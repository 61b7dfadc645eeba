// Console command lines and expressions: the input is split as a typed
// command line (first byte: backslashes literal or escaping), alias
// parameters are substituted into it, and every argument position is read
// as a prefix expression the way "test" and "eval" read them.

#include <string>

#include "console/aliases.h"
#include "console/command_line.h"
#include "console/expressions.h"
#include "fuzz/fuzz_support.h"

// The expression reader recurses once per operator, left and right, so the
// allocation stacks the address sanitizer keeps for every block differ in
// nearly every run, and its store of them (never freed) grew past 2 GB in a
// long run while the live heap stayed under 30 MB. Four frames still name
// the allocating function and its caller.
#ifdef VELMOR_FUZZ_CAMPAIGN
extern "C" const char* __asan_default_options()
{
	return "malloc_context_size=4";
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size < 1) return 0;
	std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
	text = text.c_str(); // the console hands out zero-terminated lines
	FCommandLine argv(text.c_str(), (data[0] & 1) != 0);
	const int count = argv.argc();
	for (int i = 0; i < count; i++)
	{
		const char* argument = argv[i];
		IsFloat(argument);
	}
	for (int start = 0; start < count; start++)
	{
		int position = start;
		FProduction* value = ParseConsoleExpression(argv, position);
		if (value != nullptr) FreeProduction(value);
	}

	// Alias parameters: "%1" and the like taken from a second command line.
	FCommandLine parameters("alias one two three", false);
	FString substituted = SubstituteAliasParams(FString(text.c_str()), parameters);
	FCommandLine again(substituted.GetChars(), false);
	again.argc();
	if (again.argc() > 0) again.Shift();
	return 0;
}

// The text scanner reading strings the classic way: the first byte picks the
// mode (classic or state mode, escapes on or off, octals or not) and which
// checks run on each string; the rest is the script.

#include "utility/engine_errors.h"
#include "utility/scanner.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size < 1) return 0;
	const uint8_t mode = data[0];
	FScanner scanner;
	scanner.OpenMem("fuzz", reinterpret_cast<const char*>(data + 1), int(size - 1));
	scanner.SetEscape((mode & 1) != 0);
	scanner.SetStateMode((mode & 2) != 0);
	scanner.SetNoOctals((mode & 4) != 0);
	static const char* const words[] = { "actor", "{", "}", "states", "goto", nullptr };
	try
	{
		int strings = 0;
		while (scanner.GetString())
		{
			scanner.Compare("actor");
			scanner.MatchString(words);
			if ((mode & 8) && (strings & 1)) scanner.UnGet();
			if ((mode & 16) && scanner.CheckNumber()) continue;
			if ((mode & 32) && scanner.CheckFloat()) continue;
			if ((mode & 64) && scanner.CheckString("{")) scanner.SkipToEndOfBlock();
			strings++;
		}
		// Reading past the end must keep failing quietly, and the mandatory
		// forms must raise a script error rather than read on.
		scanner.GetString();
		scanner.MustGetString();
	}
	catch (const CRecoverableError&)
	{
	}
	return 0;
}

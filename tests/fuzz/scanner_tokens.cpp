// The text scanner in C mode: the first byte picks escapes, octals, named
// constants and which reads follow each token; the rest is the source.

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
	scanner.SetCMode(true);
	scanner.SetEscape((mode & 1) != 0);
	scanner.SetNoOctals((mode & 2) != 0);
	const bool useSymbols = (mode & 4) != 0;
	if (useSymbols)
	{
		scanner.AddSymbol("ONE", 1);
		scanner.AddSymbol("BIG", uint64_t(0xffffffffffffffffu));
		scanner.AddSymbol("HALF", 0.5);
	}
	try
	{
		int tokens = 0;
		FScanner::SavedPos start = scanner.SavePos();
		bool rewound = false;
		while (true)
		{
			bool more = false;
			switch ((mode >> 3) & 3)
			{
			case 0: more = scanner.GetToken(useSymbols); break;
			case 1: more = scanner.CheckValue(true, useSymbols) || scanner.GetToken(useSymbols); break;
			case 2: more = scanner.CheckNumber(useSymbols) || scanner.GetString(); break;
			default: more = scanner.CheckFloat(useSymbols) || scanner.CheckBoolToken() || scanner.GetToken(); break;
			}
			if (!more)
			{
				// One second pass from the saved start, as parsers that look
				// ahead do.
				if ((mode & 0x20) && !rewound)
				{
					rewound = true;
					scanner.RestorePos(start);
					continue;
				}
				break;
			}
			FScanner::TokenName(scanner.TokenKind, scanner.TokenText);
			if ((mode & 0x40) && (tokens % 3 == 1)) scanner.UnGet();
			tokens++;
		}
		scanner.MustGetAnyToken();
	}
	catch (const CRecoverableError&)
	{
	}
	return 0;
}

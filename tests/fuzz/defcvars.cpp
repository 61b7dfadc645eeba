// DEFCVARS: the input is the lump of the base game's file (the only place it
// is read from), read over a few variables of each type.

#include <string>
#include <vector>

#include "console/cvars.h"
#include "console/defcvars.h"
#include "filesystem/filesystem.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_support.h"

namespace
{

struct DefaultedVariables
{
	DefaultedVariables()
	{
		using namespace CVarFlags;
		variables = { new FIntCVar("fuzz_dc_int", 32, Archived), new FStringCVar("fuzz_dc_string", "text", Archived),
			new FFloatCVar("fuzz_dc_float", 1.5f, Archived | GlobalSection),
			new FBoolCVar("fuzz_dc_bool", false, Archived | ServerInfo), new FIntCVar("fuzz_dc_plain", 1, 0) };
	}
	// Before the variable table itself goes at exit, which would leave them
	// unreachable.
	~DefaultedVariables()
	{
		for (FBaseCVar* variable : variables) delete variable;
	}
	std::vector<FBaseCVar*> variables;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	static DefaultedVariables variables;
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("DEFCVARS", data, size, true);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("defcvars.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	fileSystem.lastIwadFile = 0;
	try
	{
		D_GrabCVarDefaults();
	}
	catch (const CRecoverableError&)
	{
	}
	fileSystem.DeleteAll();
	fileSystem.lastIwadFile = -1;
	return 0;
}

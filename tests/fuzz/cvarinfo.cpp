// CVARINFO: the input is the text of one lump; the variables it declares are
// created as start-up creates them and destroyed again after each run.

#include <string>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "game/configuration/cvar_info.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("CVARINFO", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("cvarinfo.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		ParseCVarInfo();
	}
	catch (const CRecoverableError&)
	{
	}
	DestroyCVarsFlagged(CVarFlags::ModDefined);
	fileSystem.DeleteAll();
	return 0;
}

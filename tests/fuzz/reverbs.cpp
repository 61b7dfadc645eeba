// REVERBS: the input is the text of one lump, read into the environment
// list as start-up reads it; the list goes back to the built-ins after each
// run.

#include <string>
#include <vector>

#include "common/audio/sound/reverb.h"
#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("REVERBS", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("reverbs.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		S_ParseReverbDef();
	}
	catch (const CRecoverableError&)
	{
	}
	S_UnloadReverbDef();
	fileSystem.DeleteAll();
	return 0;
}

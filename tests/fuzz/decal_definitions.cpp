// DECALDEF: the input is the text of one lump, read the way start-up reads
// every DECALDEF lump, with no textures or actor classes to find.
// Recoverable errors are the reader's answer; anything else is a finding.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "simulation/movement/decal_library.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("DECALDEF", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("decaldef.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		DecalLibrary.ReadAllDecals();
	}
	catch (const CRecoverableError&)
	{
	}
	DecalLibrary.Clear();
	fileSystem.DeleteAll();
	return 0;
}

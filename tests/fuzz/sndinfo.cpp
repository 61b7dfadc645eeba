// SNDINFO: the input is the text of one lump, read into the game's sound
// table as start-up reads it (the loop check included).

#include <string>
#include <vector>

#include "common/audio/sound/sndinfo.h"
#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("SNDINFO", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("sndinfo.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		S_ParseSndInfo(false);
	}
	catch (const CRecoverableError&)
	{
	}
	S_ClearSoundData();
	fileSystem.DeleteAll();
	return 0;
}

// SBARINFO lumps: the input is the text of one lump named SBARINFO (so that
// it can include itself), loaded as the engine's start-up loads the custom
// status-bar definition; errors in the text end its parse, as they end the
// loading of the definitions.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "hud/mug_shot.h"
#include "hud/sbarinfo/sbarinfo.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("SBARINFO", data, size);
	std::vector<std::string> names = {fuzzsupport::WriteScratch("sbarinfo.wad", wad.data(), wad.size())};
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		SBarInfo::Load();
	}
	catch (const CEngineError&)
	{
	}
	FreeSBarInfoScript();
	MugShotStateTable.Clear();
	fileSystem.DeleteAll();
	return 0;
}

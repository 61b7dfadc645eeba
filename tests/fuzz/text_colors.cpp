// TEXTCOLO: the input is the text of one lump, read into the colour tables
// the way start-up reads it, and the luminosity ramps built from them.

#include <string>
#include <vector>

#include "draw2d/text_colors.h"
#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("TEXTCOLO", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("textcolo.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		V_InitFontColors();
		V_BuildLuminosityRamps();
	}
	catch (const CRecoverableError&)
	{
	}
	fileSystem.DeleteAll();
	return 0;
}

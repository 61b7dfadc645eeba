// FONTDEFS: the input is the text of one lump, read the way start-up reads
// every FONTDEFS lump, with no pictures to find. Recoverable errors are the
// reader's answer; anything else is a finding.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "draw2d/font.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("FONTDEFS", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("fontdefs.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		V_InitCustomFonts();
	}
	catch (const CRecoverableError&)
	{
	}
	V_ClearFonts();
	fileSystem.DeleteAll();
	return 0;
}

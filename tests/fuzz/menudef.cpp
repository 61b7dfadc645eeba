// MENUDEF lumps: the input is the text of one lump named MENUDEF, read as
// start-up reads the menu definitions. No item classes are compiled, so an
// item line ends the parse as an unknown keyword, as do all other errors;
// the blocks, conditions, option lists and settings are read in full.

#include <cstdlib>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "scripting/vm/types.h"
#include "ui/menu/menu_descriptor.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::KeepTypeRegistry();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("MENUDEF", data, size);
	std::vector<std::string> names = {fuzzsupport::WriteScratch("menudef.wad", wad.data(), wad.size())};
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		M_ParseMenuDefs();
	}
	catch (const CEngineError&)
	{
	}
	ClearMenuTables();
	GC::FullGC();
	fileSystem.DeleteAll();
	return 0;
}

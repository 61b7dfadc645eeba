// The Fennic parser: the input is one FENNIC lump, parsed with its version
// directive, includes (which find nothing) and the syntax-tree dump of what
// was built.

#include <cstdlib>
#include <vector>

#include "filesystem/filesystem.h"
#include "objects/class_registry.h"
#include "objects/garbage_collector.h"
#include "objects/object.h"
#include "scripting/frontend/parser.h"
#include "scripting/frontend/tree_dump.h"
#include "scripting/vm/types.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/type_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	fuzzsupport::KeepTypeRegistry();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("FENNIC", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("fennic.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	const int lump = fileSystem.CheckNumForName("FENNIC");
	if (lump >= 0)
	{
		FNXParseState state;
		try
		{
			ParseOneScript(lump, state);
			FNX_PrintAST(state.TopNode);
		}
		catch (const CRecoverableError&)
		{
		}
	}
	fileSystem.DeleteAll();
	return 0;
}

// KEYCONF: the input is the lump of a PWAD, run the way start-up runs it
// (its own command subset, key sections, weapon slots, player classes).

#include <string>
#include <vector>

#include "console/bindings.h"
#include "console/keyconf.h"
#include "console/dispatch.h"
#include "console/game_state.h"
#include "world/weapon_slots.h"
#include "filesystem/filesystem.h"
#include "utility/engine_errors.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("KEYCONF", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("keyconf.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	gamestate = GS_LEVEL;
	try
	{
		D_LoadWadSettings();
	}
	catch (const CRecoverableError&)
	{
	}
	C_UnbindAll();
	MenuKeySections.Clear();
	activeKeySection = -1;
	KeyConfSlotCommands.Clear();
	KeyConfParsing = false;
	UnsafeContext = false;
	fileSystem.DeleteAll();
	return 0;
}

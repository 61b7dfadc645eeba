// SECRETS: the input is the lump of a PWAD, shown by the "secret" command for
// the current map (whose sector and thing numbers colour the hints) and for
// another map, on a level of four sectors, one of them still secret.

#include <string>
#include <vector>

#include "console/dispatch.h"
#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/level_locals.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("SECRETS", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("secrets.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	FLevelLocals level;
	level.MapName = "MAP01";
	level.sectors.Resize(4);
	level.sectors[1].Flags |= SECF_SECRET;
	level.sectors[2].Flags |= SECF_WASSECRET;
	Level = &level;
	try
	{
		C_DoCommand("secret");
		C_DoCommand("secret MAP02");
	}
	catch (const CRecoverableError&)
	{
	}
	Level = nullptr;
	fileSystem.DeleteAll();
	return 0;
}

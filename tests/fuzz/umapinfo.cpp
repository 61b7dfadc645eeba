// UMAPINFO: the input is the text of one lump, read into the queue and
// committed onto the level records as the MAPINFO pass does.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/gamedefs/game_info.h"
#include "level/mapinfo/map_info.h"
#include "level/mapinfo/umapinfo.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("UMAPINFO", data, size);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("umapinfo.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	level_info_t defaults;
	try
	{
		ParseUMapInfo(fileSystem.CheckNumForName("UMAPINFO"));
	}
	catch (const CRecoverableError&)
	{
	}
	CommitUMapinfo(&defaults);
	G_ClearMapinfo();
	gameinfo = gameinfo_t();
	gameinfo.gametype = GAME_Doom;
	fileSystem.DeleteAll();
	return 0;
}

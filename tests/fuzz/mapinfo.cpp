// MAPINFO: the first byte picks the syntax the reader starts with (unknown,
// old, new), the rest is the text of one lump, read with the game and map
// defaults the start-up pass keeps. The level records are cleared after each
// run.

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
	if (size < 1) return 0;
	const int modes[] = { FMapInfoParser::FMT_Unknown, FMapInfoParser::FMT_Old, FMapInfoParser::FMT_New };
	const int mode = modes[data[0] % 3];
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("MAPINFO", data + 1, size - 1);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("mapinfo.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	level_info_t gamedefaults;
	level_info_t mapdefaults;
	try
	{
		FMapInfoParser parse(nullptr, mode);
		parse.ParseMapInfo(fileSystem.CheckNumForName("MAPINFO"), gamedefaults, mapdefaults);
	}
	catch (const CRecoverableError&)
	{
	}
	G_ClearMapinfo();
	gameinfo = gameinfo_t();
	gameinfo.gametype = GAME_Doom;
	fileSystem.DeleteAll();
	return 0;
}

// TERRAIN: the first byte picks the game the conditional blocks test, the rest
// is the text of one lump, read the way start-up reads it; the terrain of
// every flat is then looked up.

#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/gamedefs/game_info.h"
#include "level/terrain.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size < 1) return 0;
	static const int games[] = { GAME_Doom, GAME_Heretic, GAME_Hexen, GAME_Strife };
	gameinfo.gametype = games[data[0] & 3];
	const std::vector<uint8_t> wad = fuzzsupport::SingleLumpWad("TERRAIN", data + 1, size - 1);
	std::vector<std::string> names = { fuzzsupport::WriteScratch("terrain.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(names)) return 0;
	try
	{
		P_InitTerrainTypes();
		for (unsigned i = 0; i < Terrains.Size() + 2; i++) P_GetTerrainName(int(i) - 1);
	}
	catch (const CRecoverableError&)
	{
	}
	Terrains.Clear();
	Splashes.Clear();
	FlatTerrainTable.Clear();
	fileSystem.DeleteAll();
	return 0;
}

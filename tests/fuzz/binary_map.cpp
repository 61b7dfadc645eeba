// The binary map loader over one WAD: the first byte chooses the options
// (bit 0 builds the blockmap whatever the lump holds, bit 1 reads the map as
// Strife's), the rest is the WAD. Its map MAP01 is opened and read the way a
// level load reads a binary map, up to the sound zones; recoverable errors
// are the loader's answer to bad maps, anything else is a finding.

#include <memory>
#include <vector>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	if (size < 1) return 0;
	genblockmap = (data[0] & 1) != 0;
	gameinfo.gametype = (data[0] & 2) ? GAME_Strife : GAME_Doom;

	const std::string path = fuzzsupport::WriteScratch("map.wad", data + 1, size - 1);
	std::vector<std::string> files{ path };
	if (!fileSystem.InitMultipleFiles(files)) return 0;

	try
	{
		std::unique_ptr<MapData> map(P_OpenMapData("MAP01", false));
		if (map == nullptr || map->isText) return 0;
		FLevelLocals level;
		level.maptype = map->HasBehavior ? MAPTYPE_HEXEN : MAPTYPE_DOOM;
		MapLoader loader(&level);
		FMissingTextureTracker missing;
		uint8_t digest[16];
		map->GetChecksum(digest);
		loader.LoadVertexes(map.get());
		loader.LoadSectors(map.get(), missing);
		if (map->HasBehavior) loader.LoadLineDefs2(map.get());
		else loader.LoadLineDefs(map.get());
		loader.LoadSideDefs2(map.get(), missing);
		loader.FinishLoadingLineDefs();
		if (map->HasBehavior) loader.LoadThings2(map.get());
		else loader.LoadThings(map.get());
		loader.CalcIndices();
		loader.LoopSidedefs(true);
		loader.SummarizeMissingTextures(missing);
		loader.LoadBlockMap(map.get());
		loader.LoadReject(map.get(), false);
		loader.GroupLines(false);
		loader.FloodZones();
	}
	catch (const CRecoverableError&)
	{
	}
	return 0;
}

// Text maps: the input is the TEXTMAP lump of map MAP01 (with an ENDMAP
// after it). The map is read the way a level load reads a text map, its
// nodes built (a text map without ZNODES always reaches the node builder),
// and the blockmap, reject, line groups and sound zones made; recoverable
// errors are the loader's answer to bad maps, anything else is a finding.

#include <memory>
#include <string>
#include <vector>

#include "filesystem/filesystem.h"
#include "fuzz/fuzz_support.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "utility/engine_errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	fuzzsupport::QuietPrints();
	const std::vector<uint8_t> wad = fuzzsupport::Wad({
		{ "MAP01", nullptr, 0 },
		{ "TEXTMAP", data, size },
		{ "ENDMAP", nullptr, 0 },
	});
	std::vector<std::string> files{ fuzzsupport::WriteScratch("textmap.wad", wad.data(), wad.size()) };
	if (!fileSystem.InitMultipleFiles(files)) return 0;

	try
	{
		std::unique_ptr<MapData> map(P_OpenMapData("MAP01", false));
		if (map == nullptr || !map->isText) return 0;
		FLevelLocals level;
		level.maptype = MAPTYPE_UDMF;
		MapLoader loader(&level);
		FMissingTextureTracker missing;
		loader.ParseTextMap(map.get(), missing);
		loader.CalcIndices();
		loader.LoopSidedefs(true);
		loader.SummarizeMissingTextures(missing);
		for (line_t& line : level.lines) line.AdjustLine();
		TArray<int> oldVertexTable;
		loader.BuildNodes(map.get(), &oldVertexTable);
		loader.LoadBlockMap(map.get());
		loader.LoadReject(map.get(), false);
		loader.GroupLines(false);
		loader.FloodZones();
	}
	catch (const CRecoverableError&)
	{
	}
	fileSystem.DeleteAll();
	return 0;
}

// Stored nodes: the input is a WAD whose map MAP01 is read as a binary map
// (see binary_map), then its own node lumps: classic NODES, SSECTORS and SEGS,
// extended and compressed ones (XNOD, ZNOD, XGLN, ...), and the GL lumps after
// a GL_MAP01 label. Lumps the readers refuse leave the map to the node
// builder, which then builds its nodes as a level load would.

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
	const std::string path = fuzzsupport::WriteScratch("nodes.wad", data, size);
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
		loader.LoadVertexes(map.get());
		loader.LoadSectors(map.get(), missing);
		if (map->HasBehavior) loader.LoadLineDefs2(map.get());
		else loader.LoadLineDefs(map.get());
		loader.LoadSideDefs2(map.get(), missing);
		loader.FinishLoadingLineDefs();
		loader.CalcIndices();
		loader.LoopSidedefs(true);
		bool haveNodes = loader.LoadStoredNodes(map.get());
		if (!haveNodes)
		{
			level.subsectors.Clear();
			level.nodes.Clear();
			level.segs.Clear();
			haveNodes = loader.LoadGLNodes(map.get());
		}
		if (haveNodes)
		{
			loader.SetRenderSector();
			loader.FixMinisegReferences();
			loader.FixHoles();
		}
		else
		{
			for (line_t& line : level.lines) line.AdjustLine();
			TArray<int> oldVertexTable;
			loader.BuildNodes(map.get(), &oldVertexTable);
		}
		loader.GroupLines(false);
	}
	catch (const CRecoverableError&)
	{
	}
	fileSystem.DeleteAll();
	return 0;
}

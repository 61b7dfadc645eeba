// The order of one map load: format and translator, geometry, nodes,
// blockmap and reject, things, specials and render data. Each step is its own
// function; this file holds the decisions between them.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "console/cvars.h"
#include "filesystem/filesystem.h"
#include "level/gamedefs/game_info.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "render/scene/level_render_data.h"
#include "render/scene/renderer_setup.h"
#include "render/scene/software_entry.h"
#include "simulation/mapscripts/fraggle_scripts.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/portal_coverage.h"
#include "simulation/specials/effects/destructible_geometry.h"
#include "simulation/specials/dialogues/conversations.h"
#include "world/world_state.h"
#include "level/nodes/node_builder.h"
#include "level/setup/translation_language.h"
#include "utility/clock.h"
#include "world/actor.h"
#include "world/player.h"
#include "utility/arguments.h"
#include "utility/printf.h"
#include "level/nodes/node_cache.h"

void MapLoader::LoadBehavior(MapData* map)
{
	if (map->Size(ML_BEHAVIOR) > 0)
	{
		Level->Behaviors.LoadModule(-1, &map->Reader(ML_BEHAVIOR), int(map->Size(ML_BEHAVIOR)), map->lumpnum);
	}
	if (!Level->Behaviors.CheckAllGood())
	{
		Printf("ACS scripts unloaded.\n");
		Level->Behaviors.UnloadModules();
	}
}

// The module that MAPINFO names for the map.
void MapLoader::LoadMapinfoACSLump()
{
	if (Level->info == nullptr || Level->info->AcsName.IsEmpty()) return;
	const int lump = fileSystem.CheckNumForName(Level->info->AcsName.GetChars(), FileSys::ns_global);
	if (lump >= 0) Level->Behaviors.LoadModule(lump, nullptr, 0, -1);
}

// The translator of a Doom-format map: MAPINFO's, the command line's, then
// the game's own.
static FString TranslatorName(const FLevelLocals* level)
{
	if (level->info != nullptr && level->info->Translator.IsNotEmpty()) return level->info->Translator;
	const char* option = Args != nullptr ? Args->CheckValue("-xlat") : nullptr;
	if (option != nullptr) return option;
	return gameinfo.translator;
}

// A seg of a line with the same sector on both sides: stored nodes do not
// always say which side the seg runs along, so the side is the one whose
// start the seg's end lies nearer to.
void MapLoader::RepairSameSectorSegs()
{
	for (seg_t& seg : Level->segs)
	{
		line_t* line = seg.linedef;
		if (line == nullptr || seg.frontsector != seg.backsector) continue;
		auto distance = [](const vertex_t* a, const vertex_t* b) {
			const double dx = a->fX() - b->fX(), dy = a->fY() - b->fY();
			return dx * dx + dy * dy;
		};
		const double endToStart = distance(seg.v2, line->v1);
		const double startToStart = distance(seg.v1, line->v1);
		side_t* side = endToStart < startToStart ? line->sidedef[1] : line->sidedef[0];
		if (side != nullptr) seg.sidedef = side;
	}
}

void MapLoader::LoadLevel(MapData* map, const char* lumpname, int position)
{
	NeedNodeBuild = gennodes;

	if (map->HasBehavior)
	{
		LoadBehavior(map);
		Level->maptype = MAPTYPE_HEXEN;
	}
	else
	{
		const FString name = TranslatorName(Level);
		Level->Translator = name.IsNotEmpty() ? P_LoadTranslator(name.GetChars()) : nullptr;
		Level->maptype = MAPTYPE_DOOM;
	}
	if (map->isText) Level->maptype = MAPTYPE_UDMF;

	const FName checksum = CheckCompatibility(map);
	if (Level->forcedbcompatflags & BCOMPATF_REBUILDNODES) NeedNodeBuild = true;

	T_LoadScripts(Level, map);

	if (Level->maptype == MAPTYPE_DOOM || Level->maptype == MAPTYPE_UDMF)
	{
		if (!(Level->flags2 & LEVEL2_LAXACTIVATIONMAPINFO)) Level->flags2 &= ~LEVEL2_LAXMONSTERACTIVATION;
	}
	if (!map->HasBehavior && !map->isText) Level->flags2 |= LEVEL2_DUMMYSWITCHES;

	Level->Behaviors.LoadDefaultModules();
	LoadMapinfoACSLump();
	LoadStrifeConversations(map, lumpname);

	FMissingTextureTracker missingtex;

	if (map->isText)
	{
		ParseTextMap(map, missingtex);
	}
	else
	{
		LoadVertexes(map);
		LoadSectors(map, missingtex);
		if (map->HasBehavior) LoadLineDefs2(map);
		else LoadLineDefs(map);
		LoadSideDefs2(map, missingtex);
		FinishLoadingLineDefs();
		if (map->HasBehavior) LoadThings2(map);
		else LoadThings(map);
	}

	CalcIndices();
	PostProcessLevel(checksum);
	LoopSidedefs(true);
	SummarizeMissingTextures(missingtex);

	bool reloop = false;
	if (!NeedNodeBuild)
	{
		if (!LoadStoredNodes(map) && !NeedNodeBuild)
		{
			Level->subsectors.Clear();
			Level->nodes.Clear();
			Level->segs.Clear();
			if (LoadGLNodes(map)) reloop = true;
			else NeedNodeBuild = true;
		}
	}

	for (unsigned i = 0; i < Level->sides.Size(); i++) Level->sides[i].sidenum = int(i);

	uint64_t buildtime = 0;
	TArray<int> oldvertextable;
	if (NeedNodeBuild)
	{
		for (line_t& line : Level->lines) line.AdjustLine();
		buildtime = BuildNodes(map, &oldvertextable);
		reloop = true;
	}
	else
	{
		RepairSameSectorSegs();
	}

	if (CheckNodes(map, NeedNodeBuild, int(buildtime))) reloop = true;

	if (Level->gamenodes.Size() > 0) Level->headgamenode = &Level->gamenodes.Last();
	else if (Level->nodes.Size() > 0) Level->headgamenode = &Level->nodes.Last();
	else Level->headgamenode = nullptr;

	LoadBlockMap(map);
	LoadReject(map, false);
	GroupLines(false);
	FloodZones();

	SetRenderSector();
	FixMinisegReferences();
	FixHoles();
	CalcIndices();

	Level->bodyqueslot = 0;
	for (AActor*& body : Level->bodyque) body = nullptr;

	// The render sections group subsectors by map section, which the render
	// information below numbers again (to the same numbers) much later.
	NumberMapSections();
	CreateSections(Level);

	SpawnSlopeMakers(MapThingsConverted, oldvertextable);
	CopySlopes();
	Spawn3DFloors();

	SpawnThings(position);

	if (!NeedNodeBuild) LoadLightmap(map);

	for (int i = 0; i < MAXPLAYERS; i++)
	{
		if (playeringame[i] && players[i].mo != nullptr) players[i].health = players[i].mo->health;
	}

	if (Level->maptype == MAPTYPE_DOOM) TranslateTeleportThings();

	oldvertextable.Reset();

	SpawnSpecials();

	for (sector_t& sec : Level->sectors)
	{
		if (sec.floorplane.isSlope()) sec.reflect[sector_t::floor] = 0;
		if (sec.ceilingplane.isSlope()) sec.reflect[sector_t::ceiling] = 0;
		for (int j = 0; j < sec.LinesCount; j++)
		{
			line_t* line = sec.Lines[j];
			const int sideIndex = line->frontsector == &sec ? 0 : line->backsector == &sec ? 1 : -1;
			if (sideIndex >= 0 && line->sidedef[sideIndex] != nullptr) line->sidedef[sideIndex]->Flags |= WALLF_LIGHT_FOG;
		}
	}

	for (node_t& node : Level->nodes)
	{
		const double fdx = node.dx / 65536.;
		const double fdy = node.dy / 65536.;
		node.len = float(std::sqrt(fdx * fdx + fdy * fdy));
	}

	InitRenderInfo();
	ClearDynamic3DFloorData(Level);
	CreateVBO(Level);
	InitLightmap(Level->lightmaps.LMTextureSize, Level->lightmaps.LMTextureCount,
		Level->lightmaps.LMTextureData);

	for (sector_t& sector : Level->sectors) P_Recalculate3DFloors(&sector);
	InitPortalGroups(Level);
	P_InitHealthGroups(Level);

	if (reloop) LoopSidedefs(false);

	PO_Init();

	const bool reentered = savegamerestore || (Level->info != nullptr && Level->info->isValid()
		&& Level->info->Snapshot.mBuffer != nullptr);
	if (!reentered) Level->FinalizePortals();

	CreateLevelAABBTree(Level);
	CreateLevelMesh(Level);
	// The software renderer's colormaps take the level's fade colour and
	// MAPINFO colormap.
	if (SWRenderer != nullptr)
	{
		SWRenderer->SetColormap(Level);
	}

	for (subsector_t& sub : Level->subsectors)
	{
		sub.bbox[BOXTOP] = sub.bbox[BOXRIGHT] = -FLT_MAX;
		sub.bbox[BOXBOTTOM] = sub.bbox[BOXLEFT] = FLT_MAX;
		for (uint32_t j = 0; j < sub.numlines; j++)
		{
			const seg_t& seg = sub.firstline[j];
			if (seg.v1 == nullptr || seg.v2 == nullptr) continue;
			for (const vertex_t* v : { seg.v1, seg.v2 })
			{
				sub.bbox[BOXTOP] = std::max(sub.bbox[BOXTOP], v->fY());
				sub.bbox[BOXBOTTOM] = std::min(sub.bbox[BOXBOTTOM], v->fY());
				sub.bbox[BOXLEFT] = std::min(sub.bbox[BOXLEFT], v->fX());
				sub.bbox[BOXRIGHT] = std::max(sub.bbox[BOXRIGHT], v->fX());
			}
		}
	}
}

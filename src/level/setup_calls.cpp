#include "level/setup_calls.h"

#include "game/events.h"
#include "level/gamedefs/key_locks.h"
#include "level/level_locals.h"
#include "level/mapload/map_data.h"
#include "level/mapload/map_loader.h"
#include "level/terrain.h"
#include "simulation/actors/actor.h"
#include "simulation/movement/extra_floors.h"
#include "simulation/movement/portal_coverage.h"

void P_FreeLevelData(bool fullgc);

namespace
{

void NoLevel(FLevelLocals*) {}
void NoArguments() {}

// Map sections: one per sector until the renderers' section builder splits
// sectors into their connected parts. Each section's boundary has one edge
// per line side of its sector, partnered with the edge across the line.
void OneSectionPerSector(FLevelLocals* level)
{
	const unsigned count = level->sectors.Size();
	level->sections.Reset();
	level->sections.Resize(count);
	level->firstSectionOfSector.Resize(count);
	level->sectionCountOfSector.Resize(count);
	for (unsigned i = 0; i < count; i++)
	{
		FSection& section = level->sections[i];
		section.sector = &level->sectors[i];
		section.Index = int(i);
		level->firstSectionOfSector[i] = int(i);
		level->sectionCountOfSector[i] = 1;
	}
	for (subsector_t& sub : level->subsectors)
	{
		if (sub.sector == nullptr) continue;
		FSection& section = level->sections[unsigned(sub.sector->sectornum)];
		section.subsectors.Push(&sub);
		sub.section = &section;
	}
	for (line_t& line : level->lines)
	{
		for (int side = 0; side < 2; side++)
		{
			sector_t* sector = side == 0 ? line.frontsector : line.backsector;
			if (sector == nullptr || line.sidedef[side] == nullptr) continue;
			FSectionLine edge;
			edge.line = &line;
			edge.side = line.sidedef[side];
			level->sections[unsigned(sector->sectornum)].segments.Push(edge);
		}
	}
	// The edges are all in place now, so pointers to them stay valid.
	for (FSection& section : level->sections)
	{
		for (FSectionLine& edge : section.segments)
		{
			line_t* line = edge.line;
			const int otherSide = edge.side == line->sidedef[0] ? 1 : 0;
			sector_t* other = otherSide == 0 ? line->frontsector : line->backsector;
			if (other == nullptr || line->sidedef[otherSide] == nullptr) continue;
			FSection& across = level->sections[unsigned(other->sectornum)];
			for (FSectionLine& candidate : across.segments)
			{
				if (candidate.line == line && candidate.side == line->sidedef[otherSide])
				{
					edge.partner = &candidate;
					edge.partnersection = &across;
					break;
				}
			}
		}
	}
}

void Recalculate3DFloors(FLevelLocals* level)
{
	for (sector_t& sector : level->sectors) P_Recalculate3DFloors(&sector);
}
}

const FLevelSetupCalls DefaultLevelSetupCalls = {
	.SetMusicVolume = [](FLevelLocals* level) { level->SetMusicVolume(level->MusicVolume); },
	.SetMusic = [](FLevelLocals* level) { level->SetMusic(); },
	// Stays a stand-in until the engine's editor numbers give deathmatch
	// starts to map things: until then every deathmatch game would stop at
	// "No deathmatch starts".
	.DeathMatchSpawnPlayer = [](FLevelLocals*, int) {},
	.PickPlayerStart = [](FLevelLocals* level, int playernum, int flags) { return level->PickPlayerStart(playernum, flags); },
	.SpawnPlayer = [](FLevelLocals* level, FPlayerStart* start, int playernum, int flags) {
		level->SpawnPlayer(start, playernum, flags);
	},
	.AnnounceGameStart = NoArguments,
	.SetCompatLineOnSide = [](FLevelLocals* level, bool state) { level->SetCompatLineOnSide(state); },
	.ClearScriptTranslations = NoArguments,
	.PrecacheTextures = [](const TArray<uint8_t>&, const TArray<PClass*>&) {},
	.S_Start = NoArguments,
	.S_ResetMusic = NoArguments,
	.S_PrecacheLevel = NoLevel,
	.C_MidPrint = NoArguments,
	.ST_Clear = NoArguments,
	.P_FreeLevelData = P_FreeLevelData,
	.P_OpenMapData = [](const char* mapname, bool justCheck) { return P_OpenMapData(mapname, justCheck); },
	.LoadLevel = [](MapLoader* loader, MapData* map, const char* mapname, int position) {
		loader->LoadLevel(map, mapname, position);
	},
	.InitStaticHandlers = [](FLevelLocals* level) { level->localEventManager.InitStaticHandlers(level, true); },
	.NewGame = [](FLevelLocals* level) { level->localEventManager.NewGame(); },
	.StaticEventShutdown = [] { staticEventManager.Shutdown(); },
	.ClearCounters = [](AActor* actor) { actor->ClearCounters(); },
	.T_PreprocessScripts = NoLevel,
	.P_ClearParticles = NoLevel,
	.StartLightning = NoLevel,
	.P_InitEffects = NoArguments,
	.AM_Create = [](FLevelLocals*) -> DObject* { return nullptr; },
	.AM_LevelInit = [](DObject*) {},
	.AM_Destroy = [](DObject*) {},
	.R_InitSprites = NoArguments,
	.R_FreePastViewers = NoArguments,
	.T_LoadScripts = [](FLevelLocals*, MapData*) {},
	.LoadStrifeConversations = [](FLevelLocals*, MapData*, const char*) {},
	.CreateSections = OneSectionPerSector,
	.ClearDynamic3DFloorData = ClearDynamic3DFloorData,
	.CreateVBO = NoLevel,
	.InitLightmap = [](uint32_t, uint32_t, const TArray<uint16_t>&) {},
	.P_Recalculate3DFloors = Recalculate3DFloors,
	.InitSWColorMaps = NoLevel,
	.InitPortalGroups = InitPortalGroups,
	.P_InitHealthGroups = NoLevel,
	.FinalizePortals = [](FLevelLocals* level) { level->FinalizePortals(); },
	.CreateLevelMesh = NoLevel,
	.DeleteLevelMesh = NoLevel,
	.P_InitTerrainTypes = P_InitTerrainTypes,
	.P_InitKeyMessages = P_InitKeyMessages,
};

FLevelSetupCalls LevelSetupCalls = DefaultLevelSetupCalls;

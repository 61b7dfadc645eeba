#pragma once
// The calls that level set-up, tear-down, start-up and shut-down make into
// other subsystems, as one table. Each entry starts as the subsystem's own
// operation (or, where that subsystem does not offer it yet, a stand-in that
// does nothing); the table exists so that the order of these calls can be
// observed, and so that a subsystem arriving later fills its entry.

#include <cstdint>

#include "utility/tarray.h"

class AActor;
class DObject;
class MapData;
class MapLoader;
class PClass;
struct FLevelLocals;
struct FPlayerStart;

struct FLevelSetupCalls
{
	// Game flow.
	void (*SetMusicVolume)(FLevelLocals* level);
	void (*SetMusic)(FLevelLocals* level);
	void (*DeathMatchSpawnPlayer)(FLevelLocals* level, int playernum);
	FPlayerStart* (*PickPlayerStart)(FLevelLocals* level, int playernum, int flags);
	void (*SpawnPlayer)(FLevelLocals* level, FPlayerStart* start, int playernum, int flags);
	void (*AnnounceGameStart)();
	void (*SetCompatLineOnSide)(FLevelLocals* level, bool state);

	// Textures: empties the translation group of level-scripted translations.
	void (*ClearScriptTranslations)();
	// Renderers: the texture hit list (one byte per texture) and the actor
	// classes of the level.
	void (*PrecacheTextures)(const TArray<uint8_t>& hits, const TArray<PClass*>& classes);

	// Sound.
	void (*S_Start)();
	void (*S_ResetMusic)();
	void (*S_PrecacheLevel)(FLevelLocals* level);

	// HUD: the centred message goes.
	void (*C_MidPrint)();
	void (*ST_Clear)();

	// The level itself; entries so that their place among the others shows.
	void (*P_FreeLevelData)(bool fullgc);
	MapData* (*P_OpenMapData)(const char* mapname, bool justCheck);
	void (*LoadLevel)(MapLoader* loader, MapData* map, const char* mapname, int position);

	// Object runtime: the level's event handlers.
	void (*InitStaticHandlers)(FLevelLocals* level);
	void (*NewGame)(FLevelLocals* level);
	void (*StaticEventShutdown)();

	// Actors.
	void (*ClearCounters)(AActor* actor);

	// Map scripting.
	void (*T_PreprocessScripts)(FLevelLocals* level);

	// Effects and specials.
	void (*P_ClearParticles)(FLevelLocals* level);
	void (*StartLightning)(FLevelLocals* level);
	void (*P_InitEffects)();

	// Automap: made for the level; its level-start hook runs right after.
	DObject* (*AM_Create)(FLevelLocals* level);
	void (*AM_LevelInit)(DObject* automap);
	void (*AM_Destroy)(DObject* automap);

	// Renderers.
	void (*R_InitSprites)();
	void (*R_FreePastViewers)();

	// Map loading.
	void (*T_LoadScripts)(FLevelLocals* level, MapData* map);
	void (*LoadStrifeConversations)(FLevelLocals* level, MapData* map, const char* mapname);
	void (*CreateSections)(FLevelLocals* level);
	void (*ClearDynamic3DFloorData)(FLevelLocals* level);
	void (*CreateVBO)(FLevelLocals* level);
	void (*InitLightmap)(uint32_t textureSize, uint32_t textureCount, const TArray<uint16_t>& texels);
	void (*P_Recalculate3DFloors)(FLevelLocals* level);
	void (*InitSWColorMaps)(FLevelLocals* level);
	void (*InitPortalGroups)(FLevelLocals* level);
	void (*P_InitHealthGroups)(FLevelLocals* level);
	void (*FinalizePortals)(FLevelLocals* level);
	// The AABB tree and the level mesh of the hardware renderer.
	void (*CreateLevelMesh)(FLevelLocals* level);
	void (*DeleteLevelMesh)(FLevelLocals* level);

	// Start-up tables of this subsystem read by P_Init.
	void (*P_InitTerrainTypes)();
	void (*P_InitKeyMessages)();
};

extern FLevelSetupCalls LevelSetupCalls;
// The table as the engine fills it at start; tests put it back with this.
extern const FLevelSetupCalls DefaultLevelSetupCalls;

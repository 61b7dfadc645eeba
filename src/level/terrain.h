#pragma once
// Terrain types and splashes, defined by the TERRAIN lumps; floors map to a
// terrain through their flat, and actors and sectors refer to terrains by
// index into Terrains.

#include <cstdint>

#include "world/states.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct FTerrainDef
{
	FName TerrainName = NAME_None;
	int Splash = -1;
	int DamageAmount = 0;
	FName DamageMOD = NAME_None;
	int DamageTimeMask = 31;
	double FootClip = 0;
	float StepVolume = 0;
	int WalkStepTics = 0;
	int RunStepTics = 0;
	int LeftStepSound = 0;
	int RightStepSound = 0;
	bool IsLiquid = false;
	bool AllowProtection = false;
	bool DamageOnLand = false;
	double Friction = 0;
	double MoveFactor = 0;
	int StepSound = 0;
	double StepDistance = 0;
	double StepDistanceMinVel = 0;
};

struct FSplashKind
{
	FName SplashName = NAME_None;
	int SmallSplashSound = 0;
	int NormalSplashSound = 0;
	PClassActor* SmallSplash = nullptr;
	PClassActor* SplashBase = nullptr;
	PClassActor* SplashChunk = nullptr;
	uint8_t ChunkXVelShift = 8;
	uint8_t ChunkYVelShift = 8;
	uint8_t ChunkZVelShift = 8;
	bool NoAlert = false;
	double ChunkBaseZVel = 1.0;
	double SmallSplashClip = 12.0;
};

extern TArray<FTerrainDef> Terrains;
extern TArray<FSplashKind> Splashes;
// One entry per texture index; 0xFFFF for a flat without a terrain.
extern TArray<uint16_t> FlatTerrainTable;
extern int DefaultTerrain;

// "Null" for an index outside the table.
FName P_GetTerrainName(int terrain);
// -1 for "None", "Null" and names the table does not hold.
int P_FindTerrain(FName name);

struct sector_t;
// The terrain of a sector's floor (0) or ceiling (1): the plane's own when
// set, else its texture's, else the default terrain.
int TerrainOfPlane(const sector_t* sector, int plane);
// The terrain record of an index, or null for one outside the table.
const FTerrainDef* TerrainRecord(int terrain);

// Rebuilds the tables from the TERRAIN lumps.
void P_InitTerrainTypes();

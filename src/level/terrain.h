#pragma once
// Terrain types, named by the TERRAIN lump; actors and floors refer to them
// by index into Terrains.

#include "utility/name.h"
#include "utility/tarray.h"

struct FTerrainDef
{
	FName Name;
};

extern TArray<FTerrainDef> Terrains;

// "Null" for an index outside the table.
FName P_GetTerrainName(int terrain);
// -1 for "None", "Null" and names the table does not hold.
int P_FindTerrain(FName name);

// Reads the TERRAIN lumps into the table; the reader arrives with the
// terrain definitions, until then the table stays as it is.
void P_InitTerrainTypes();

#include "level/terrain.h"

TArray<FTerrainDef> Terrains;

FName P_GetTerrainName(int terrain)
{
	if (terrain < 0 || unsigned(terrain) >= Terrains.Size())
		return FName("Null");
	return Terrains[terrain].Name;
}

int P_FindTerrain(FName name)
{
	if (name == NAME_None || name == FName("Null"))
		return -1;
	for (unsigned i = 0; i < Terrains.Size(); i++)
	{
		if (Terrains[i].Name == name)
			return int(i);
	}
	return -1;
}

void P_InitTerrainTypes()
{
}

#include "simulation/mapscripts/script_variables.h"

#include <cstring>

#include "objects/serializer.h"

int32_t ACS_WorldVars[NUM_WORLDVARS];
int32_t ACS_GlobalVars[NUM_GLOBALVARS];
FWorldGlobalArray ACS_GlobalArrays[NUM_GLOBALVARS];

void P_ClearACSVars(bool alsoGlobal)
{
	memset(ACS_WorldVars, 0, sizeof(ACS_WorldVars));
	if (alsoGlobal)
	{
		memset(ACS_GlobalVars, 0, sizeof(ACS_GlobalVars));
		for (FWorldGlobalArray& array : ACS_GlobalArrays)
		{
			array.Clear();
		}
	}
}

namespace
{

void WriteVariableTable(FSerializer& arc, const char* key, int32_t* table, int count)
{
	if (arc.BeginArray(key))
	{
		for (int i = 0; i < count; i++)
		{
			int value = table[i];
			arc(nullptr, value);
		}
		arc.EndArray();
	}
}

void ReadVariableTable(FSerializer& arc, const char* key, int32_t* table, int count)
{
	memset(table, 0, sizeof(int32_t) * size_t(count));
	if (!arc.BeginArray(key))
	{
		return;
	}
	const unsigned stored = arc.ArraySize();
	const unsigned used = stored < unsigned(count) ? stored : unsigned(count);
	for (unsigned i = 0; i < used; i++)
	{
		int value = 0;
		arc(nullptr, value);
		table[i] = value;
	}
	arc.EndArray();
}

} // namespace

void P_WriteACSVars(FSerializer& arc)
{
	if (arc.BeginObject("scriptvars"))
	{
		WriteVariableTable(arc, "worldvars", ACS_WorldVars, NUM_WORLDVARS);
		WriteVariableTable(arc, "globalvars", ACS_GlobalVars, NUM_GLOBALVARS);
		arc.EndObject();
	}
}

void P_ReadACSVars(FSerializer& arc)
{
	if (!arc.BeginObject("scriptvars"))
	{
		P_ClearACSVars(true);
		return;
	}
	ReadVariableTable(arc, "worldvars", ACS_WorldVars, NUM_WORLDVARS);
	ReadVariableTable(arc, "globalvars", ACS_GlobalVars, NUM_GLOBALVARS);
	arc.EndObject();
}

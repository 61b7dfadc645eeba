#include "simulation/mapscripts/acs/world_variables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "objects/serializer.h"

int32_t WorldVariables[NUM_WORLDVARS];
int32_t GlobalVariables[NUM_GLOBALVARS];
FWorldGlobalArray WorldArrays[NUM_WORLDVARS];
FWorldGlobalArray GlobalArrays[NUM_GLOBALVARS];

void P_ClearACSVars(bool alsoGlobal)
{
	memset(WorldVariables, 0, sizeof(WorldVariables));
	for (FWorldGlobalArray& array : WorldArrays) array.Clear();
	if (alsoGlobal)
	{
		memset(GlobalVariables, 0, sizeof(GlobalVariables));
		for (FWorldGlobalArray& array : GlobalArrays) array.Clear();
		// Nothing can refer to a pool string any more.
		GlobalStringPool.Clear();
	}
	else
	{
		P_MarkGlobalVarStrings();
		GlobalStringPool.PurgeStrings();
	}
}

void P_MarkWorldVarStrings()
{
	GlobalStringPool.MarkStringArray(WorldVariables, NUM_WORLDVARS);
	for (const FWorldGlobalArray& array : WorldArrays) GlobalStringPool.MarkStringMap(array);
}

void P_MarkGlobalVarStrings()
{
	GlobalStringPool.MarkStringArray(GlobalVariables, NUM_GLOBALVARS);
	for (const FWorldGlobalArray& array : GlobalArrays) GlobalStringPool.MarkStringMap(array);
}

namespace
{

void WriteVars(FSerializer& arc, const char* key, int32_t* values, int count)
{
	int last = count - 1;
	while (last >= 0 && values[last] == 0) last--;
	if (last < 0 || !arc.BeginArray(key)) return;
	for (int i = 0; i <= last; i++)
	{
		int value = values[i];
		arc(nullptr, value);
	}
	arc.EndArray();
}

void ReadVars(FSerializer& arc, const char* key, int32_t* values, int count)
{
	memset(values, 0, sizeof(int32_t) * size_t(count));
	if (!arc.BeginArray(key)) return;
	const unsigned stored = arc.ArraySize();
	const unsigned used = stored < unsigned(count) ? stored : unsigned(count);
	for (unsigned i = 0; i < used; i++)
	{
		int value = 0;
		arc(nullptr, value);
		values[i] = value;
	}
	arc.EndArray();
}

void WriteArrays(FSerializer& arc, const char* key, FWorldGlobalArray* arrays, int count)
{
	int first = 0;
	while (first < count && arrays[first].CountUsed() == 0) first++;
	if (first == count || !arc.BeginObject(key)) return;
	for (int i = first; i < count; i++)
	{
		if (arrays[i].CountUsed() == 0) continue;
		char arrayKey[16];
		snprintf(arrayKey, sizeof(arrayKey), "%d", i);
		if (!arc.BeginObject(arrayKey)) continue;
		for (const auto& pair : arrays[i])
		{
			char elementKey[16];
			snprintf(elementKey, sizeof(elementKey), "%d", pair.Key);
			int value = pair.Value;
			arc(elementKey, value);
		}
		arc.EndObject();
	}
	arc.EndObject();
}

void ReadArrays(FSerializer& arc, const char* key, FWorldGlobalArray* arrays, int count)
{
	for (int i = 0; i < count; i++) arrays[i].Clear();
	if (!arc.BeginObject(key)) return;
	while (const char* arrayKey = arc.GetKey())
	{
		const long number = strtol(arrayKey, nullptr, 10);
		if (number < 0 || number >= count) continue;
		if (!arc.BeginObject(nullptr)) continue;
		while (const char* elementKey = arc.GetKey())
		{
			int value = 0;
			arc(nullptr, value);
			arrays[number].Insert(int32_t(strtol(elementKey, nullptr, 10)), value);
		}
		arc.EndObject();
	}
	arc.EndObject();
}

} // namespace

void P_WriteACSVars(FSerializer& arc)
{
	WriteVars(arc, "acsworldvars", WorldVariables, NUM_WORLDVARS);
	WriteVars(arc, "acsglobalvars", GlobalVariables, NUM_GLOBALVARS);
	WriteArrays(arc, "acsworldarrays", WorldArrays, NUM_WORLDVARS);
	WriteArrays(arc, "acsglobalarrays", GlobalArrays, NUM_GLOBALVARS);
	GlobalStringPool.WriteStrings(arc, "acsglobalstrings");
}

void P_ReadACSVars(FSerializer& arc)
{
	ReadVars(arc, "acsworldvars", WorldVariables, NUM_WORLDVARS);
	ReadVars(arc, "acsglobalvars", GlobalVariables, NUM_GLOBALVARS);
	ReadArrays(arc, "acsworldarrays", WorldArrays, NUM_WORLDVARS);
	ReadArrays(arc, "acsglobalarrays", GlobalArrays, NUM_GLOBALVARS);
	GlobalStringPool.ReadStrings(arc, "acsglobalstrings");
}

#pragma once
// Editor numbers: which actor class (or special marker) a map thing's number
// stands for. MAPINFO's DoomEdNums blocks and the actor classes fill the map
// after the actor definitions are loaded; until then it is empty.

#include <cstdint>

#include "simulation/actors/info.h"
#include "utility/tarray.h"

// Special kinds of editor-number entries that stand for map markers.
enum
{
	SMT_PolyAnchor = 11,
	SMT_PolySpawn = 12,
	SMT_PolySpawnCrush = 13,
	SMT_PolySpawnHurt = 14,
	SMT_EDThing = 25,
};

struct EditorNumberEntry
{
	PClassActor* Type = nullptr;
	// A SMT_ marker kind; -2 for entries that actor classes added.
	int16_t Special = -1;
	uint8_t ArgsDefined = 0;
	bool NoSkillFlags = false;
	int Args[5] = {};
};

extern TMap<int, EditorNumberEntry> EditorNumberMap;

// The entry of an editor number, or null when the number has none.
EditorNumberEntry* FindEditorNumber(int number);

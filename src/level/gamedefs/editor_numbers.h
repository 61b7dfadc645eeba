#pragma once
// Editor, spawn and conversation numbers: which actor class (or special
// marker) a map thing's number, a spawn number or a conversation ID stands
// for. MAPINFO's DoomEdNums, SpawnNums and ConversationIDs blocks collect the
// class names; once the actor definitions are loaded they are resolved into
// the tables below, which the actor classes then extend.

#include <cstdint>

#include "world/states.h"
#include "utility/fstring.h"
#include "utility/name.h"
#include "utility/tarray.h"

// Special kinds of editor-number entries that stand for map markers; the
// kind is the position of its "$" name, counting from 1.
enum ESpecialMapThing
{
	SMT_None = 0,
	SMT_Player1Start = 1,
	SMT_Player2Start,
	SMT_Player3Start,
	SMT_Player4Start,
	SMT_Player5Start,
	SMT_Player6Start,
	SMT_Player7Start,
	SMT_Player8Start,
	SMT_DeathmatchStart,
	SMT_SSeqOverride,
	SMT_PolyAnchor,
	SMT_PolySpawn,
	SMT_PolySpawnCrush,
	SMT_PolySpawnHurt,
	SMT_SlopeFloorPointLine,
	SMT_SlopeCeilingPointLine,
	SMT_SetFloorSlope,
	SMT_SetCeilingSlope,
	SMT_VavoomFloor,
	SMT_VavoomCeiling,
	SMT_CopyFloorPlane,
	SMT_CopyCeilingPlane,
	SMT_VertexFloorZ,
	SMT_VertexCeilingZ,
	SMT_EDThing,
	SMT_Count = SMT_EDThing,
};

// The "$" name of a special kind (1 to SMT_Count); null for any other.
const char* SpecialMapThingName(int kind);

// One DoomEdNums entry waiting for the actor classes.
struct EditorNumberDefinition
{
	FName classname = NAME_None;
	int16_t special = -1;
	uint8_t argsdefined = 0;
	int args[5] = {};
	FString filename;
	int linenum = 0;
	bool noskillflags = false;
};

struct EditorNumberEntry
{
	PClassActor* Type = nullptr;
	// A SMT_ marker kind or line special; -2 for entries that actor classes added.
	int16_t Special = -1;
	uint8_t ArgsDefined = 0;
	bool NoSkillFlags = false;
	int Args[5] = {};
};

// One SpawnNums or ConversationIDs entry waiting for the actor classes.
struct MapinfoSpawnItem
{
	FName classname = NAME_None;
	FString filename;
	int linenum = 0;
};

extern TMap<int, EditorNumberDefinition> PendingEditorNumbers;
extern TMap<int, MapinfoSpawnItem> PendingSpawnNumbers;
extern TMap<int, MapinfoSpawnItem> PendingConversationIDs;

extern TMap<int, EditorNumberEntry> EditorNumberMap;

// The entry of an editor number, or null when the number has none.
EditorNumberEntry* FindEditorNumber(int number);

// Resolve the pending tables once the actor definitions are loaded; an
// unknown class is listed and then raises one recoverable error for all.
void InitActorNumsFromMapinfo();
void InitSpawnablesFromMapinfo();
void InitClassMap(TMap<int, PClassActor*>& out, TMap<int, MapinfoSpawnItem>& pending);

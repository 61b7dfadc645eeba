#pragma once
// The map data of one level, as far as other subsystems refer to it. The
// map loader fills the arrays; references into them are saved as indices.

#include "objects/thinker.h"
#include "game/events.h"
#include "utility/name.h"
#include "utility/tarray.h"

struct sector_t { int sectornum = 0; };
struct line_t { int linenum = 0; };
struct side_t { int sidenum = 0; };
struct vertex_t { int vertexnum = 0; };
struct FPolyObj { int tag = 0; };

struct FStrifeDialogueNode
{
	// The node's position in its level's dialogue array.
	int ThisNodeNum = 0;
};

class FDynamicLight;

// A level's MAPINFO record.
struct level_info_t
{
	FString MapName;
	// Class names of the level option "EventHandlers", in file order.
	TArray<FString> EventHandlers;
};

// Bits of FLevelLocals::flags.
enum : uint32_t
{
	// The level was left by a map-change command.
	LEVEL_CHANGEMAPCHEAT = 0x40000000,
};

// Bits of FLevelLocals::flags3.
enum : uint32_t
{
	// Attached lights were created or changed this tic; the thinker run
	// clears it at the start of every tic.
	LEVEL3_LIGHTCREATED = 0x80000,
};

struct FLevelLocals
{
	TArray<sector_t> sectors;
	TArray<line_t> lines;
	TArray<side_t> sides;
	TArray<vertex_t> vertexes;
	TArray<FPolyObj> Polyobjects;
	// Owned by the dialogue loader; the level only lists them.
	TArray<FStrifeDialogueNode*> StrifeDialogues;
	FThinkerCollection Thinkers;
	uint32_t flags = 0;
	// Saved as "flags3".
	uint32_t flags3 = 0;
	// Head of the level's dynamic lights, newest first; the level owns them.
	FDynamicLight* lights = nullptr;
	// Bit 0: the level is frozen.
	uint32_t frozen = 0;
	// The per-level event handlers, saved with the level.
	EventManager localEventManager { this };
	// The level's MAPINFO record, null before one is assigned.
	level_info_t* info = nullptr;
	// The level was reopened from a hub snapshot.
	bool ReopenedFromHub = false;

	DThinker* FirstThinker(int statnum) { return Thinkers.FirstThinker(statnum); }
	// The level's part of the collector's root marking.
	void Mark();
	// Ends the level's thinkers and lights; fullCollection runs the collector
	// over what they leave.
	void ClearLevelData(bool fullCollection);

	// Leaves the level for the map (null: the next one) at the start
	// position; nextSkill -1 keeps the skill.
	void ChangeLevel(const char* levelName, int position, int flags, int nextSkill);
	// Kills the monsters of the class (NAME_None: all); returns how many died.
	int Massacre(bool excludeFriends, FName className);
	// Removes the actors of exactly the class, players excepted; returns
	// how many went.
	int RemoveActors(FName className);
};

// The primary level: the one shown and, to scripts, "level".
extern FLevelLocals* Level;

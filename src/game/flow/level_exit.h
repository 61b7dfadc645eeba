#pragma once
// Ending levels: the level change, the completion of a level with its
// statistics and intermission, and the players' travel to the next map.

#include "utility/fstring.h"

struct FLevelLocals;

// The level to enter next, or an end sequence ("enDSeQ" and four hex
// digits of the finale's name index).
extern FString pendinglevel;
// True while the unloading scripts and events of a level change run.
extern bool unloadingscripts;
// The flags of the last level change (LCF_ bits).
extern int levelchangeflags;

// Level-change flags.
enum : int
{
	LCF_KEEPFACING = 0x1,
	LCF_RESETINVENTORY = 0x2,
	LCF_NOMONSTERS = 0x4,
	LCF_NOINTERMISSION = 0x10,
	LCF_RESETHEALTH = 0x20,
	LCF_PRERAISEWEAPON = 0x40,
};

// Bits of FLevelLocals::flags3 that the exits set.
enum : uint32_t
{
	LEVEL3_EXITNORMALUSED = 0x20,
	LEVEL3_EXITSECRETUSED = 0x40,
	LEVEL3_HIDEAUTHORNAME = 0x100,
};

// The marker of an end sequence in a level name.
constexpr const char* EndSequencePrefix = "enDSeQ";
bool IsEndSequence(const char* levelName);

// Leaves the level for its next map at the start position.
void G_ExitLevel(FLevelLocals* level, int position, bool keepFacing);
// Leaves the level through its secret exit.
void G_SecretExitLevel(FLevelLocals* level, int position);

// The handlers of the level-completed and world-done game actions.
void G_DoCompleted();
void G_DoWorldDone();

#pragma once
// What the level knows of its exits: the level-change flags, the exit marks
// of flags3, end sequences, the secret exit's destination and whether a
// change shows the intermission (FLevelLocals::GetSecretExitMap,
// ShouldDoIntermission, WorldDone in level/level_exits.cpp), and the state
// a change leaves for the next load. The change and completion themselves
// are the level's behaviour (simulation/actors/level_change.cpp); the game
// flow runs the actions around them (game/flow/level_exit.h).

#include <cstdint>

#include "utility/fstring.h"

// The level to enter next, or an end sequence ("enDSeQ" and four hex
// digits of the finale's name index).
extern FString pendinglevel;
// The flags of the last level change (LCF_ bits); the travel of the players
// and the finish of each player read them.
extern int levelchangeflags;
// The player-start position of the next level load (saved as "startpos"),
// and the one the last load used (saved as "laststartpos"), which a load
// with position -1 repeats.
extern int startpos;
extern int laststartpos;
// How the previous level was left: 0 within its hub, 1 into the next hub,
// 2 not through a hub.
extern int finishstate;
// True while the unloading scripts and events of a level change run.
extern bool unloadingscripts;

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

// The marker of an end sequence in a level name ("enDSeQ" and four hex
// digits of the finale's name index).
constexpr const char* EndSequencePrefix = "enDSeQ";
bool IsEndSequence(const char* levelName);

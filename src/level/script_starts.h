#pragma once
// The ways into the map scripts that the world's behaviour, the game and the
// console take: starting, suspending and terminating a script by number. The
// map scripts (simulation/mapscripts/acs) define them; they sit with the
// level's module container so that specials and actors can start scripts
// without reaching into the script runtime.

#include "utility/name.h"

class AActor;
struct FLevelLocals;
struct line_t;

// Flags of P_StartScript.
enum : int
{
	ACS_BACKSIDE = 1,
	// A new copy even while the number runs, kept out of the running map.
	ACS_ALWAYS = 2,
	// Runs at once and gives the script's result.
	ACS_WANTRESULT = 4,
	// Asked over the network or from a client's console.
	ACS_NET = 8,
};

// Starts script number (negative for a named one) with argCount arguments;
// a map other than the level's defers the start to that map. The result is
// the script's own with ACS_WANTRESULT, else 1 for a start and 0 for none.
int P_StartScript(FLevelLocals* level, AActor* who, line_t* where, int script, const char* map, const int* args,
	int argCount, int flags);
int P_StartScript(FLevelLocals* level, AActor* who, line_t* where, FName script, const char* map, const int* args,
	int argCount, int flags);
void P_SuspendScript(FLevelLocals* level, int script, const char* map);
void P_TerminateScript(FLevelLocals* level, int script, const char* map);

// Runs FraggleScript script number snum with trigger as its trigger; false
// when the level has no such script.
bool T_RunScript(FLevelLocals* level, int snum, AActor* trigger);
// Registers the actor spawned for the next map thing (null keeps the
// numbering) with the level's FraggleScript thinker, when it has one:
// scripts name map things by these numbers.
void T_AddSpawnedThing(FLevelLocals* level, AActor* actor);

// Clears the map scripts' world variables. With alsoGlobal (a new game) the
// global set and the string pool go too; without it (leaving a cluster) the
// pool keeps only what the globals and the levels' locks hold.
void P_ClearACSVars(bool alsoGlobal);

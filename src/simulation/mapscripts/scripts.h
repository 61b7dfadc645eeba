#pragma once
// Starting map scripts.

#include "utility/name.h"

class AActor;
struct FLevelLocals;
struct line_t;

// Flags of P_StartScript.
enum : int
{
	ACS_ALWAYS = 2,
	ACS_NET = 8,
};

// Starts a map script by number or by name with argCount arguments; map
// null means the current map. True when the script started.
bool P_StartScript(FLevelLocals* level, AActor* who, line_t* where, int script, const char* map, const int* args,
	int argCount, int flags);
bool P_StartScript(FLevelLocals* level, AActor* who, line_t* where, FName script, const char* map, const int* args,
	int argCount, int flags);

#include "simulation/mapscripts/fraggle_scripts.h"

#include "level/script_starts.h"

// Maps with FraggleScript run without their scripts until the interpreter
// exists.
void T_LoadScripts(FLevelLocals*, MapData*)
{
}

void T_PreprocessScripts(FLevelLocals*)
{
}

// Without the interpreter no level has FraggleScript scripts to run.
bool T_RunScript(FLevelLocals*, int, AActor*)
{
	return false;
}

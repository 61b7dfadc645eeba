#include "simulation/mapscripts/scripts.h"
#include "level/level_locals.h"

// Scripts start once the script modules of a map are loaded.
bool P_StartScript(FLevelLocals*, AActor*, line_t*, int, const char*, const int*, int, int)
{
	return false;
}

bool P_StartScript(FLevelLocals*, AActor*, line_t*, FName, const char*, const int*, int, int)
{
	return false;
}

void FLevelLocals::DoDeferedScripts()
{
	// Deferred actions start scripts, which cannot run before the script
	// thinker exists; the queue waits for it.
}

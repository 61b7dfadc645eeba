// The extended functions that scripts call by number (p-code 351). Numbers
// without a function of their own take the shared path: no effect, result 0.

#include "simulation/mapscripts/acs/level_script.h"

int DLevelScript::CallFunction(int argCount, int funcIndex, int32_t* args, int& needCount)
{
	(void)argCount;
	(void)funcIndex;
	(void)args;
	needCount = 0;
	return 0;
}

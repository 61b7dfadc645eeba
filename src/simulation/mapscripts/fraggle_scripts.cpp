#include "simulation/mapscripts/fraggle_scripts.h"

// Maps with FraggleScript run without their scripts until the interpreter
// exists.
void T_LoadScripts(FLevelLocals*, MapData*)
{
}

void T_PreprocessScripts(FLevelLocals*)
{
}

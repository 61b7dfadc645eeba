#include "simulation/mapscripts/fraggle_scripts.h"

// Maps with FraggleScript run without their scripts until the header loader
// exists.
void T_LoadScripts(FLevelLocals*, MapData*)
{
}

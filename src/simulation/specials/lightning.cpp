#include "level/level_locals.h"

// The level's lightning flashes come with the sector light effects; a level
// whose MAPINFO asks for lightning stays unlit until then.
void FLevelLocals::StartLightning()
{
}

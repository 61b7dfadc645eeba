#include "simulation/movement/bots.h"

FCajunMaster bglobal;

// Bot spawning and thinking come with the bot roster.
bool FCajunMaster::TryAddBot(FLevelLocals*, int, uint8_t, const char*, int32_t)
{
	return false;
}

void FCajunMaster::RemoveAllBots(FLevelLocals*, bool)
{
}

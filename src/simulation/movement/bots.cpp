#include "simulation/movement/bots.h"

FCajunMaster bglobal;

// Bots read no hazards until they think; every sector is safe to them.
bool FCajunMaster::IsDangerous(sector_t*)
{
	return false;
}

// Bot spawning and thinking come with the bot roster.
bool FCajunMaster::TryAddBot(FLevelLocals*, int, uint8_t, const char*, int32_t)
{
	return false;
}

void FCajunMaster::RemoveAllBots(FLevelLocals*, bool)
{
}

// Until the bots think, there is nobody to look.
void FCajunMaster::BotTick(AActor*)
{
}

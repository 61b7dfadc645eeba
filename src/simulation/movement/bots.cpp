#include "simulation/movement/bots.h"

#include "objects/garbage_collector.h"
#include "world/actor.h"

FCajunMaster bglobal;

namespace
{

// The bot master keeps actors of the level between tics.
void MarkBotMaster()
{
	GC::Mark(bglobal.firstthing);
	GC::Mark(bglobal.body1);
	GC::Mark(bglobal.body2);
}

const bool BotMarkerRegistered = (GC::AddMarkerFunc(&MarkBotMaster), true);

}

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

void FCajunMaster::Init()
{
	// The bots' brains and roster come with bot thinking; until then no bot
	// joins, so there is nothing to ready.
}
